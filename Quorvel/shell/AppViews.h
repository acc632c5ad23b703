#pragma once

#include "platform/Clock.h"

#include <QWidget>

#include <memory>

namespace quorvel {

class AppModel;
class ISettings;
class WindowRouter;

// The root views of the application's three places, each made with the one
// model: each function makes its view and nothing else. A root view keeps
// its own preview demand and window count (ViewDemand); hosts and windows do
// not.
class AppViews {
public:
    // The menu-bar panel (tray popup, or the window where there is no tray).
    static std::unique_ptr<QWidget> panel(AppModel &model, WindowRouter &windows);
    // The "editor" window's root view; the editor keeps its grid and
    // inspector settings in `settings`, and its media time follows `clock`.
    static std::unique_ptr<QWidget> editor(AppModel &model, ISettings &settings,
                                           const Clock &clock = MonotonicClock::instance());
    // The "settings" window's root view.
    static std::unique_ptr<QWidget> settings(AppModel &model);
};

} // namespace quorvel
