// The template editor's toolbar, registered with quorvel-screenshot: its
// three forms (titles, symbols, wrapped) and its menus opened beside each
// other. It runs on the "app-model" fixture.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/editor/EditorSettings.h"
#include "Quorvel/editor/EditorToolbar.h"
#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/TemplateEditor.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>

namespace quorvel {

namespace {

using Item = ToolbarItems::Item;

// A menu drawn in place, as it looks while open.
QMenu *openMenu(const QList<QAction *> &actions, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setWindowFlags(Qt::Widget);
    menu->addActions(actions);
    return menu;
}

std::unique_ptr<QWidget> toolbarSheet(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    ISettings *settings = context.services.get<ISettings>();
    if (!model || !settings || model->templates().isEmpty())
        return nullptr;

    auto root = std::make_unique<MaterialSurface>();
    // The editor the toolbars work on stays hidden inside the sheet.
    auto *window = new EditorWindow(*model, *settings, *context.clock);
    window->setParent(root.get());
    window->hide();
    window->selection().openTemplate(model->templates().first().id);
    TemplateEditor *editor = window->templateEditor();
    if (!editor)
        return nullptr;
    EditorSettings &editorSettings = window->editorSettings();
    editorSettings.setShowGrid(true);
    editorSettings.setSnapToGrid(true);
    // One edit, so Undo shows enabled.
    Template edited = editor->templateBinding().value();
    edited.name += QStringLiteral(" (edited)");
    editor->templateBinding().setValue(edited);

    auto *column = new QVBoxLayout(root.get());
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto addToolbar = [&](int width) {
        auto *toolbar = new EditorToolbar(*editor, editor->commands(), editorSettings, *model, root.get());
        toolbar->setFixedWidth(width);
        // In a row of its own, so its height follows its width when it wraps.
        auto *row = new QHBoxLayout;
        row->addWidget(toolbar);
        row->addStretch(1);
        column->addLayout(row);
        return toolbar;
    };
    // Wide enough for titles, for symbols only, and too narrow for one row.
    EditorToolbar *titled = addToolbar(0);
    const int titledWidth = titled->forms()->form(0)->sizeHint().width();
    const int symbolWidth = titled->forms()->form(1)->sizeHint().width();
    titled->setFixedWidth(titledWidth);
    addToolbar(symbolWidth + 40);
    addToolbar(symbolWidth * 3 / 5);

    auto *menus = new QHBoxLayout;
    menus->setSpacing(16);
    QMenu *grid = titled->menu(Item::grid);
    QList<QAction *> sizes;
    for (QAction *action : grid->actions()) {
        if (action->menu())
            sizes = action->menu()->actions();
    }
    for (const QList<QAction *> &actions :
         {titled->menu(Item::shape)->actions(), titled->menu(Item::timeAndDate)->actions(), grid->actions(), sizes})
        menus->addWidget(openMenu(actions, root.get()), 0, Qt::AlignTop);
    menus->addStretch(1);
    column->addLayout(menus);
    column->addStretch(1);
    return root;
}

const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("toolbar"),
                   QStringLiteral("the editor toolbar with titles, with symbols only and wrapped, and its menus open: "
                                  "Shape, Time & Date, Grid and Grid Size"),
                   0, QStringLiteral("app-model"), toolbarSheet},
});

} // namespace

} // namespace quorvel
