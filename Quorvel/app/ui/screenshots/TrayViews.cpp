// The tray panel's popup and its window (where there is no tray), registered
// with quorvel-screenshot over the panel's fixtures.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/ui/PanelHost.h"
#include "Quorvel/menubar/MenuContentView.h"
#include "tools/screenshot/ScreenshotRegistry.h"

namespace quorvel {

namespace {
// Builds the panel's content over the context's model and wraps it in the host window for the
// given mode. Both registered views come through here, so they differ in the mode alone.
std::unique_ptr<QWidget> trayView(ScreenshotContext &context, PanelHost::Mode mode)
{
    AppModel *model = context.services.get<AppModel>();
    // Without a model in the context there is nothing to show, and the null result tells the
    // caller so.
    if (!model)
        return nullptr;
    return PanelHost::makeWindow(mode, std::make_unique<MenuContentView>(*model, PanelEnvironment{}));
}

// A namespace-scope object, so its constructor runs during static initialization. The lambdas run
// later, when a view is asked for, and take the model from the context they are given then.
const ScreenshotRegistration views({
    ScreenshotView{QStringLiteral("tray.popup"),
                   QStringLiteral("The panel as the tray icon's popup"),
                   0,
                   QStringLiteral("panel.ready"),
                   [](ScreenshotContext &context) { return trayView(context, PanelHost::Mode::popup); }},
    ScreenshotView{QStringLiteral("tray.window"),
                   QStringLiteral("The panel as a window, where there is no tray"),
                   0,
                   QStringLiteral("panel.ready"),
                   [](ScreenshotContext &context) { return trayView(context, PanelHost::Mode::window); }},
});
} // namespace

} // namespace quorvel
