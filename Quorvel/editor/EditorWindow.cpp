/*
 * Lays out the template editor window as three columns, sidebar, detail and inspector, and fills
 * them according to an EditorSelection. Changes of the open or selected templates and of the
 * template list lead to refreshDetail, which picks the detail page, creates or drops the
 * TemplateEditor, then updates the inspector and the floating card, in that order. Callers supply
 * the sidebar, the multiple-selection view and factories for inspector and card; until then stubs
 * or empty panes stand in. The selection and settings are owned here and must outlive the widgets
 * that refer to them.
 */
#include "Quorvel/editor/EditorWindow.h"

#include "Quorvel/app/OutputControl.h"
#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/ViewDemand.h"
#include "Quorvel/editor/EditorPlaceholder.h"
#include "Quorvel/editor/EditorSettings.h"
#include "Quorvel/editor/TemplateEditor.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>

namespace quorvel {

namespace {

// A column waiting for its real content.
QWidget *stubColumn(const QString &text, QWidget *parent)
{
    auto *stub = new MaterialSurface(UiMaterial::bar, parent);
    auto *column = new QVBoxLayout(stub);
    auto *label = new QLabel(text, stub);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(TextStyles::font(UiTextStyle::callout));
    QPalette secondary = label->palette();
    secondary.setColor(QPalette::WindowText, UiColors::of(stub).secondaryLabel);
    label->setPalette(secondary);
    column->addWidget(label);
    return stub;
}

// Makes an empty pane whose layout replacePane fills and empties, so the pane keeps its place and
// its width limits in the splitter while its content changes.
QWidget *holder(QWidget *parent)
{
    auto *pane = new QWidget(parent);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return pane;
}

} // namespace

EditorWindow::EditorWindow(TemplateEdits &edits, OutputControl &output, ISettings &settings, const Clock &clock,
                           QWidget *parent)
    : MaterialSurface(UiMaterial::window, parent),
      m_edits(edits),
      m_output(output),
      m_clock(clock),
      m_settings(std::make_unique<EditorSettings>(settings)),
      m_selection(std::make_unique<EditorSelection>([&edits](const QUuid &id) { return edits.savedTemplate(id); })),
      m_splitter(new QSplitter(Qt::Horizontal, this))
{
    // While in front of the user: previews with camera snapshots, and one
    // more open window; given back exactly once.
    new ViewDemand(this, output, ViewDemand::Kind::editor);
    setWindowTitle(QStringLiteral("Template Editor"));
    setMinimumSize(minimumWindowSize);
    resize(defaultWindowSize);
    GlassStyle::setCompactDefault(this, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    m_splitter->setChildrenCollapsible(false);
    // A hairline between the columns (still a few pixels to grab), so the
    // columns and their bars reach it.
    m_splitter->setHandleWidth(1);

    m_sidebarPane = holder(m_splitter);
    m_sidebarPane->setMinimumWidth(sidebarMinimum);
    m_sidebarPane->setMaximumWidth(sidebarMaximum);
    m_sidebarPane->layout()->addWidget(stubColumn(QStringLiteral("Templates"), m_sidebarPane));

    m_detail = new QStackedWidget(m_splitter);
    m_detail->setMinimumWidth(TemplateEditor::minimumWidth);
    m_placeholder = new EditorPlaceholder(m_detail);
    m_multiplePane = holder(m_detail);
    m_editorPane = holder(m_detail);
    // Resizes and layout changes of this pane move the card, which lies over the editor and is
    // placed by hand.
    m_editorPane->installEventFilter(this);
    m_detail->addWidget(m_placeholder);
    m_detail->addWidget(m_multiplePane);
    m_detail->addWidget(m_editorPane);

    m_inspectorPane = holder(m_splitter);
    m_inspectorPane->setMinimumWidth(inspectorMinimum);
    m_inspectorPane->setMaximumWidth(inspectorMaximum);

    m_splitter->addWidget(m_sidebarPane);
    m_splitter->addWidget(m_detail);
    m_splitter->addWidget(m_inspectorPane);
    // Extra width goes to the detail; the side columns keep theirs.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);

    // Ctrl+W closes the window, as the desktop's windows do.
    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });

