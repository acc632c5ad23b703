// The saved template list: what follows every change of it (live refresh,
// debounced save, shortcut registration), and the operations that add,
// delete, reorder, combine and import templates.

#include "Quorvel/app/TemplateList.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/PublishedField.h"
#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/model/LibraryEntry.h"
#include "Quorvel/model/TemplateJSON.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

// Seconds from the last change of the list to its save.
constexpr double saveDelay = 0.5;

const QString newTemplateName = QStringLiteral("New Template");
const QString combinedTemplateName = QStringLiteral("Combined Template");
const QString combinedLayerSeparator = QStringLiteral(" \u00B7 ");

QSet<QString> namesOf(const QList<Template> &templates)
{
    QSet<QString> names;
    for (const Template &t : templates)
        names.insert(t.name);
    return names;
}

bool isCameraLayer(const Layer &layer)
{
    return std::holds_alternative<CameraContent>(layer.content);
}

} // namespace

QString TemplateList::numberedName(const QString &base, const QSet<QString> &taken)
{
    if (!taken.contains(base))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + u' ' + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

TemplateList::TemplateList(const AppServices &services, QObject *parent) : QObject(parent), m_services(services)
{ }

TemplateList::~TemplateList()
{
    // A change still waiting for its save is not lost with the list; the
    // store writes it on its own thread.
    if (m_saveWorkItem) {
        cancelPendingSave();
        m_services.store.saveTemplates(m_templates);
    }
}

void TemplateList::load()
{
    const std::optional<QList<Template>> loaded = m_services.store.loadTemplates(&m_unreadableTemplates);
    std::optional<int> storedVersion;
    if (const auto version = m_services.settings.integer(AppSettingsKeys::templateLibraryVersion))
        storedVersion
            = int(std::clamp<qint64>(*version, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const LibraryEntry::MergeResult merged = LibraryEntry::merge(loaded, storedVersion);
    setTemplates(merged.templates);
    if (merged.mustSave) {
        m_services.store.saveTemplates(merged.templates);
        m_services.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
    }
}

void TemplateList::setTemplates(const QList<Template> &templates)
{
    PublishedField::assign(*this, m_templates, templates, &TemplateList::templatesChanged);
    templatesDidChange();
}

qsizetype TemplateList::indexOfTemplate(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_templates.size(); ++i) {
        if (m_templates[i].id == id)
            return i;
    }
    return -1;
}

std::optional<Template> TemplateList::savedTemplate(const QUuid &id) const
{
    const qsizetype i = indexOfTemplate(id);
    if (i < 0)
        return std::nullopt;
    return m_templates[i];
}

std::optional<Template> TemplateList::editableTemplate(const QUuid &id) const
{
    return m_edits ? m_edits->editableTemplate(id) : savedTemplate(id);
}

void TemplateList::templatesDidChange()
{
    // Start-up saves and registers by its own steps.
    if (m_isLoading)
        return;
    // The camera shows the changed template without a transition.
    if (m_activeTemplateID) {
        if (const std::optional<Template> live = editableTemplate(*m_activeTemplateID))
            m_services.pipeline.updateTemplate(*live);
    }
    scheduleSave();
}

void TemplateList::scheduleSave()
{
    cancelPendingSave();
    // The list as it is now; a save that has started writes its own copy.
    const QList<Template> copy = m_templates;
    m_saveWorkItem = m_services.scheduler.schedule(saveDelay, [model = QPointer<TemplateList>(this), copy] {
        if (!model)
            return;
        model->m_saveWorkItem.reset();
        // The store's one save thread writes the lists in the order they come.
        model->m_services.store.saveTemplates(copy);
    });
}

void TemplateList::cancelPendingSave()
{
    if (m_saveWorkItem) {
        m_services.scheduler.cancel(*m_saveWorkItem);
        m_saveWorkItem.reset();
    }
}

void TemplateList::flush()
{
    // Before start-up has loaded the list there is nothing of the user's to
    // write (and an empty list must not replace theirs).
    if (!m_isLoading) {
        cancelPendingSave();
        m_services.store.saveTemplates(m_templates);
    }
    m_services.store.waitForSaves();
}

void TemplateList::replaceTemplate(const Template &tpl)
{
    const qsizetype i = indexOfTemplate(tpl.id);
    if (i < 0 || m_templates[i] == tpl)
        return;
    QList<Template> list = m_templates;
    list[i] = tpl;
    setTemplates(list);
}

QString TemplateList::uniqueTemplateName(const QString &name) const
{
    return numberedName(name, namesOf(m_templates));
}

qsizetype TemplateList::placeAfterFolder(const QList<Template> &list, const QString &folder)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list[i].folder == folder)
            return i + 1;
    }
    return list.size();
}

