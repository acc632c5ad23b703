/*
 * Lays out the panel as one column: title and status line, a note, and a footer of buttons. The
 * buttons do nothing by themselves; their clicks are sent on as the panel's own signals, and
 * whoever creates the panel connects these. The status text lives in its label, which setStatus()
 * writes and status() reads back.
 */
#include "Quorvel/app/ui/PanelPlaceholder.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"

#include <QBoxLayout>

namespace quorvel {

PanelPlaceholder::PanelPlaceholder(QWidget *parent)
    : MaterialSurface(UiMaterial::window, parent), m_status(new ElidedLabel)
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setFixedWidth(width);
    // Opening the panel focuses the panel, not its first button (Tab moves on).
    setFocusPolicy(Qt::TabFocus);
    auto *column = new QVBoxLayout(this);
    // With 16 on each side, the 390 wide panel leaves 358 for its content.
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto *title = new ElidedLabel(QStringLiteral("Quorvel"));
    title->setTextStyle(UiTextStyle::headline);
    titles->addWidget(title);
    m_status->setTextStyle(UiTextStyle::caption);
    m_status->setRole(UiColorRole::secondaryLabel);
    // The panel's width is fixed, so a long status can grow in height only, and this limits it to
    // two lines.
    m_status->setMaximumLines(2);
    titles->addWidget(m_status);
    // The stretch factor gives the titles the full width of the header.
    header->addLayout(titles, 1);
    // The labels were made without a parent. Adding the filled header to the panel's own layout
    // makes the panel their parent, and so their owner.
    column->addLayout(header);

    auto *note = new ElidedLabel(QStringLiteral("The panel's preview, camera controls and templates are not in this "
                                                "build yet."));
    note->setTextStyle(UiTextStyle::callout);
    note->setRole(UiColorRole::secondaryLabel);
    note->setMaximumLines(3);
    column->addWidget(note);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto *edit = new GlassButton(QStringLiteral("Edit Templates"));
    edit->setSymbol(QStringLiteral("slider.horizontal.3"));
    edit->setToolTip(QStringLiteral("Open the Template Editor to design and edit overlays"));
    auto *settings = new GlassButton;
    settings->setSymbol(QStringLiteral("gearshape"));
    settings->setToolTip(QStringLiteral("Settings – camera, shortcuts, virtual camera setup"));
    // This button shows a symbol and no text, so a screen reader needs the name given here.
    settings->setAccessibleName(QStringLiteral("Settings"));
    auto *quit = new GlassButton(QStringLiteral("Quit"));
    quit->setToolTip(QStringLiteral("Quit Quorvel. Call apps will show a “Open Quorvel” card until you reopen it."));
    footer->addWidget(edit);
    footer->addWidget(settings);
    // Takes up the spare width, which keeps Quit at the far end, away from the other two buttons.
    footer->addStretch(1);
    footer->addWidget(quit);
    column->addSpacing(2);
    column->addLayout(footer);

    // Signal connected to signal: a click emits the panel's signal directly, with no slot between.
    connect(edit, &QPushButton::clicked, this, &PanelPlaceholder::editTemplatesRequested);
    connect(settings, &QPushButton::clicked, this, &PanelPlaceholder::settingsRequested);
    connect(quit, &QPushButton::clicked, this, &PanelPlaceholder::quitRequested);
}

void PanelPlaceholder::setStatus(const QString &status)
{
    m_status->setText(status);
}

QString PanelPlaceholder::status() const
{
    return m_status->text();
}

} // namespace quorvel
