/*
 * Assembles the tray panel as one fixed-width column of sections around a MenuPanelModel that the
 * view owns as its child. The set-up row and the footer buttons send their clicks to the model,
 * and the model's signals come back to refreshRows() for the two set-up rows. When content changes
 * size or visibility, Qt sends a layout request, and event() answers it by fixing the height to
 * what the column needs. The Tab order is set at construction and again after the template section
 * has rebuilt its tiles.
 */
#include "Quorvel/menubar/MenuContentView.h"

#include "Quorvel/app/OutputControl.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/ViewDemand.h"
#include "Quorvel/menubar/CameraAccessRow.h"
#include "Quorvel/menubar/CameraControls.h"
#include "Quorvel/menubar/CameraPicker.h"
#include "Quorvel/menubar/ExtensionRow.h"
#include "Quorvel/menubar/LivePreview.h"
#include "Quorvel/menubar/MenuPanelModel.h"
#include "Quorvel/menubar/PanelMetrics.h"
#include "Quorvel/menubar/PanelTexts.h"
#include "Quorvel/menubar/PlainLinkButton.h"
#include "Quorvel/menubar/StatusHeader.h"
#include "Quorvel/menubar/TemplateSection.h"

#include <QBoxLayout>
#include <QKeyEvent>

namespace quorvel {

namespace {
constexpr int footerPaddingAbove = 2;
constexpr int footerSpacing = 8;
} // namespace

MenuContentView::MenuContentView(TemplateList &list, OutputControl &output, HotkeyControl &hotkeys,
                                 PanelEnvironment environment, QWidget *parent)
    : MaterialSurface(UiMaterial::window, parent),
      m_panel(new MenuPanelModel(list, output, hotkeys, std::move(environment), this))
{
    setAccessibleName(PanelTexts::appTitle());
    setFixedWidth(PanelMetrics::width);
    // One unit of preview demand while in front of the user.
    m_demand = new ViewDemand(this, output, ViewDemand::Kind::panel);
    // Buttons without a size of their own are the normal glass buttons.
    GlassStyle::setCompactDefault(this, false);

    // Every section keeps the glass's shadow room around it, so the visible
    // edges sit at the panel's padding and the gaps are the panel's spacing.
    const QMargins room = PanelMetrics::glassRoom();
    auto *column = new QVBoxLayout(this);
    // With a padding of 16 and a room of 4 the margin is 12, and a section's visible edge still
    // lands at 16.
    column->setContentsMargins(PanelMetrics::padding - room.left(), PanelMetrics::padding - room.top(),
                               PanelMetrics::padding - room.right(), PanelMetrics::padding - room.bottom());
    // A gap holds the room below one section and the room above the next, so both come off: a
    // spacing of 12 with rooms of 4 leaves 4 for the layout.
    column->setSpacing(PanelMetrics::sectionSpacing - room.top() - room.bottom());

    m_header = new StatusHeader(*m_panel, this);
    column->addWidget(m_header);
    m_preview = new LivePreview(*m_panel, output.outputFrames(), this);
    column->addWidget(m_preview);
    m_extensionRow = new ExtensionRow(this);
    column->addWidget(m_extensionRow);
    m_accessRow = new CameraAccessRow(this);
    column->addWidget(m_accessRow);
    m_cameraControls = new CameraControls(*m_panel, this);
    column->addWidget(m_cameraControls);
    m_templates = new TemplateSection(*m_panel, this);
    column->addWidget(m_templates);
    column->addWidget(makeFooter());

    connect(m_extensionRow, &ExtensionRow::setUpClicked, m_panel, &MenuPanelModel::setUpVirtualCamera);
    connect(m_panel, &MenuPanelModel::extensionRowChanged, this, &MenuContentView::refreshRows);
    connect(m_panel, &MenuPanelModel::cameraAccessRowChanged, this, &MenuContentView::refreshRows);
    connect(m_templates, &TemplateSection::tilesRebuilt, this, &MenuContentView::renewFocusOrder);
    // The signals report later changes only, so the first state is read here. The height comes
    // last, once it is settled which rows are shown.
    refreshRows();
    renewFocusOrder();
    fitHeight();
}

MenuContentView::~MenuContentView() = default;

// Creates the three footer buttons and stores them in their members, so it has to run before
// renewFocusOrder(), which puts them in the chain.
QWidget *MenuContentView::makeFooter()
{
    const QMargins room = PanelMetrics::glassRoom();
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, footerPaddingAbove, 0, 0);
    row->setSpacing(footerSpacing - room.left() - room.right());
    m_edit = new GlassButton(PanelTexts::editTemplates());
    m_edit->setSymbol(QStringLiteral("slider.horizontal.3"));
    m_edit->setToolTip(PlainText::toolTip(PanelTexts::editTemplatesToolTip()));
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    m_settings = new GlassButton;
    m_settings->setSymbol(QStringLiteral("gearshape"));
    m_settings->setToolTip(PlainText::toolTip(PanelTexts::settingsToolTip()));
    // This button has a symbol and no text, so the accessible name is what a screen reader can say
    // for it.
    m_settings->setAccessibleName(PanelTexts::settingsToolTip());
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    // Pushes the quit button to the far end of the row, away from the other two.
    row->addStretch(1);
    m_quit = new GlassButton(PanelTexts::quit());
    m_quit->setToolTip(PlainText::toolTip(PanelTexts::quitToolTip()));
    row->addWidget(m_quit, 0, Qt::AlignVCenter);