Template TemplateList::newTemplate(const std::optional<QString> &folder)
{
    Template created(uniqueTemplateName(newTemplateName));
    created.transitionDuration = 0.4;
    created.folder = folder;
    QList<Template> list = m_templates;
    list.insert(folder ? placeAfterFolder(list, *folder) : list.size(), created);
    setTemplates(list);
    return created;
}

std::optional<Template> TemplateList::duplicateTemplate(const QUuid &id)
{
    const qsizetype i = indexOfTemplate(id);
    if (i < 0)
        return std::nullopt;
    // The saved version, not a draft of it.
    Template copy = m_templates[i].duplicated();
    copy.name = uniqueTemplateName(copy.name);
    QList<Template> list = m_templates;
    list.insert(i + 1, copy);
    setTemplates(list);
    return copy;
}

std::optional<Template> TemplateList::addLibraryTemplate(const QString &entryID)
{
    for (const LibraryEntry &entry : LibraryEntry::all()) {
        if (entry.id != entryID)
            continue;
        Template t = entry.build();
        t.libraryID = entry.id;
        t.name = uniqueTemplateName(t.name);
        QList<Template> list = m_templates;
        list.append(t);
        setTemplates(list);
        return t;
    }
    return std::nullopt;
}

Template TemplateList::appendTemplate(const Template &tpl)
{
    Template added = tpl;
    added.name = uniqueTemplateName(added.name);
    // Two templates of one id would stand for each other everywhere.
    if (indexOfTemplate(added.id) >= 0)
        added.id = QUuid::createUuid();
    QList<Template> list = m_templates;
    list.append(added);
    setTemplates(list);
    return added;
}

void TemplateList::deleteTemplates(const QSet<QUuid> &ids)
{
    if (ids.isEmpty())
        return;
    if (m_activeTemplateID && ids.contains(*m_activeTemplateID))
        setActiveTemplate(std::nullopt);
    if (m_edits)
        m_edits->forgetTemplates(ids);

    QList<Template> list;
    list.reserve(m_templates.size());
    for (const Template &t : std::as_const(m_templates)) {
        if (!ids.contains(t.id))
            list.append(t);
    }
    setTemplates(list);
    // Saves the list at once, and only then deletes files: the list on disk
    // never names a deleted asset.
    removeUnusedAssets();
}

void TemplateList::removeUnusedAssets()
{
    // Everything that may still be shown again: saved templates, drafts,
    // every undo and redo step.
    QList<Template> inUse = m_templates;
    Template clipboard;
    if (m_edits) {
        inUse.append(m_edits->snapshots());
        // And what can still be pasted. Imports in flight hold their assets
        // in the store itself.
        clipboard.layers = m_edits->layerClipboard();
    }
    const QStringList clipboardAssets = clipboard.assetIDs();
    const QSet<QString> alsoKeep(clipboardAssets.begin(), clipboardAssets.end());

    cancelPendingSave();
    m_services.store.saveTemplatesThenRemoveUnusedAssets(m_templates, inUse, alsoKeep);
}

