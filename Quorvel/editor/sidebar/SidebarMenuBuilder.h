#pragma once

#include "Quorvel/editor/sidebar/SidebarMenu.h"

class QMenu;
class QPoint;
class QWidget;

namespace quorvel {

class TemplateSidebarModel;

// Makes QMenus of the template list's menu entries. Titles from user data
// (template, folder and library names) show their "&" as written; a chosen
// entry runs through the sidebar model.
class SidebarMenuBuilder {
public:
    // Adds the entries to a menu (cleared first).
    static void fill(QMenu &menu, const SidebarMenu &entries, TemplateSidebarModel &sidebar);
    // A popup menu of the entries at a global position; returns once closed.
    static void exec(const SidebarMenu &entries, TemplateSidebarModel &sidebar, const QPoint &globalPosition,
                     QWidget *parent);
};

} // namespace quorvel
