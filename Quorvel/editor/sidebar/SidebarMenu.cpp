/*
 * Turns the state of the template list into menus made of plain values: each call reads what it is
 * given afresh and returns entries, touching no widget. Small factories make the entries and the
 * menu functions arrange them. An entry carries what its action applies to, so templates travel as
 * ids, and folders or library entries as text in `argument`. Id sets have no order of their own,
 * so they pass through one ordering step before they reach an entry.
 */
#include "Quorvel/editor/sidebar/SidebarMenu.h"

#include "Quorvel/app/TemplateList.h"
#include "Quorvel/model/LibraryEntry.h"

#include <algorithm>

namespace quorvel {

SidebarMenuItem SidebarMenuItem::separator()
{
    // The fields left at their defaults include `action`, which reads as `edit`, so whoever
    // handles an item must look at `kind` first.
    SidebarMenuItem item;
    item.kind = Kind::separator;
    return item;
}

SidebarMenuItem SidebarMenuItem::submenu(const QString &title, const QList<SidebarMenuItem> &children)
{
    SidebarMenuItem item;
    item.kind = Kind::submenu;
    item.title = title;
    item.children = children;
    return item;
}

SidebarMenuItem SidebarMenuItem::entry(const QString &title, SidebarAction action, const QList<QUuid> &ids,
                                       const QString &argument)
{
    SidebarMenuItem item;
    item.title = title;
    item.action = action;
    item.ids = ids;
    item.argument = argument;
    return item;
}

QList<QUuid> SidebarMenus::inListOrder(const TemplateList &model, const QSet<QUuid> &ids)
{
    QList<QUuid> ordered;
    // Walking the templates rather than the set gives list order; the second test keeps an id from
    // appearing twice should the list repeat it. With templates A, B, C and the ids {C, X, A},
    // this loop yields A, C and the function returns A, C, X.
    for (const Template &t : model.templates()) {
        if (ids.contains(t.id) && !ordered.contains(t.id))
            ordered.append(t.id);
    }
    QList<QUuid> unknown;
    for (const QUuid &id : ids) {
        if (!ordered.contains(id))
            unknown.append(id);
    }
    // A QSet iterates in no dependable order, so the leftovers are sorted to make equal sets give
    // equal results.
    std::sort(unknown.begin(), unknown.end());
    // Each id of the set is in here exactly once, so a non-empty set gives a non-empty list and
    // `rowMenu` can take `first()` even for an unknown id.
    return ordered + unknown;
}

SidebarMenu SidebarMenus::moreMenu(const TemplateList &model, const QSet<QUuid> &selection, bool packImportAvailable)
{
    SidebarMenu library;
    for (const LibraryEntry &entry : LibraryEntry::all())
        library.append(SidebarMenuItem::entry(entry.name, SidebarAction::addFromLibrary, {}, entry.id));

    SidebarMenu menu{
        SidebarMenuItem::submenu(QStringLiteral("Add from Library"), library),
        SidebarMenuItem::separator(),
        SidebarMenuItem::entry(QStringLiteral("Import Overlay Pack\u2026"), SidebarAction::importOverlayPack),
        SidebarMenuItem::entry(QStringLiteral("Import Template\u2026"), SidebarAction::importTemplates),
    };
    // Index 2 is the pack import, after the submenu and the separator; this index must change if
    // entries are put before it.
    menu[2].enabled = packImportAvailable;
    if (selection.size() == 1) {
        // A single selected id may have no saved template; the menu then ends with the imports.
        if (const std::optional<Template> saved = model.savedTemplate(*selection.cbegin())) {
            menu.append(
                SidebarMenuItem::entry(QStringLiteral("Export \u201C") + saved->name + QStringLiteral("\u201D\u2026"),
                                       SidebarAction::exportTemplate, {saved->id}));
        }
    }
    return menu;
}

// Each action here carries the folder's name and no ids, so an entry does not record which
// templates were in the folder when the menu was built.
SidebarMenu SidebarMenus::folderMenu(const QString &folder)
{
    SidebarMenuItem combine
        = SidebarMenuItem::entry(QStringLiteral("Combine into One Template"), SidebarAction::combineFolder, {}, folder);
    combine.help = QStringLiteral("Makes one template with the layers of every template in this folder");
    SidebarMenuItem remove = SidebarMenuItem::entry(QStringLiteral("Delete Folder and Templates\u2026"),
                                                    SidebarAction::deleteFolder, {}, folder);
    remove.destructive = true;
    return {
        combine,
        SidebarMenuItem::entry(QStringLiteral("Rename Folder\u2026"), SidebarAction::renameFolder, {}, folder),
        SidebarMenuItem::entry(QStringLiteral("Ungroup"), SidebarAction::ungroupFolder, {}, folder),
        SidebarMenuItem::separator(),
        remove,
    };
}

SidebarMenu SidebarMenus::rowMenu(const TemplateList &model, const QSet<QUuid> &ids,
                                  const std::optional<QUuid> &openTemplateID)
{
    if (ids.isEmpty())
        return {};
    const QList<QUuid> ordered = inListOrder(model, ids);
    if (ids.size() == 1) {
        const std::optional<Template> t = model.savedTemplate(ordered.first());
        if (!t)
            return {};
        SidebarMenu menu;
        // With no template open the optional is empty and differs from any id, so Edit is offered.
        if (openTemplateID != t->id)
            menu.append(SidebarMenuItem::entry(QStringLiteral("Edit"), SidebarAction::edit, {t->id}));
        const bool live = model.activeTemplateID() == t->id;
        menu.append(SidebarMenuItem::entry(live ? QStringLiteral("Take Off Air") : QStringLiteral("Go Live"),
                                           SidebarAction::toggleLive, {t->id}));
        menu.append(SidebarMenuItem::separator());
        menu.append(SidebarMenuItem::entry(QStringLiteral("Duplicate"), SidebarAction::duplicate, {t->id}));
        menu.append(SidebarMenuItem::entry(QStringLiteral("Export\u2026"), SidebarAction::exportTemplate, {t->id}));
        // A built-in template gets no move entry. Any other has its own folder left out of the
        // targets; if it is in none, nothing is left out.
        if (!t->libraryID)
            menu.append(moveToFolderMenu(model, ids, t->folder));
        menu.append(SidebarMenuItem::separator());
        SidebarMenuItem remove
            = SidebarMenuItem::entry(QStringLiteral("Delete\u2026"), SidebarAction::askDelete, {t->id});
        remove.destructive = true;
        menu.append(remove);
        return menu;
    }

    SidebarMenu menu;
    // Built-in templates never change folder: a selection of only those
    // would move nothing, so the menu does not offer it.
    const bool anyMovable = std::any_of(ordered.cbegin(), ordered.cend(), [&](const QUuid &id) {
        const std::optional<Template> t = model.savedTemplate(id);
        return t && !t->libraryID;
    });
    // The selection may span several folders, so none is left out as the current one.
    if (anyMovable)
        menu.append(moveToFolderMenu(model, ids, std::nullopt));
    menu.append(
        SidebarMenuItem::entry(QStringLiteral("Combine into One Template"), SidebarAction::combineSelected, ordered));
    menu.append(SidebarMenuItem::separator());
    SidebarMenuItem remove = SidebarMenuItem::entry(QStringLiteral("Delete ") + QString::number(ids.size())
                                                        + QStringLiteral(" Templates\u2026"),
                                                    SidebarAction::askDelete, ordered);
    remove.destructive = true;
    menu.append(remove);
    return menu;
}

SidebarMenuItem SidebarMenus::moveToFolderMenu(const TemplateList &model, const QSet<QUuid> &ids,
                                               const std::optional<QString> &leaveOut)
{
    // New Folder comes first, then the folder names, then the removal. Each later group brings its
    // own leading separator, so an absent group leaves no stray line.
    const QList<QUuid> ordered = inListOrder(model, ids);
    SidebarMenu items{SidebarMenuItem::entry(QStringLiteral("New Folder\u2026"), SidebarAction::newFolder, ordered)};

    QStringList others = model.folderNames();
    // An empty optional leaves out nothing, whereas one holding an empty string leaves out the
    // folder of that name.
    if (leaveOut)
        others.removeAll(*leaveOut);
    if (!others.isEmpty()) {
        items.append(SidebarMenuItem::separator());
        for (const QString &folder : std::as_const(others))
            items.append(SidebarMenuItem::entry(folder, SidebarAction::moveToFolder, ordered, folder));
    }

    // This looks at the templates themselves, not at the names listed above, so a template in the
    // sole folder can still be taken out although no other folder is listed.
    const bool anyInFolder = std::any_of(model.templates().cbegin(), model.templates().cend(),
                                         [&](const Template &t) { return ids.contains(t.id) && t.folder; });
    if (anyInFolder) {
        items.append(SidebarMenuItem::separator());
        items.append(
            SidebarMenuItem::entry(QStringLiteral("Remove from Folder"), SidebarAction::removeFromFolder, ordered));
    }

    const QString title = ids.size() == 1
        ? QStringLiteral("Move to Folder")
        : QStringLiteral("Move ") + QString::number(ids.size()) + QStringLiteral(" to Folder");
    return SidebarMenuItem::submenu(title, items);
}

} // namespace quorvel
