// The tray panel's popup and its window (where there is no tray), with the
// panel's stand-in, registered with quorvel-screenshot.

#include "Quorvel/app/ui/PanelHost.h"
#include "Quorvel/app/ui/PanelPlaceholder.h"
#include "tools/screenshot/ScreenshotRegistry.h"

namespace quorvel {

namespace {
std::unique_ptr<QWidget> trayView(PanelHost::Mode mode)
{
    auto panel = std::make_unique<PanelPlaceholder>();
    panel->setStatus(QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in your call app"));
    return PanelHost::makeWindow(mode, std::move(panel));
}

const ScreenshotRegistration views({
    ScreenshotView{QStringLiteral("tray.popup"),
                   QStringLiteral("The panel as the tray icon's popup"),
                   0,
                   {},
                   [](ScreenshotContext &) { return trayView(PanelHost::Mode::popup); }},
    ScreenshotView{QStringLiteral("tray.window"),
                   QStringLiteral("The panel as a window, where there is no tray"),
                   0,
                   {},
                   [](ScreenshotContext &) { return trayView(PanelHost::Mode::window); }},
});
} // namespace

} // namespace quorvel
