/*
 * Shows a state with an icon, a title, an optional detail and a set-up button in a glass frame.
 * setContent() is the one place that changes what is shown; the accessors read it back from the
 * widgets. A click on the button is passed on as setUpClicked, leaving the action to the listener.
 */
#include "Quorvel/menubar/ExtensionRow.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/Spinner.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/menubar/PanelMetrics.h"
#include "Quorvel/menubar/PanelTexts.h"

#include <QBoxLayout>

namespace quorvel {

namespace {
// Long enough for any help sentence; the row grows with it.
constexpr int detailLines = 40;
constexpr int padding = 12;
constexpr int textSpacing = 6;
} // namespace

ExtensionRow::ExtensionRow(QWidget *parent)
    : GlassFrame(Shape::roundedRect, PanelMetrics::rowCornerRadius, parent),
      m_spinner(new Spinner(16)),
      m_warning(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), UiColorRole::orange)),
      m_title(new ElidedLabel),
      m_detail(new ElidedLabel),
      m_button(new GlassButton(PanelTexts::setUpVirtualCamera()))
{
    // The button keeps room for its shadow; the text lines up with its
    // capsule, and the padding and gaps count from the capsule.
    const QMargins room = PanelMetrics::glassRoom();
    auto *row = new QHBoxLayout(this);
    // The button's own shadow room makes up the rest of the bottom padding: with a room of 4, a
    // margin of 8 still puts the capsule 12 from the edge.
    row->setContentsMargins(padding, padding, padding, padding - room.bottom());
    // The labels add room.left() as their left margin, so icon and text end up 10 apart.
    row->setSpacing(10 - room.left());
    // The icon sits on the title's first line.
    auto *icon = new QVBoxLayout;
    icon->setContentsMargins(0, 0, 0, 0);
    icon->addWidget(m_spinner, 0, Qt::AlignHCenter);
    icon->addWidget(m_warning, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, which keeps the icon at the top as the detail grows.
    icon->addStretch(1);
    row->addLayout(icon);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_title->setTextStyle(UiTextStyle::callout, QFont::DemiBold);
    m_title->setMaximumLines(2);
    m_title->setContentsMargins(room.left(), 0, 0, 0);
    column->addWidget(m_title);
    column->addSpacing(textSpacing);
    m_detail->setTextStyle(UiTextStyle::caption);
    m_detail->setRole(UiColorRole::secondaryLabel);
    m_detail->setMaximumLines(detailLines);
    m_detail->setContentsMargins(room.left(), 0, 0, 0);
    column->addWidget(m_detail);
    // The gap is reduced by the shadow room above the capsule, so the visible distance is
    // textSpacing.
    column->addSpacing(textSpacing - room.top());
    m_button->setProminent(true);
    m_button->setCompact(true);
    m_button->setToolTip(PlainText::toolTip(PanelTexts::setUpVirtualCameraToolTip()));
    column->addWidget(m_button, 0, Qt::AlignLeft);
    row->addLayout(column, 1);

    connect(m_button, &QAbstractButton::clicked, this, &ExtensionRow::setUpClicked);
    setContent({});
}

void ExtensionRow::setContent(const ExtensionRowContent &content)
{
    m_content = content;
    m_spinner->setVisible(content.showsSpinner);
    // Spinner and warning share the icon's place, so exactly one of them is shown.
    m_warning->setVisible(!content.showsSpinner);
    m_title->setText(content.title);
    m_detail->setText(content.detail);
    m_detail->setVisible(!content.detail.isEmpty());
    setVisible(content.visible);
}

QString ExtensionRow::title() const
{
    return m_title->text();
}

QString ExtensionRow::detail() const
{
    return m_detail->text();
}

bool ExtensionRow::showsSpinner() const
{
    // isHidden() tells what setContent() asked for; isVisible() would also be false whenever the
    // row or its window is not showing.
    return !m_spinner->isHidden();
}

} // namespace quorvel
