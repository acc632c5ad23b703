// Folders of the template list: a folder is the `folder` name its templates
// carry, and exists while one saved template carries it.

#include "Quorvel/app/TemplateList.h"

#include "Quorvel/app/TemplateEdits.h"

namespace quorvel {

namespace {

const QString blankFolderName = QStringLiteral("Folder");
const QString folderCombinationSuffix = QStringLiteral(" \u2013 All Layers");

QList<QUuid> idsOf(const QList<Template> &templates)
{
    QList<QUuid> ids;
    ids.reserve(templates.size());
    for (const Template &t : templates)
        ids.append(t.id);
    return ids;
}

} // namespace

QStringList TemplateList::folderNames() const
{
    QStringList names;
    for (const Template &t : m_templates) {
        if (t.folder && !names.contains(*t.folder))
            names.append(*t.folder);
    }
    return names;
}

QList<Template> TemplateList::templatesInFolder(const QString &name) const
{
    QList<Template> found;
    for (const Template &t : m_templates) {
        if (t.folder == name)
            found.append(t);
    }
    return found;
}

QString TemplateList::uniqueFolderName(const QString &name) const
{
    QString base = name.trimmed();
    if (base.isEmpty())
        base = blankFolderName;
    const QStringList existing = folderNames();
    return numberedName(base, QSet<QString>(existing.begin(), existing.end()));
}

void TemplateList::setFolder(const std::optional<QString> &folder, const QList<QUuid> &ids)
{
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    // Built-in templates keep their folder and their place.
    const auto moves = [&](const Template &t) { return wanted.contains(t.id) && !t.libraryID; };

    QList<Template> list = m_templates;
    QSet<QUuid> moved;
    for (Template &t : list) {
        if (!moves(t))
            continue;
        t.folder = folder;
        moved.insert(t.id);
    }

    if (folder) {
        // Regrouped after the folder's last other template, in list order.
        QList<Template> taken;
        QList<Template> remaining;
        for (const Template &t : std::as_const(list))
            (moves(t) ? taken : remaining).append(t);
        const qsizetype at = placeAfterFolder(remaining, *folder);
        for (qsizetype k = 0; k < taken.size(); ++k)
            remaining.insert(at + k, taken[k]);
        list = remaining;
    }

    // A folder is never an unsaved edit.
    if (m_edits)
        m_edits->keepDraftsInStep(moved, [&folder](Template &draft) { draft.folder = folder; });
    setTemplates(list);
}

void TemplateList::renameFolder(const QString &oldName, const QString &newName)
{
    const QString trimmed = newName.trimmed();
    if (trimmed.isEmpty() || trimmed == oldName)
        return;
    // A move into the new folder: merges with a folder of that name.
    setFolder(trimmed, idsOf(templatesInFolder(oldName)));
}

void TemplateList::deleteFolder(const QString &name)
{
    const QList<QUuid> ids = idsOf(templatesInFolder(name));
    deleteTemplates(QSet<QUuid>(ids.begin(), ids.end()));
}

void TemplateList::ungroupFolder(const QString &name)
{
    setFolder(std::nullopt, idsOf(templatesInFolder(name)));
}

std::optional<Template> TemplateList::combineFolder(const QString &name)
{
    return combineTemplates(idsOf(templatesInFolder(name)), name + folderCombinationSuffix);
}

} // namespace quorvel
