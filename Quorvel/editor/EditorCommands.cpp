/*
 * Turns requests from the toolbar, the keys and canvas drops into changes of one template. Most
 * edits read the whole template through the editor's binding, change that copy, write it back and
 * then set the selection. Undo, redo, paste, dropped pictures, dropped templates and video imports
 * go through TemplateEdits with the template's id instead. perform() runs a decided key command
 * through the same public methods. The selection is only an id kept in EditorSelection, so
 * commands that need the layer itself look it up in a fresh read, since the id may name a layer
 * the template no longer has.
 */
#include "Quorvel/editor/EditorCommands.h"

#include "Quorvel/app/OutputControl.h"
#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/LayerOps.h"
#include "Quorvel/editor/MediaLayers.h"
#include "Quorvel/editor/MediaPanels.h"
#include "Quorvel/editor/TemplateEditor.h"
#include "Quorvel/editor/TemplatePayload.h"
#include "Quorvel/editor/VideoImportQueue.h"

#include <QMimeData>
#include <QUrl>

namespace quorvel {

namespace {

// Looks only at the content type, so a hidden webcam layer counts too and addWebcam() selects it
// rather than adding another.
bool isCamera(const Layer &layer)
{
    return std::holds_alternative<CameraContent>(layer.content);
}

// The local files among the dropped URLs, in order.
QStringList droppedFiles(const QMimeData &data)
{
    QStringList files;
    if (!data.hasUrls())
        return files;
    for (const QUrl &url : data.urls()) {
        // Web links and other URLs that are not files are skipped, so a drop with nothing else
        // gives an empty list and may still count as text.
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// Plain text of its own: QMimeData also counts dropped URLs as text.
bool hasPlainText(const QMimeData &data)
{
    return data.hasFormat(QStringLiteral("text/plain"));
}

} // namespace

// The id is read from the editor once, here, so the editor must already know its template; these
// commands stay with that id for their whole life.
EditorCommands::EditorCommands(TemplateEditor &editor, TemplateEdits &edits, OutputControl &output,
                               EditorSelection &selection, const Clock &clock, QObject *parent)
    : QObject(parent),
      m_editor(editor),
      m_edits(edits),
      m_output(output),
      m_selection(selection),
      m_clock(clock),
      m_templateID(editor.templateID())
{ }

// Returns a copy: changing it does nothing to the template until it is passed to write().
Template EditorCommands::read() const
{
    return m_editor.templateBinding().value();
}

// Replaces the whole template, so the value must come from a read() just before, or edits made in
// between are lost.
void EditorCommands::write(const Template &tpl)
{
    m_editor.templateBinding().setValue(tpl);
}

void EditorCommands::select(const std::optional<QUuid> &layerID)
{
    m_selection.setSelectedLayerID(layerID);
}

std::optional<QUuid> EditorCommands::selectedLayerID() const
{
    return m_selection.selectedLayerID();
}

void EditorCommands::addLayer(const Layer &layer)
{
    Template tpl = read();
    tpl.layers.append(layer);
    write(tpl);
    // Selected after the write, so the id names a layer the template already has.
    select(layer.id);
}

void EditorCommands::addText()
{
    addLayer(NewLayers::text());
}

void EditorCommands::addShape(ShapeType type)
{
    addLayer(NewLayers::shape(type));
}

void EditorCommands::addTicker()
{
    addLayer(NewLayers::ticker());
}

void EditorCommands::addClock(NewLayers::ClockKind kind)
{
    addLayer(NewLayers::clock(kind));
}

void EditorCommands::addWebcam()
{
    Template tpl = read();
    for (const Layer &layer : tpl.layers) {
        if (isCamera(layer)) {
            // Only the selection changes here; nothing is written, so no edit is made.
            select(layer.id);
            return;
        }
    }
    const Layer webcam = NewLayers::webcam();
    // Behind every other layer.
    tpl.layers.prepend(webcam);
    write(tpl);
    select(webcam.id);
}

// Each picture is an edit of its own, while videos are set aside until the loop ends. Choosing
// a.png, b.mp4 and c.png adds a, then c, then starts the import of b.
void EditorCommands::addMedia()
{
    const MediaServices services = m_editor.mediaServices();
    const QStringList chosen = services.panels->pickMediaURLs(true);
    QStringList videos;
    for (const QString &path : chosen) {
        if (MediaLayers::isVideo(path)) {
            videos.append(path);
            continue;
        }
        // A file that yields no layer is skipped and the rest go on. There is no drop point here,
        // hence the empty position.
        if (const std::optional<Layer> layer = MediaLayers::makeImageLayer(path, std::nullopt, services))
            addLayer(*layer);
    }
    if (!videos.isEmpty())
        addVideoLayers(videos);
}

void EditorCommands::addVideoLayers(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    VideoImportQueue::start(m_edits, m_templateID, &m_selection, paths, m_editor.mediaServices());
}

void EditorCommands::playFades()
{
    // Taken from the clock the fades count on; a time from another clock would start them too
    // early or too late.
    m_editor.setPreviewActivatedAt(m_clock.now());
    if (m_editor.isLive())
        m_output.pipeline().restartFades();
}

bool EditorCommands::canUndo() const
{
    return m_edits.canUndo(m_templateID);
}

bool EditorCommands::canRedo() const
{
    return m_edits.canRedo(m_templateID);
}

void EditorCommands::undo()
{
    m_edits.undo(m_templateID);
}

void EditorCommands::redo()
{
    m_edits.redo(m_templateID);
}

// False both with nothing selected and with a selected id that no layer has; nothing is copied in
// either case.
bool EditorCommands::copySelectedLayer()
{
    const std::optional<QUuid> selected = selectedLayerID();
    if (!selected)
        return false;
    const std::optional<Layer> layer = LayerOps::layer(read(), *selected);
    if (!layer)
        return false;
    LayerOps::copy(m_edits, *layer);
    return true;
}

bool EditorCommands::paste()
{
    if (m_edits.layerClipboard().isEmpty())
        return false;
    const QList<QUuid> added = LayerOps::paste(m_edits, m_templateID);
    // Of several pasted layers the last ends up selected. If none were added the selection stays,
    // yet the result is still true.
    if (!added.isEmpty())
        select(added.last());
    return true;
}

bool EditorCommands::duplicateSelectedLayer()
{
    const std::optional<QUuid> selected = selectedLayerID();
    if (!selected)
        return false;
    // The result holds both the changed template and the copy's id, so the write and the selection
    // below belong to the same duplicate.
    const std::optional<LayerOps::Duplicate> duplicate = LayerOps::duplicate(read(), *selected);
    if (!duplicate)
        return false;
    write(duplicate->tpl);
    select(duplicate->copyID);
    return true;
}

bool EditorCommands::deselect()
{
    if (!selectedLayerID())
        return false;
    select(std::nullopt);
    return true;
}

bool EditorCommands::deleteSelectedLayer()
{
    const std::optional<QUuid> selected = selectedLayerID();
    if (!selected)
        return false;
    // With no layer of that id there is nothing to write, but the selection is still cleared and
    // the result is true. This matches EditorKeys::decide, which takes Delete for any selected id.
    if (const std::optional<Template> removed = LayerOps::remove(read(), *selected))
        write(*removed);
    select(std::nullopt);
    return true;
}

bool EditorCommands::nudgeSelectedLayer(double dx, double dy)
{
    const std::optional<QUuid> selected = selectedLayerID();
    if (!selected)
        return false;
    const std::optional<Template> nudged = LayerOps::nudge(read(), *selected, dx, dy);
    if (!nudged)
        return false;
    write(*nudged);
    return true;
}

KeyState EditorCommands::keyState() const
{
    KeyState state;
    const std::optional<QUuid> selected = selectedLayerID();
    state.layerSelected = selected.has_value();
    // The test of the optional comes first, so it is not dereferenced when empty and the template
    // is read only when something is selected. The two flags stay apart because deselect and
    // delete need just the id, while copy, duplicate and nudge need the layer.
    state.selectedLayerExists = selected && LayerOps::layerIndex(read(), *selected).has_value();
    state.clipboardEmpty = m_edits.layerClipboard().isEmpty();
    return state;
}

// The results of the commands are dropped: the decision to take the key was made before this runs.
void EditorCommands::perform(const KeyCommand &command)
{
    using Action = KeyCommand::Action;
    switch (command.action) {
    case Action::pass:
        break;
    case Action::save:
        m_editor.save();
        break;
    case Action::saveAs:
        m_editor.beginSaveAs();
        break;
    case Action::undo:
        undo();
        break;
    case Action::redo:
        redo();
        break;
    case Action::copy:
        copySelectedLayer();
        break;
    case Action::paste:
        paste();
        break;
    case Action::duplicate:
        duplicateSelectedLayer();
        break;
    case Action::deselect:
        deselect();
        break;
    case Action::deleteLayer:
        deleteSelectedLayer();
        break;
    case Action::nudge:
        nudgeSelectedLayer(command.dx, command.dy);
        break;
    }
}

// Text is accepted without being parsed, so ordinary text passes here and then adds nothing in
// drop().
bool EditorCommands::acceptsDrop(const QMimeData &data)
{
    return !droppedFiles(data).isEmpty() || hasPlainText(data);
}

void EditorCommands::drop(const QMimeData &data, const QPointF &designPoint)
{
    const QStringList files = droppedFiles(data);
    if (!files.isEmpty()) {
        for (const QString &path : files)
            addDroppedFile(path, designPoint);
        // Files end the drop even when none of them gave a layer, so text carried along with them
        // is not read as a template.
        return;
    }
    if (!hasPlainText(data))
        return;
    if (const std::optional<QUuid> dropped = TemplatePayload::parse(data.text()))
        addDroppedTemplate(*dropped);
}

void EditorCommands::addDroppedFile(const QString &path, const QPointF &designPoint)
{
    const MediaServices services = m_editor.mediaServices();
    if (MediaLayers::isVideo(path)) {
        // Each dropped video on its own, finished by ids only: the editor
        // may be gone by then.
        const TemplateLens lens(m_edits, m_templateID);
        // The QPointer turns null when the selection object is destroyed. It and the lens are
        // captured by value, and this is not captured.
        const QPointer<EditorSelection> selection(&m_selection);
        MediaLayers::makeVideoLayer(path, designPoint, m_edits, services,
                                    [lens, selection](std::optional<Layer> layer) {
                                        if (layer)
                                            VideoImportQueue::addFinishedLayer(lens, selection, *layer);
                                    });
        return;
    }
    // Any other file goes the picture way.
    if (const std::optional<Layer> layer = MediaLayers::makeImageLayer(path, designPoint, services)) {
        m_edits.addLayer(*layer, m_templateID);
        // The add above reports nothing back, so the template is looked up first; without an
        // editable one, the selection would name a layer that was not added.
        if (m_edits.editableTemplate(m_templateID))
            select(layer->id);
    }
}

void EditorCommands::addDroppedTemplate(const QUuid &droppedID)
{
    // A template dropped on itself, one the model returns nothing for and one without layers all
    // end before any edit is made.
    if (droppedID == m_templateID)
        return;
    const std::optional<Template> dropped = m_edits.editableTemplate(droppedID);
    if (!dropped || dropped->layers.isEmpty())
        return;
    const QList<QUuid> added = m_edits.addLayers(dropped->layers, m_templateID, AddLayersOptions{0, true});
    if (!added.isEmpty())
        select(added.last());
}

} // namespace quorvel
