/*
 * Turns the flat list of saved templates into titled groups of tiles, and chooses the body layout
 * from the template count. The functions hold no state and return new values.
 */
#include "Quorvel/menubar/TemplateGroups.h"

#include "Quorvel/menubar/PanelMetrics.h"

#include <algorithm>

namespace quorvel {

namespace {

TemplateTile tileOf(const Template &tpl, const ShortcutNames &names)
{
    TemplateTile tile{tpl.id, tpl.name, std::nullopt};
    // names is called just for templates that have a hotkey; an empty std::function would throw
    // here.
    if (tpl.hotkey)
        tile.shortcut = names(*tpl.hotkey);
    return tile;
}

} // namespace

QList<TemplateGroup> panelGroups(const QList<Template> &templates, const ShortcutNames &names)
{
    QList<TemplateGroup> groups;
    TemplateGroup unfiled;
    QList<TemplateGroup> folders;
    for (const Template &tpl : templates) {
        if (!tpl.folder) {
            unfiled.tiles.append(tileOf(tpl, names));
            continue;
        }
        // Searches the folder groups alone, so a folder titled "" cannot match the unfiled group.
        auto folder = std::find_if(folders.begin(), folders.end(),
                                   [&](const TemplateGroup &group) { return group.title == *tpl.folder; });
        if (folder == folders.end()) {
            folders.append(TemplateGroup{true, *tpl.folder, {}});
            // append() may move the list's storage and invalidate iterators, so the new group is
            // fetched again before use.
            folder = folders.end() - 1;
        }
        folder->tiles.append(tileOf(tpl, names));
    }
    if (!unfiled.tiles.isEmpty())
        groups.append(unfiled);
    groups.append(folders);
    return groups;
}

TemplateBodyMode templateBodyMode(qsizetype templateCount)
{
    if (templateCount <= 0)
        return TemplateBodyMode::empty;
    // With the limit at 9, eight templates still give the plain grid and nine give the scrolling
    // one.
    return templateCount < PanelMetrics::scrollingTemplateCount ? TemplateBodyMode::grid
                                                                : TemplateBodyMode::scrollingGrid;
}

qsizetype tileCount(const QList<TemplateGroup> &groups)
{
    qsizetype count = 0;
    for (const TemplateGroup &group : groups)
        count += group.tiles.size();
    return count;
}

} // namespace quorvel
