#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

class TemplateList;

// What a menu entry of the template list does when chosen.
enum class SidebarAction {
    addFromLibrary, // `argument`: the library entry's id
    importOverlayPack,
    importTemplates,
    exportTemplate, // `ids`: the template
    combineFolder, // `argument`: the folder
    renameFolder,
    ungroupFolder,
    deleteFolder,
    edit, // `ids`: the template
    toggleLive,
    duplicate,
    newFolder, // `ids`: the templates to move into it
    moveToFolder, // `ids`, and the folder in `argument`
    removeFromFolder, // `ids`
    askDelete, // `ids`
    combineSelected, // `ids`
};

// One entry of a menu, as plain data: the menus are built from the state of
// the moment they open, compared in tests, and only then made into QMenus.
struct SidebarMenuItem {
    enum class Kind { action, separator, submenu };

    Kind kind = Kind::action;
    QString title; // as shown: user names are not escaped here
    QString help;
    bool enabled = true;
    bool destructive = false;
    SidebarAction action = SidebarAction::edit;
    QList<QUuid> ids;
    QString argument;
    QList<SidebarMenuItem> children;

    bool operator==(const SidebarMenuItem &) const = default;

    static SidebarMenuItem separator();
    static SidebarMenuItem submenu(const QString &title, const QList<SidebarMenuItem> &children);
    static SidebarMenuItem entry(const QString &title, SidebarAction action, const QList<QUuid> &ids = {},
                                 const QString &argument = {});
};

using SidebarMenu = QList<SidebarMenuItem>;

// The menus of the template list.
class SidebarMenus {
public:
    // The ⋯ menu of the bottom bar: the library, the pack import (disabled
    // where the application has no pack import), template files in and out
    // (export only while one saved template is selected).
    static SidebarMenu moreMenu(const TemplateList &model, const QSet<QUuid> &selection,
                                bool packImportAvailable = true);
    // The context menu of a folder section's header.
    static SidebarMenu folderMenu(const QString &folder);
    // The context menu of template rows, for the ids the click applies to;
    // empty (no menu) for no ids or one id that names no saved template.
    static SidebarMenu rowMenu(const TemplateList &model, const QSet<QUuid> &ids,
                               const std::optional<QUuid> &openTemplateID);
    // "Move to Folder" (one template) or "Move N to Folder": a new folder,
    // every other folder, and leaving the folders.
    static SidebarMenuItem moveToFolderMenu(const TemplateList &model, const QSet<QUuid> &ids,
                                            const std::optional<QString> &leaveOut);

    // The ids in the order of the template list; ids no template has last.
    static QList<QUuid> inListOrder(const TemplateList &model, const QSet<QUuid> &ids);
};

} // namespace quorvel
