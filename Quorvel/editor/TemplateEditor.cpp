/*
 * Assembles the editor for one template and links its parts to the model. The canvas edits through
 * the binding, while the toolbar, keys and drops share one EditorCommands. Changes in the model
 * come back as signals that rebuild the header's state and the busy text. Save either stores the
 * draft or, for a built-in template, opens the Save As sheet, whose commit makes a new template
 * and asks the selection to open it.
 */
#include "Quorvel/editor/TemplateEditor.h"

#include "Quorvel/app/OutputControl.h"
#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/editor/BusyCapsule.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/EditorCommands.h"
#include "Quorvel/editor/EditorKeyFilter.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/EditorSettings.h"
#include "Quorvel/editor/EditorStatusHeader.h"
#include "Quorvel/editor/EditorToolbar.h"
#include "Quorvel/editor/ModelTemplateBinding.h"
#include "Quorvel/editor/SaveAsSheet.h"

#include <QBoxLayout>

namespace quorvel {

TemplateEditor::TemplateEditor(TemplateEdits &edits, OutputControl &output, const QUuid &templateID,
                               EditorSelection &selection, EditorSettings &settings, const Clock &clock,
                               QWidget *parent)
    : EditorBackdrop(parent),
      m_edits(edits),
      m_output(output),
      m_templateID(templateID),
      m_selection(selection),
      m_settings(settings),
      m_binding(std::make_unique<ModelTemplateBinding>(edits, templateID))
{
    setMinimumWidth(minimumWidth);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Holds the toolbar's place in the column, so setToolbar() can exchange the toolbar without
    // disturbing the rows below. Its layout must exist before setToolbar() is called.
    m_toolbarSlot = new QWidget(this);
    auto *toolbarRow = new QVBoxLayout(m_toolbarSlot);
    toolbarRow->setContentsMargins(14, 12, 14, 6);
    m_column->addWidget(m_toolbarSlot);

    auto *headerSlot = new QWidget(this);
    auto *headerRow = new QVBoxLayout(headerSlot);
    headerRow->setContentsMargins(14, 0, 14, 4);
    m_header = new EditorStatusHeader(headerSlot);
    headerRow->addWidget(m_header);
    m_column->addWidget(headerSlot);

    m_canvas = new CanvasView(*m_binding, clock, this);
    m_canvas->setCameraFrames(&m_output.cameraFrames());
    m_canvas->setGrid(m_settings.gridSettings());
    m_canvas->setSelectedLayerID(m_selection.selectedLayerID());
    // The only row with a stretch factor, so the canvas takes the spare height.
    m_column->addWidget(m_canvas, 1);

    // Kept out of the layout because it floats over the canvas; placeBusyCapsule() sets its
    // geometry.
    m_busy = new BusyCapsule(this);

    // The toolbar, the keys and the drops act through the same commands.
    m_commands = new EditorCommands(*this, m_edits, m_output, m_selection, clock, this);
    // The toolbar, the drop handler and the key filter all use m_commands, so the commands are
    // made first.
    setToolbar(new EditorToolbar(*this, *m_commands, m_settings, m_edits));
    m_canvas->setDropHandler({[](const QMimeData &data) { return EditorCommands::acceptsDrop(data); },
                              [this](const QMimeData &data, const QPointF &point) { m_commands->drop(data, point); }});
    new EditorKeyFilter(*this, *m_commands);

    connect(m_header, &EditorStatusHeader::triggered, this, [this](EditorStatusHeader::Action action) {
        switch (action) {
        case EditorStatusHeader::Action::revert:
            m_edits.discardDraft(m_templateID);
            break;
        case EditorStatusHeader::Action::save:
            save();
            break;
        case EditorStatusHeader::Action::saveAs:
            beginSaveAs();
            break;
        case EditorStatusHeader::Action::goLive:
            m_edits.list().toggleActiveTemplate(m_templateID);
            break;
        }
    });
    // The selected layer is the window's; the canvas shows and sets it.
    connect(m_canvas, &CanvasView::selectedLayerIDChanged, this,
            [this] { m_selection.setSelectedLayerID(m_canvas->selectedLayerID()); });
    // Selection and canvas update each other. The setters must stay silent when the id is
    // unchanged, or the two connections would call each other without end.
    connect(&m_selection, &EditorSelection::selectedLayerIDChanged, this,
            [this] { m_canvas->setSelectedLayerID(m_selection.selectedLayerID()); });
    connect(&m_settings, &EditorSettings::gridSettingsChanged, this,
            [this] { m_canvas->setGrid(m_settings.gridSettings()); });

    // Each signal covers a part of status(): the saved list gives the built-in mark, the drafts
    // the name and unsaved changes, and the active id the live mark.
    connect(&m_edits.list(), &TemplateList::templatesChanged, this, &TemplateEditor::refreshStatus);
    connect(&m_edits, &TemplateEdits::draftsChanged, this, &TemplateEditor::refreshStatus);
    connect(&m_edits.list(), &TemplateList::activeTemplateIDChanged, this, &TemplateEditor::refreshStatus);
    connect(&m_edits, &TemplateEdits::busyMessageChanged, this, [this] {
        m_busy->setMessage(m_edits.busyMessage());
        placeBusyCapsule();
    });
    // The signals report only later changes, so the current message and status are fetched once
    // here. The capsule gets its place with the first resize event.
    m_busy->setMessage(m_edits.busyMessage());
    refreshStatus();
}

// Members are destroyed before the QWidget base deletes its children, so a canvas left to its
// parent would outlive m_binding.
TemplateEditor::~TemplateEditor()
{
    // The canvas reads the binding; it goes first.
    delete m_canvas;
    // placeBusyCapsule() checks this pointer before it reads the canvas's geometry.
    m_canvas = nullptr;
}

TemplateBinding &TemplateEditor::templateBinding()
{
    return *m_binding;
}

SaveAsSheet *TemplateEditor::saveAsSheet() const
{
    return m_sheet;
}

// Deletes the previous toolbar; null leaves the slot empty. The early return matters: passing the
// current toolbar again would otherwise delete it and then add the dangling pointer.
void TemplateEditor::setToolbar(QWidget *toolbar)
{
    if (m_toolbar == toolbar)
        return;
    delete m_toolbar;
    m_toolbar = toolbar;
    if (toolbar)
        m_toolbarSlot->layout()->addWidget(toolbar);
}

// Looks at the saved template, not the draft; a template that is not in the saved list counts as
// not built-in.
bool TemplateEditor::isBuiltIn() const
{
    const std::optional<Template> saved = m_edits.list().savedTemplate(m_templateID);
    return saved && saved->libraryID.has_value();
}

TemplateEditorStatus::State TemplateEditor::status() const
{
    TemplateEditorStatus::State state;
    // Read through the binding, so a name changed in the draft shows before it is saved.
    state.name = m_binding->value().name;
    state.builtIn = isBuiltIn();
    state.unsavedChanges = m_edits.hasUnsavedChanges(m_templateID);
    state.live = isLive();
    return state;
}

bool TemplateEditor::isLive() const
{
    return m_edits.list().activeTemplateID() == m_templateID;
}

void TemplateEditor::refreshStatus()
{
    m_header->setState(status());
}

// Kept here as well as passed on, so the getter answers without asking the canvas.
void TemplateEditor::setPreviewActivatedAt(double activatedAt)
{
    m_previewActivatedAt = activatedAt;
    m_canvas->setPreviewActivatedAt(activatedAt);
}

void TemplateEditor::setShowCamera(bool show)
{
    m_showCamera = show;
    m_canvas->setShowCamera(show);
}

void TemplateEditor::save()
{
    if (isBuiltIn()) {
        beginSaveAs();
        return;
    }
    m_edits.saveDraft(m_templateID);
}

// Proposes a name from the current draft and opens a fresh sheet, closing one that is still open
// so that only one remains. It returns at once; the result arrives later through the callback.
void TemplateEditor::beginSaveAs()
{
    const bool builtIn = isBuiltIn();
    m_saveAsName = TemplateEditorStatus::proposedName(m_binding->value().name, builtIn);
    if (m_sheet)
        m_sheet->close();
    // Window-modal over the editor's window; it outlives the editor, which a
    // commit replaces with the new template's.
    auto *sheet = new SaveAsSheet(
        m_saveAsName, builtIn,
        [editor = QPointer<TemplateEditor>(this)](const QString &name) {
            // The sheet belongs to the window and can outlive this editor; the guarded pointer is
            // then null and the commit saves nothing.
            if (editor)
                editor->commitSaveAs(name);
        },
        window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Follows the raw text of the field, untrimmed. The connection ends with the editor, its
    // context object.
    connect(sheet, &SaveAsSheet::nameEdited, this, [this](const QString &name) { m_saveAsName = name; });
    m_sheet = sheet;
    sheet->open();
}

// When no template is created, this editor stays open, though the sheet still closes after the
// callback.
void TemplateEditor::commitSaveAs(const QString &name)
{
    const std::optional<Template> created = m_edits.saveDraftAsNew(m_templateID, name);
    // Opening the copy replaces this editor: nothing may follow.
    if (created)
        m_selection.openTemplate(created->id);
}

void TemplateEditor::resizeEvent(QResizeEvent *event)
{
    EditorBackdrop::resizeEvent(event);
    placeBusyCapsule();
}

// Centres the capsule across the canvas with its lower edge 30 above the canvas's. QRect::bottom()
// is one less than top plus height, hence the + 1: a canvas at y 100 and 600 high has bottom()
// 699, so a capsule 40 high starts at 700 - 30 - 40 = 630. It runs again after each new message,
// since the text changes the size.
void TemplateEditor::placeBusyCapsule()
{
    if (!m_busy || !m_canvas)
        return;
    m_busy->adjustSize();
    const QRect canvas = m_canvas->geometry();
    const QSize size = m_busy->sizeHint();
    m_busy->setGeometry(canvas.center().x() - size.width() / 2, canvas.bottom() + 1 - 30 - size.height(), size.width(),
                        size.height());
    m_busy->raise();
}

} // namespace quorvel