    connect(m_edit, &QAbstractButton::clicked, m_panel, &MenuPanelModel::openEditor);
    connect(m_settings, &QAbstractButton::clicked, m_panel, &MenuPanelModel::openSettings);
    connect(m_quit, &QAbstractButton::clicked, m_panel, &MenuPanelModel::quit);
    return footer;
}

// Reads both rows whichever signal came. The extension row gets its visibility as part of its
// content, while the access row is shown or hidden from here.
void MenuContentView::refreshRows()
{
    m_extensionRow->setContent(m_panel->extensionRow());
    m_accessRow->setVisible(m_panel->showsCameraAccessRow());
}

void MenuContentView::renewFocusOrder()
{
    // Tab follows the panel from top to bottom, also after tiles were made.
    QList<QWidget *> chain{m_extensionRow->button(), m_cameraControls->picker(), m_cameraControls->videoEffectsButton(),
                           m_cameraControls->mirrorButton(), m_cameraControls->warning()};
    // Tiles are replaced on a rebuild, so the section is asked for its current widgets each time.
    // Hidden widgets may stay in the chain, as Qt passes over them when Tab is pressed.
    chain << m_templates->focusChain();
    chain << m_edit << m_settings << m_quit;
    // Each call puts the second widget behind the first, so the pairs must run from front to back:
    // for A, B, C that is A-B, then B-C.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

int MenuContentView::contentHeight() const
{
    QLayout *column = layout();
    if (!column)
        return 0;
    // Wrapped text needs more height the narrower it is, so a column with such text is asked for
    // its height at the panel's width.
    return column->hasHeightForWidth() ? column->totalHeightForWidth(PanelMetrics::width)
                                       : column->totalSizeHint().height();
}

QSize MenuContentView::sizeHint() const
{
    return QSize(PanelMetrics::width, contentHeight());
}

void MenuContentView::fitHeight()
{
    const int height = contentHeight();
    // A height of 0 means there is no layout yet and is ignored. An unchanged height is skipped
    // too, so a layout request that alters nothing leaves the size limits alone.
    if (height > 0 && (minimumHeight() != height || maximumHeight() != height))
        setFixedHeight(height);
}

bool MenuContentView::event(QEvent *event)
{
    const bool handled = MaterialSurface::event(event);
    // A section came or went, or text wrapped differently: follow the content.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void MenuContentView::keyPressEvent(QKeyEvent *event)
{
    // Escape together with a modifier is left to the base class, like the other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // window() is the top-level widget around the panel, so the whole popup or window closes
        // and not just this view.
        window()->close();
        return;
    }
    MaterialSurface::keyPressEvent(event);
}

} // namespace quorvel
