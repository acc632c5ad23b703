/*
 * Builds the root widgets of the panel, the editor and the settings window. Each is a placeholder
 * widget paired with a ViewDemand that ties it to the application model under its own kind. The
 * panel is also wired up: model changes refresh its status line, and its buttons open windows
 * through the router or quit the application.
 */
#include "Quorvel/app/ui/AppViews.h"

#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/ui/PanelPlaceholder.h"
#include "Quorvel/app/ui/ViewDemand.h"
#include "Quorvel/app/ui/WindowPlaceholder.h"
#include "Quorvel/app/ui/WindowRouter.h"

#include <QCoreApplication>

namespace quorvel {

namespace {
// The settings window's size once it is built.
constexpr QSize settingsSize{560, 720};
} // namespace

std::unique_ptr<QWidget> AppViews::panel(AppModel &model, WindowRouter &windows)
{
    auto view = std::make_unique<PanelPlaceholder>();
    // A plain pointer for the connections below. It stays valid after the return, when ownership
    // passes to the caller.
    PanelPlaceholder *panel = view.get();
    new ViewDemand(panel, model, ViewDemand::Kind::panel);
    // Set once by hand, as the connection below covers later changes only.
    panel->setStatus(model.statusText());
    // The panel is the context object, so the connection ends when the panel is destroyed and the
    // lambda cannot touch a dead widget.
    QObject::connect(&model, &AppModel::changed, panel, [panel, &model] { panel->setStatus(model.statusText()); });
    QObject::connect(panel, &PanelPlaceholder::editTemplatesRequested, &windows,
                     [&windows] { windows.open(WindowRouter::editor); });
    QObject::connect(panel, &PanelPlaceholder::settingsRequested, &windows,
                     [&windows] { windows.open(WindowRouter::settings); });
    QObject::connect(panel, &PanelPlaceholder::quitRequested, qApp, &QCoreApplication::quit);
    return view;
}

std::unique_ptr<QWidget> AppViews::editor(AppModel &model)
{
    auto view = std::make_unique<WindowPlaceholder>(WindowRouter::titleFor(WindowRouter::editor),
                                                    WindowRouter::editorDefaultSize);
    new ViewDemand(view.get(), model, ViewDemand::Kind::editor);
    return view;
}

std::unique_ptr<QWidget> AppViews::settings(AppModel &model)
{
    auto view = std::make_unique<WindowPlaceholder>(WindowRouter::titleFor(WindowRouter::settings), settingsSize);
    new ViewDemand(view.get(), model, ViewDemand::Kind::settings);
    return view;
}

} // namespace quorvel
