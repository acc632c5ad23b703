#pragma once

#include <QString>

#include <functional>

namespace quorvel {

// What the panel asks of the application around it. The host that shows
// the panel (the tray popup, the window without a tray) fills it in.
struct PanelEnvironment {
    // Opens the window with that identifier ("editor", "settings") and brings
    // it to the front. Unset: nothing opens.
    std::function<void(const QString &windowID)> openWindowAndActivate;
    // Ends the application. Unset: QCoreApplication::quit.
    std::function<void()> quit;
};

} // namespace quorvel
