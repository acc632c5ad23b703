/*
 * Turns menu entries into live QMenu actions, recursing into submenus, and can pop the result up
 * at a point. Choosing an action queues a call that hands a copy of its entry to the sidebar model
 * once control is back in the event loop.
 */
#include "Quorvel/editor/sidebar/SidebarMenuBuilder.h"

#include "Quorvel/controls/PlainText.h"
#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"

#include <QMenu>
#include <QPointer>

namespace quorvel {

void SidebarMenuBuilder::fill(QMenu &menu, const SidebarMenu &entries, TemplateSidebarModel &sidebar)
{
    menu.clear();
    menu.setToolTipsVisible(true);
    for (const SidebarMenuItem &item : entries) {
        switch (item.kind) {
        case SidebarMenuItem::Kind::separator:
            menu.addSeparator();
            break;
        case SidebarMenuItem::Kind::submenu: {
            QMenu *sub = menu.addMenu(PlainText::mnemonicSafe(item.title));
            fill(*sub, item.children, sidebar);
            break;
        }
        case SidebarMenuItem::Kind::action: {
            QAction *action = menu.addAction(PlainText::mnemonicSafe(item.title));
            action->setEnabled(item.enabled);
            if (!item.help.isEmpty())
                action->setToolTip(item.help);
            // Menus draw no destructive style here; the entry is marked for
            // accessibility and tests.
            action->setProperty("destructive", item.destructive);
            // The sidebar may be gone by the time the queued call runs, hence the guarded pointer;
            // the item is captured by value because the entries belong to the caller.
            QPointer<TemplateSidebarModel> target(&sidebar);
            // Run after the menu has closed: the action may open a modal panel.
            QObject::connect(action, &QAction::triggered, &sidebar, [target, item] {
                QMetaObject::invokeMethod(
                    target,
                    [target, item] {
                        if (target)
                            target->perform(item);
                    },
                    Qt::QueuedConnection);
            });
            break;
        }
        }
    }
}

void SidebarMenuBuilder::exec(const SidebarMenu &entries, TemplateSidebarModel &sidebar, const QPoint &globalPosition,
                              QWidget *parent)
{
    if (entries.isEmpty())
        return;
    // The menu and its actions die on return; a choice still queued then survives, as it depends
    // on the sidebar and its own copy of the item.
    QMenu menu(parent);
    fill(menu, entries, sidebar);
    menu.exec(globalPosition);
}

} // namespace quorvel
