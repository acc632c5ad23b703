/*
 * Groups templates into the sections of the list and supplies the texts shown with them. Building
 * first collects the folder names, then scans the whole template list once per section, so rows
 * keep list order and nothing is stored between calls. The membership tests are independent of
 * each other, which lets one template appear in two sections.
 */
#include "Quorvel/editor/sidebar/SidebarSections.h"

namespace quorvel {

QStringList SidebarSections::folderNames(const QList<Template> &templates)
{
    QStringList names;
    for (const Template &t : templates) {
        // An empty name is a folder like any other; a missing one is skipped. Folders B, none, A,
        // B give B, A.
        if (t.folder && !names.contains(*t.folder))
            names.append(*t.folder);
    }
    return names;
}

QList<QUuid> SidebarSections::ids(const QList<Template> &templates, const SidebarSectionKey &key)
{
    QList<QUuid> found;
    for (const Template &t : templates) {
        bool member = false;
        switch (key.kind) {
        case SidebarSectionKey::Kind::myTemplates:
            member = !t.libraryID && !t.folder;
            break;
        case SidebarSectionKey::Kind::folder:
            // This compares an optional with a string: a template without a folder does not equal
            // even an empty name.
            member = t.folder == key.name;
            break;
        case SidebarSectionKey::Kind::builtIn:
            member = t.libraryID.has_value();
            break;
        }
        if (member)
            found.append(t.id);
    }
    return found;
}

QList<SidebarSection> SidebarSections::build(const QList<Template> &templates)
{
    // One template in no folder, one in "News" and one built-in outside folders give three
    // sections of one row each; an empty list gives the two fixed sections with no rows.
    QList<SidebarSection> sections;
    sections.append({SidebarSectionKey::myTemplates(), ids(templates, SidebarSectionKey::myTemplates())});
    for (const QString &name : folderNames(templates))
        sections.append({SidebarSectionKey::folder(name), ids(templates, SidebarSectionKey::folder(name))});
    sections.append({SidebarSectionKey::builtIn(), ids(templates, SidebarSectionKey::builtIn())});
    return sections;
}

QString SidebarSections::title(const SidebarSectionKey &key)
{
    switch (key.kind) {
    case SidebarSectionKey::Kind::myTemplates:
        return QStringLiteral("My Templates");
    case SidebarSectionKey::Kind::folder:
        return key.name;
    case SidebarSectionKey::Kind::builtIn:
        return QStringLiteral("Built-in");
    }
    // Reached only for a value outside the enum, since each kind returns above.
    return {};
}

QString SidebarSections::headerHelp(const SidebarSectionKey &key)
{
    switch (key.kind) {
    case SidebarSectionKey::Kind::myTemplates:
        return QStringLiteral("Your own templates. Use + for a blank one, or Save As\u2026 from any template.");
    case SidebarSectionKey::Kind::folder:
        return folderHeaderHelp();
    case SidebarSectionKey::Kind::builtIn:
        return QStringLiteral("Ready-made templates. Edit them freely, then use Save As\u2026 to keep your version "
                              "\u2013 the originals can't be overwritten.");
    }
    return {};
}

QString SidebarSections::folderHeaderHelp()
{
    return QStringLiteral("Right-click for folder options, such as combining these templates into one");
}

QString SidebarSections::emptyMyTemplatesText()
{
    return QStringLiteral("None yet");
}

QString SidebarSections::emptyMyTemplatesHelp()
{
    return QStringLiteral("Use + or Save As\u2026 to make your own templates");
}

QString SidebarSections::rowHelp(const Template &tpl, const QString &shortcut)
{
    QString help;
    // The order decides for a built-in template inside a folder: it gets the built-in text, which
    // leaves out its name.
    if (tpl.libraryID)
        help = QStringLiteral("Built-in template \u2013 use Save As\u2026 to keep changes");
    else if (tpl.folder)
        help = tpl.name
            + QStringLiteral(" \u2013 click to preview, double-click to edit, or drag onto the canvas to add its "
                             "layers");
    else
        help = tpl.name + QStringLiteral(" \u2013 drag onto the canvas to add its layers to the open template");
    // The row may be too narrow for its shortcut; its help names it.
    if (!shortcut.isEmpty())
        help += QStringLiteral(" (") + shortcut + u')';
    return help;
}

} // namespace quorvel