void TemplateList::moveTemplates(const QList<QUuid> &shownIDs, const QList<int> &fromOffsets, int toOffset)
{
    // A stale or repeated id would duplicate one template and lose another:
    // such a move, or one out of range, does nothing.
    const QSet<QUuid> shown(shownIDs.begin(), shownIDs.end());
    if (shown.size() != shownIDs.size())
        return;
    for (const QUuid &id : shownIDs) {
        if (indexOfTemplate(id) < 0)
            return;
    }
    const qsizetype n = shownIDs.size();
    QList<int> offsets = fromOffsets;
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    if (toOffset < 0 || toOffset > n || (!offsets.isEmpty() && (offsets.first() < 0 || offsets.last() >= n)))
        return;

    // The list's standard move: the elements at the offsets, in order, go
    // before the element that was at toOffset.
    QList<QUuid> taken;
    QList<QUuid> moved;
    qsizetype insertAt = toOffset;
    for (qsizetype i = 0; i < n; ++i) {
        if (offsets.contains(int(i))) {
            taken.append(shownIDs[i]);
            if (i < toOffset)
                --insertAt;
        } else {
            moved.append(shownIDs[i]);
        }
    }
    for (qsizetype k = 0; k < taken.size(); ++k)
        moved.insert(insertAt + k, taken[k]);

    // The shown templates trade the places they already hold.
    QList<Template> list = m_templates;
    qsizetype k = 0;
    for (qsizetype slot = 0; slot < m_templates.size() && k < moved.size(); ++slot) {
        if (shown.contains(m_templates[slot].id))
            list[slot] = m_templates[indexOfTemplate(moved[k++])];
    }
    setTemplates(list);
}

std::optional<Template> TemplateList::combineTemplates(const QList<QUuid> &ids, const std::optional<QString> &name)
{
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    // In list order, with their unsaved edits.
    QList<Template> sources;
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_templates.size(); ++i) {
        if (!wanted.contains(m_templates[i].id))
            continue;
        sources.append(editableTemplate(m_templates[i].id).value_or(m_templates[i]));
        position = i + 1;
    }
    if (sources.isEmpty())
        return std::nullopt;

    Template combined(uniqueTemplateName(name.value_or(combinedTemplateName)));
    combined.transitionDuration = 0.4;
    const bool sameFolder = std::all_of(sources.cbegin(), sources.cend(),
                                        [&](const Template &t) { return t.folder == sources.first().folder; });
    if (sameFolder)
        combined.folder = sources.first().folder;

    // The first source with layers shows as it was; later sources' layers
    // come hidden, to be switched on one by one; one webcam at the bottom.
    bool hasCamera = false;
    bool earlierHadLayers = false;
    for (const Template &source : std::as_const(sources)) {
        if (!combined.background)
            combined.background = source.background;
        for (const Layer &layer : source.layers) {
            const bool camera = isCameraLayer(layer);
            if (camera && hasCamera)
                continue;
            Layer copy = layer;
            copy.id = QUuid::createUuid();
            if (earlierHadLayers && !camera)
                copy.isHidden = true;
            if (sources.size() >= 2)
                copy.name = source.name + combinedLayerSeparator + layer.name;
            if (camera) {
                combined.layers.prepend(copy);
                hasCamera = true;
            } else {
                combined.layers.append(copy);
            }
        }
        earlierHadLayers = earlierHadLayers || !source.layers.isEmpty();
    }

    QList<Template> list = m_templates;
    list.insert(position, combined);
    setTemplates(list);
    return combined;
}

QList<Template> TemplateList::addImportedTemplates(const QList<Template> &templates,
                                                   const std::optional<QString> &folder)
{
    const std::optional<QString> f = folder ? std::optional<QString>(uniqueFolderName(*folder)) : std::nullopt;
    QList<Template> list = m_templates;
    QSet<QString> names = namesOf(list);
    QSet<QUuid> ids;
    for (const Template &t : std::as_const(list))
        ids.insert(t.id);

    QList<Template> added;
    for (const Template &t : templates) {
        Template copy = t;
        copy.folder = f;
        copy.name = numberedName(copy.name, names);
        // Ids stay distinct, also when the same import is handed over twice.
        if (ids.contains(copy.id))
            copy.id = QUuid::createUuid();
        names.insert(copy.name);
        ids.insert(copy.id);
        list.append(copy);
        added.append(copy);
    }
    setTemplates(list);
    return added;
}

void TemplateList::setTemplateHotkey(const std::optional<Hotkey> &hotkey, const QUuid &id)
{
    const qsizetype i = indexOfTemplate(id);
    if (i < 0)
        return;
    // Kept in step with the saved list, so it is never an unsaved edit; the
    // history is not touched.
    if (m_edits)
        m_edits->keepDraftsInStep({id}, [&hotkey](Template &draft) { draft.hotkey = hotkey; });
    QList<Template> list = m_templates;
    list[i].hotkey = hotkey;
    setTemplates(list);
}

} // namespace quorvel
