// Drafts of edited templates, their undo and redo history, saving them, and
// adding layers.

#include "Quorvel/app/TemplateEdits.h"

#include "Quorvel/app/PublishedField.h"
#include "Quorvel/app/TemplateList.h"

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

TemplateEdits::TemplateEdits(TemplateList &list, const AppServices &services, QObject *parent)
    : QObject(parent), m_list(list), m_services(services)
{
    m_list.m_edits = this;
}

TemplateEdits::~TemplateEdits()
{
    if (m_list.m_edits == this)
        m_list.m_edits = nullptr;
}

void TemplateEdits::setBusyMessage(const std::optional<QString> &message)
{
    PublishedField::assign(*this, m_busyMessage, message, &TemplateEdits::busyMessageChanged);
}

void TemplateEdits::setLayerClipboard(const QList<Layer> &layers)
{
    PublishedField::assign(*this, m_layerClipboard, layers, &TemplateEdits::layerClipboardChanged);
}

std::optional<Template> TemplateEdits::savedTemplate(const QUuid &id) const
{
    return m_list.savedTemplate(id);
}

std::optional<Template> TemplateEdits::editableTemplate(const QUuid &id) const
{
    const auto draft = m_drafts.constFind(id);
    if (draft != m_drafts.constEnd())
        return *draft;
    return savedTemplate(id);
}

bool TemplateEdits::hasUnsavedChanges(const QUuid &id) const
{
    const auto draft = m_drafts.constFind(id);
    if (draft == m_drafts.constEnd())
        return false;
    const std::optional<Template> saved = savedTemplate(id);
    return !saved || *saved != *draft;
}

bool TemplateEdits::canUndo(const QUuid &id) const
{
    return !m_undoStacks.value(id).isEmpty();
}

bool TemplateEdits::canRedo(const QUuid &id) const
{
    return !m_redoStacks.value(id).isEmpty();
}

void TemplateEdits::recordEdit(const Template &edited)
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

void TemplateEdits::storeDraft(const Template &tpl)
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
    PublishedField::announce(*this, &TemplateEdits::draftsChanged);
    bumpHistoryVersion();
    if (m_list.activeTemplateID() == copy.id)
        m_services.pipeline.updateTemplate(copy);
}

void TemplateEdits::undo(const QUuid &id)
{
    applyHistoryStep(id, m_undoStacks, m_redoStacks);
}

void TemplateEdits::redo(const QUuid &id)
{
    applyHistoryStep(id, m_redoStacks, m_undoStacks);
}

void TemplateEdits::applyHistoryStep(const QUuid &id, HistoryStacks &from, HistoryStacks &to)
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

void TemplateEdits::discardDraft(const QUuid &id)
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
    PublishedField::announce(*this, &TemplateEdits::draftsChanged);
    bumpHistoryVersion();
    showSavedIfLive(id);
}

void TemplateEdits::saveDraft(const QUuid &id)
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
    PublishedField::announce(*this, &TemplateEdits::draftsChanged);
    m_list.replaceTemplate(copy);
    bumpHistoryVersion();
    // The history stays: an undo after saving makes a draft again.
}

std::optional<Template> TemplateEdits::saveDraftAsNew(const QUuid &id, const QString &name)
{
    const std::optional<Template> edited = editableTemplate(id);
    if (!edited)
        return std::nullopt;
    const qsizetype source = m_list.indexOfTemplate(id);
    if (source < 0)
        return std::nullopt;

    Template copy = edited->duplicated();
    const QString trimmed = name.trimmed();
    copy.name = m_list.uniqueTemplateName(trimmed.isEmpty() ? copy.name : trimmed);

    // The source keeps its saved content and starts afresh.
    m_drafts.remove(id);
    forgetHistory(id);
    PublishedField::announce(*this, &TemplateEdits::draftsChanged);

    QList<Template> list = m_list.templates();
    list.insert(source + 1, copy);
    m_list.setTemplates(list);

    // The camera drops the source's unsaved edits.
    showSavedIfLive(id);
    bumpHistoryVersion();
    return copy;
}

void TemplateEdits::addLayer(const Layer &layer, const QUuid &id)
{
    std::optional<Template> t = editableTemplate(id);
    if (!t)
        return;
    t->layers.append(layer);
    recordEdit(*t);
}

QList<QUuid> TemplateEdits::addLayers(const QList<Layer> &layers, const QUuid &id, AddLayersOptions options)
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
            m_list.replaceTemplate(*t);
        else
            recordEdit(*t);
    }
    return added;
}

void TemplateEdits::bumpHistoryVersion()
{
    PublishedField::assign(*this, m_historyVersion, m_historyVersion + 1, &TemplateEdits::historyVersionChanged);
}

void TemplateEdits::forgetHistory(const QUuid &id)
{
    m_undoStacks.remove(id);
    m_redoStacks.remove(id);
    m_lastEditTime.remove(id);
}

void TemplateEdits::showSavedIfLive(const QUuid &id)
{
    if (m_list.activeTemplateID() == id) {
        if (const std::optional<Template> saved = savedTemplate(id))
            m_services.pipeline.updateTemplate(*saved);
    }
}

void TemplateEdits::keepDraftsInStep(const QSet<QUuid> &ids, const std::function<void(Template &)> &change)
{
    bool changed = false;
    for (const QUuid &id : ids) {
        const auto draft = m_drafts.find(id);
        if (draft == m_drafts.end())
            continue;
        change(*draft);
        changed = true;
    }
    if (changed)
        PublishedField::announce(*this, &TemplateEdits::draftsChanged);
}

void TemplateEdits::forgetTemplates(const QSet<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        m_drafts.remove(id);
        forgetHistory(id);
    }
    PublishedField::announce(*this, &TemplateEdits::draftsChanged);
}

QList<Template> TemplateEdits::snapshots() const
{
    QList<Template> kept = m_drafts.values();
    for (const QList<Template> &stack : std::as_const(m_undoStacks))
        kept.append(stack);
    for (const QList<Template> &stack : std::as_const(m_redoStacks))
        kept.append(stack);
    return kept;
}

} // namespace quorvel