    connect(m_selection.get(), &EditorSelection::openTemplateIDChanged, this, &EditorWindow::refreshDetail);
    connect(m_selection.get(), &EditorSelection::selectedTemplateIDsChanged, this, &EditorWindow::refreshDetail);
    connect(&m_edits.list(), &TemplateList::templatesChanged, this, &EditorWindow::refreshDetail);
    connect(m_settings.get(), &EditorSettings::showInspectorChanged, this, &EditorWindow::refreshInspector);
    refreshDetail();
}

EditorWindow::~EditorWindow()
{
    // The editor, the list and the cards read the selection and settings:
    // they go first.
    delete m_editor;
    // Left to the base class, the child widgets would be destroyed after the members, when
    // m_selection and m_settings no longer exist.
    delete m_splitter;
}

TemplateEditor *EditorWindow::templateEditor() const
{
    return m_editor;
}

bool EditorWindow::isInspectorShown() const
{
    return m_inspectorPane->isVisibleTo(this);
}

void EditorWindow::replacePane(QWidget *pane, QWidget *content)
{
    QLayout *layout = pane->layout();
    // takeAt hands over the layout item but not ownership of the widget, so the two are disposed
    // of separately. The widget goes later, as it may be in the middle of the call that replaces
    // it.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    if (content)
        layout->addWidget(content);
}

void EditorWindow::setSidebar(QWidget *sidebar)
{
    replacePane(m_sidebarPane, sidebar);
}

void EditorWindow::setMultipleTemplatesView(QWidget *view)
{
    replacePane(m_multiplePane, view);
}

void EditorWindow::setInspectorFactory(InspectorFactory factory)
{
    m_inspectorFactory = std::move(factory);
    if (m_editor)
        replacePane(m_inspectorPane, m_inspectorFactory ? m_inspectorFactory(*m_editor) : nullptr);
}

void EditorWindow::setCardFactory(CardFactory factory)
{
    m_cardFactory = std::move(factory);
    // Forgetting the kind makes refreshCard rebuild a card that is due, even if its kind has not
    // changed.
    m_cardKind = EditorSelection::Card::none;
    refreshCard();
}

void EditorWindow::setMediaServices(const MediaServices &services)
{
    m_media = services;
    if (m_editor)
        m_editor->setMediaServices(services);
}

void EditorWindow::refreshDetail()
{
    // Stored rather than asked for again, so the page, the inspector and the card go by one
    // answer.
    m_detailShown = m_selection->detail();
    switch (m_detailShown) {
    case EditorSelection::Detail::editor:
        openEditor();
        m_detail->setCurrentWidget(m_editorPane);
        break;
    case EditorSelection::Detail::multipleTemplates:
        m_detail->setCurrentWidget(m_multiplePane);
        break;
    case EditorSelection::Detail::placeholder:
        m_detail->setCurrentWidget(m_placeholder);
        break;
    }
    if (m_detailShown != EditorSelection::Detail::editor && m_editor) {
        // The open template is gone: so is its editor.
        m_editor->deleteLater();
        m_editor = nullptr;
        replacePane(m_inspectorPane, nullptr);
    }
    refreshInspector();
    refreshCard();
}

void EditorWindow::openEditor()
{
    // detail() returned editor, which requires an open id, so the optional holds a value here.
    const QUuid id = *m_selection->openTemplateID();
    // refreshDetail also runs when the list or just the selection changes; keeping the editor for
    // the same id preserves its state.
    if (m_editor && m_editor->templateID() == id)
        return;
    // Another template: a new editor with all its own state. The old one may
    // be running the very call that opened this one, so it goes later.
    if (m_editor)
        m_editor->deleteLater();
    m_editor = new TemplateEditor(m_edits, m_output, id, *m_selection, *m_settings, m_clock, m_editorPane);
    m_editor->setMediaServices(m_media);
    replacePane(m_editorPane, m_editor);
    QWidget *inspector
        = m_inspectorFactory ? m_inspectorFactory(*m_editor) : stubColumn(QStringLiteral("Inspector"), m_inspectorPane);
    replacePane(m_inspectorPane, inspector);
    // The new editor joined the pane after the card and would otherwise cover it.
    if (m_card)
        m_card->raise();
}

