// Drafts of edited templates, their undo and redo history, saving them, and
// adding layers.

#include "Quorvel/app/AppModel.h"

#include <cmath>

namespace quorvel {

namespace {

// Edits closer together than this form one undo step.
constexpr qint64 coalescingMicroseconds = 600'000;
constexpr qsizetype undoLimit = 200;

bool isCameraLayer(const Layer &layer)
{
    return std::holds_alternative<CameraContent>(layer.content);
}

// Whole microseconds, so that a gap of exactly 0.6 s is 0.6 s whatever the
// clock's reading.
qint64 microseconds(double seconds)
{
    return std::llround(seconds * 1e6);
}

} // namespace

qsizetype AppModel::indexOfTemplate(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_templates.size(); ++i) {
        if (m_templates[i].id == id)
            return i;
    }
    return -1;
}

std::optional<Template> AppModel::savedTemplate(const QUuid &id) const
{
    const qsizetype i = indexOfTemplate(id);
    if (i < 0)
        return std::nullopt;
    return m_templates[i];
}

std::optional<Template> AppModel::editableTemplate(const QUuid &id) const
{
    const auto draft = m_drafts.constFind(id);
    if (draft != m_drafts.constEnd())
        return *draft;
    return savedTemplate(id);
}

bool AppModel::hasUnsavedChanges(const QUuid &id) const
{
    const auto draft = m_drafts.constFind(id);
    if (draft == m_drafts.constEnd())
        return false;
    const std::optional<Template> saved = savedTemplate(id);
    return !saved || *saved != *draft;
}

bool AppModel::canUndo(const QUuid &id) const
{
    return !m_undoStacks.value(id).isEmpty();
}

bool AppModel::canRedo(const QUuid &id) const
{
    return !m_redoStacks.value(id).isEmpty();
}

void AppModel::recordEdit(const Template &edited)
{
    const std::optional<Template> previous = editableTemplate(edited.id);
    if (!previous || *previous == edited)
        return;

    // A drag, a slider or typing whose changes come less than 0.6 s apart is
    // one undo step, however long it lasts. The media clock never steps back.
    const double now = m_services.scheduler.now();
    const auto last = m_lastEditTime.constFind(edited.id);
    QList<Template> &undoStack = m_undoStacks[edited.id];
    const bool coalesce = last != m_lastEditTime.constEnd() && microseconds(now - *last) < coalescingMicroseconds
        && !undoStack.isEmpty();
    if (!coalesce) {
        // Snapshots share their layers with the draft until one side changes.
        undoStack.append(*previous);
        if (undoStack.size() > undoLimit)
            undoStack.removeFirst();
    }
    m_lastEditTime.insert(edited.id, now);
    m_redoStacks[edited.id].clear();
    storeDraft(edited);
}

void AppModel::storeDraft(const Template &tpl)
{
    Template copy = tpl;
    const std::optional<Template> saved = savedTemplate(tpl.id);
    // A shortcut or a folder is never an unsaved edit.
    if (saved) {
        copy.hotkey = saved->hotkey;
        copy.folder = saved->folder;
    }
    if (saved && copy == *saved)
        m_drafts.remove(copy.id);
    else
        m_drafts.insert(copy.id, copy);
    announce(&AppModel::draftsChanged);
    bumpHistoryVersion();
    if (m_activeTemplateID == copy.id)
        m_services.pipeline.updateTemplate(copy);
}

void AppModel::undo(const QUuid &id)
{
    applyHistoryStep(id, m_undoStacks, m_redoStacks);
}

void AppModel::redo(const QUuid &id)
{
    applyHistoryStep(id, m_redoStacks, m_undoStacks);
}

void AppModel::applyHistoryStep(const QUuid &id, HistoryStacks &from, HistoryStacks &to)
{
    const auto taking = from.find(id);
    if (taking == from.end() || taking->isEmpty())
        return;
    const Template snapshot = taking->takeLast();
    const std::optional<Template> current = editableTemplate(id);
    if (!current)
        return;
    to[id].append(*current);
    // The next edit always starts a step of its own.
    m_lastEditTime.remove(id);
    storeDraft(snapshot);
}

