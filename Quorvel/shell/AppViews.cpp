#include "Quorvel/shell/AppViews.h"

#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/ViewDemand.h"
#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/sidebar/EditorSidebarWiring.h"
#include "Quorvel/inspector/InspectorView.h"
#include "Quorvel/menubar/MenuContentView.h"
#include "Quorvel/menubar/settings/SettingsView.h"
#include "Quorvel/shell/WindowRouter.h"

#include <QCoreApplication>
#include <QPointer>

namespace quorvel {

std::unique_ptr<QWidget> AppViews::panel(AppModel &model, WindowRouter &windows)
{
    // The panel keeps its own preview demand, paired with its showing.
    auto panel = std::make_shared<QPointer<QWidget>>();
    PanelEnvironment environment;
    environment.openWindowAndActivate = [&windows, panel](const QString &id) {
        // A popup would stay open over the window it just opened.
        QWidget *host = *panel ? (*panel)->window() : nullptr;
        if (host && host->windowFlags().testFlag(Qt::Popup))
            host->hide();
        windows.open(id);
    };
    environment.quit = [] { QCoreApplication::quit(); };
    auto view = std::make_unique<MenuContentView>(model, std::move(environment));
    *panel = view.get();
    return view;
}

std::unique_ptr<QWidget> AppViews::editor(AppModel &model, ISettings &settings, const Clock &clock)
{
    auto window = std::make_unique<EditorWindow>(model, settings, clock);
    window->setInspectorFactory(InspectorView::editorFactory(model, window->selection()));
    EditorSidebarWiring::install(*window, model, clock);
    return window;
}

std::unique_ptr<QWidget> AppViews::settings(AppModel &model)
{
    // The settings view keeps its own window count, preview demand and
    // properties request, paired with its showing.
    return std::make_unique<SettingsView>(model);
}

} // namespace quorvel