void EditorWindow::refreshInspector()
{
    const bool show = m_detailShown == EditorSelection::Detail::editor && m_settings->showInspector();
    // isHidden reports the pane's own flag, also before the window is shown, when isVisible would
    // be false regardless.
    if (show == !m_inspectorPane->isHidden())
        return;
    m_inspectorPane->setVisible(show);
    // A column that comes back takes its ideal width from the detail.
    if (show && m_sizedOnce) {
        QList<int> sizes = m_splitter->sizes();
        // Just what is missing is taken: if the ideal were 300 and the splitter had already given
        // the pane 200, the detail would lose 100.
        const int taken = inspectorIdeal - sizes[2];
        sizes[1] = std::max(0, sizes[1] - taken);
        sizes[2] = inspectorIdeal;
        m_splitter->setSizes(sizes);
    }
}

void EditorWindow::refreshCard()
{
    const EditorSelection::Card kind
        = m_detailShown == EditorSelection::Detail::editor ? m_selection->card() : EditorSelection::Card::none;
    // A card kind that produced no widget, for want of a factory say, is tried again on the next
    // refresh.
    if (kind == m_cardKind && (m_card || kind == EditorSelection::Card::none))
        return;
    // A card stays itself while its kind does.
    if (m_card)
        m_card->deleteLater();
    m_card = nullptr;
    m_cardKind = kind;
    if (kind != EditorSelection::Card::none && m_cardFactory)
        m_card = m_cardFactory(kind, m_editorPane);
    if (m_card) {
        m_card->show();
        placeCard();
    }
}

void EditorWindow::placeCard()
{
    if (!m_card)
        return;
    // A card's contents margins are room for its shadow, outside the inset.
    const QMargins shadow = m_card->contentsMargins();
    // The size hint includes the shadow margins. With margins of 10 on each side, a hint of 320 by
    // 80 gives a card of 300 by 60, which is set into the bottom right corner; adding the margins
    // back restores 320 by 80 and lets the shadow reach into the inset.
    const QSize size = m_card->sizeHint().boundedTo(m_editorPane->size());
    const QSize card = size.shrunkBy(shadow);
    const QRect placed(m_editorPane->width() - cardInsetTrailing - card.width(),
                       m_editorPane->height() - cardInsetBottom - card.height(), card.width(), card.height());
    m_card->setGeometry(placed.marginsAdded(shadow));
    m_card->raise();
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editorPane && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeCard();
    return MaterialSurface::eventFilter(watched, event);
}

void EditorWindow::showEvent(QShowEvent *event)
{
    MaterialSurface::showEvent(event);
    // Runs before the sizing below, since opening a template can bring up the inspector, whose
    // width then has to be counted.
    if (!m_selection->openTemplateID()) {
        const QList<Template> &templates = m_edits.list().templates();
        m_selection->openInitial(m_edits.list().activeTemplateID(),
                                 templates.isEmpty() ? std::nullopt : std::optional<QUuid>(templates.first().id));
    }
    // Later shows keep the widths the user has dragged.
    if (!m_sizedOnce) {
        m_sizedOnce = true;
        // Forces the layout now, so the splitter has its real width before it is divided.
        layout()->activate();
        const int inspector = m_inspectorPane->isHidden() ? 0 : inspectorIdeal;
        // Two handles of 1 pixel part the three columns: a splitter 1200 wide leaves 1198 to
        // share. The detail gets what the side columns leave, never less than zero.
        const int room = m_splitter->width() - 2 * m_splitter->handleWidth();
        m_splitter->setSizes({sidebarIdeal, std::max(0, room - sidebarIdeal - inspector), inspector});
    }
}

} // namespace quorvel