void AppModel::discardDraft(const QUuid &id)
{
    const auto draft = m_drafts.constFind(id);
    if (draft == m_drafts.constEnd())
        return;
    // Undo brings the discarded edits back.
    m_undoStacks[id].append(*draft);
    m_redoStacks[id].clear();
    m_drafts.remove(id);
    // An edit right after Revert is a step of its own, so undo can return to
    // the reverted state.
    m_lastEditTime.remove(id);
    announce(&AppModel::draftsChanged);
    bumpHistoryVersion();
    if (m_activeTemplateID == id) {
        if (const std::optional<Template> saved = savedTemplate(id))
            m_services.pipeline.updateTemplate(*saved);
    }
}

void AppModel::saveDraft(const QUuid &id)
{
    const auto draft = m_drafts.constFind(id);
    if (draft == m_drafts.constEnd())
        return;
    const std::optional<Template> saved = savedTemplate(id);
    // A built-in template is never overwritten; the editor offers Save As.
    if (saved && saved->libraryID)
        return;
    // Nothing to write over: dropping the draft would lose the edits.
    if (!saved)
        return;
    Template copy = *draft;
    copy.hotkey = saved->hotkey;
    copy.folder = saved->folder;
    m_drafts.remove(id);
    // Like Revert, Save ends the current undo step.
    m_lastEditTime.remove(id);
    announce(&AppModel::draftsChanged);
    replaceTemplate(copy);
    bumpHistoryVersion();
    // The history stays: an undo after saving makes a draft again.
}

std::optional<Template> AppModel::saveDraftAsNew(const QUuid &id, const QString &name)
{
    const std::optional<Template> edited = editableTemplate(id);
    if (!edited)
        return std::nullopt;
    const qsizetype source = indexOfTemplate(id);
    if (source < 0)
        return std::nullopt;

    Template copy = edited->duplicated();
    const QString trimmed = name.trimmed();
    copy.name = uniqueTemplateName(trimmed.isEmpty() ? copy.name : trimmed);

    // The source keeps its saved content and starts afresh.
    m_drafts.remove(id);
    forgetHistory(id);
    announce(&AppModel::draftsChanged);

    QList<Template> list = m_templates;
    list.insert(source + 1, copy);
    setTemplates(list);

    // The camera drops the source's unsaved edits.
    if (m_activeTemplateID == id) {
        if (const std::optional<Template> saved = savedTemplate(id))
            m_services.pipeline.updateTemplate(*saved);
    }
    bumpHistoryVersion();
    return copy;
}

void AppModel::addLayer(const Layer &layer, const QUuid &id)
{
    std::optional<Template> t = editableTemplate(id);
    if (!t)
        return;
    t->layers.append(layer);
    recordEdit(*t);
}

QList<QUuid> AppModel::addLayers(const QList<Layer> &layers, const QUuid &id, AddLayersOptions options)
{
    std::optional<Template> t = editableTemplate(id);
    if (!t)
        return {};

    bool hasCamera = std::any_of(t->layers.cbegin(), t->layers.cend(), isCameraLayer);
    QList<QUuid> added;
    for (const Layer &layer : layers) {
        const bool camera = isCameraLayer(layer);
        // One webcam layer per template, also within this call.
        if (camera && hasCamera)
            continue;
        Layer copy = layer;
        copy.id = QUuid::createUuid();
        copy.frame.x += options.offset;
        copy.frame.y += options.offset;
        if (camera) {
            t->layers.prepend(copy); // drawn first, below everything
            hasCamera = true;
        } else {
            t->layers.append(copy);
        }
        added.append(copy.id);
    }
    if (added.isEmpty())
        return added;

    if (options.recordUndo) {
        recordEdit(*t);
    } else {
        // "Copy to Template": a user template without unsaved edits changes
        // in the saved list at once; a draft or a built-in template gets an
        // undoable edit instead.
        const std::optional<Template> saved = savedTemplate(id);
        if (!m_drafts.contains(id) && saved && !saved->libraryID)
            replaceTemplate(*t);
        else
            recordEdit(*t);
    }
    return added;
}

void AppModel::bumpHistoryVersion()
{
    assign(m_historyVersion, m_historyVersion + 1, &AppModel::historyVersionChanged);
}

void AppModel::forgetHistory(const QUuid &id)
{
    m_undoStacks.remove(id);
    m_redoStacks.remove(id);
    m_lastEditTime.remove(id);
}

} // namespace quorvel
