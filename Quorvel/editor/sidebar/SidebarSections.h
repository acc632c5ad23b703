#pragma once

#include "Quorvel/model/Template.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace quorvel {

// Which section of the template list: the user's templates outside folders,
// one folder, or the built-in ones. A section is known by its kind and name,
// so a folder named "" is a section of its own beside "My Templates".
struct SidebarSectionKey {
    enum class Kind { myTemplates, folder, builtIn };
    Kind kind = Kind::myTemplates;
    QString name; // the folder's; empty for the two fixed sections

    bool operator==(const SidebarSectionKey &) const = default;

    static SidebarSectionKey myTemplates() { return {Kind::myTemplates, {}}; }
    static SidebarSectionKey folder(const QString &name) { return {Kind::folder, name}; }
    static SidebarSectionKey builtIn() { return {Kind::builtIn, {}}; }
};

// One section as the list shows it: its templates' ids in list order.
struct SidebarSection {
    SidebarSectionKey key;
    QList<QUuid> rows;

    bool operator==(const SidebarSection &) const = default;
};

// How the template list groups the saved templates. A template with a
// library id is listed under "Built-in", one with a folder in that folder's
// section (so a built-in template in a folder is listed twice), any other
// under "My Templates".
class SidebarSections {
public:
    // "My Templates", one section per folder in the order of each folder's
    // first template, then "Built-in"; the fixed two always, even empty.
    static QList<SidebarSection> build(const QList<Template> &templates);
    // The ids a section lists now, in list order.
    static QList<QUuid> ids(const QList<Template> &templates, const SidebarSectionKey &key);
    // The distinct folder names in the order of their first template.
    static QStringList folderNames(const QList<Template> &templates);

    static QString title(const SidebarSectionKey &key);
    // The help text of a section header.
    static QString headerHelp(const SidebarSectionKey &key);
    static QString folderHeaderHelp();
    // "None yet", shown under an empty "My Templates", and its help text.
    static QString emptyMyTemplatesText();
    static QString emptyMyTemplatesHelp();
    // A row's help text: built-in first, then in a folder, then any other.
    static QString rowHelp(const Template &tpl, const QString &shortcut = {});
};

} // namespace quorvel
