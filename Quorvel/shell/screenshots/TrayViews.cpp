// The tray panel's popup and its window (where there is no tray), and the
// start-up's window about templates that could not be read, registered with
// quorvel-screenshot.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/menubar/MenuContentView.h"
#include "Quorvel/shell/PanelHost.h"
#include "Quorvel/shell/UnreadableTemplatesAlert.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QMessageBox>

namespace quorvel {

namespace {
// Needs just the AppModel from the fixture and returns null without it. The panel gets a default
// PanelEnvironment, and the mode alone decides between popup and window, so both pictures show the
// same content.
std::unique_ptr<QWidget> trayView(ScreenshotContext &context, PanelHost::Mode mode)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    return PanelHost::makeWindow(mode, std::make_unique<MenuContentView>(*model, PanelEnvironment{}));
}

// Hands the message box on as a plain QWidget. The conversion moves ownership and needs the
// complete QMessageBox type, hence its include.
std::unique_ptr<QWidget> unreadableView(const UnreadableTemplates &unreadable)
{
    return UnreadableTemplatesAlert::make(unreadable);
}

// A fixed path keeps the alert's text the same in each capture. The lambdas below read it when
// they run, without capturing it.
const QString sampleBackup = QStringLiteral("/home/sam/.local/share/Quorvel/templates-unreadable-1766052000.json");

// The two alerts name no fixture because their functions ignore the context; the two panel views
// need one that supplies the model.
const ScreenshotRegistration views({
    ScreenshotView{QStringLiteral("tray.unreadable-templates"),
                   QStringLiteral("At start-up: three saved templates could not be read"), 0, QString(),
                   [](ScreenshotContext &) {
                       // A count above zero is the case where some templates were lost and the
                       // rest were read.
                       return unreadableView(UnreadableTemplates{3, sampleBackup});
                   }},
    ScreenshotView{QStringLiteral("tray.unreadable-list"),
                   QStringLiteral("At start-up: the saved template list could not be read at all"), 0, QString(),
                   [](ScreenshotContext &) {
                       // A count of zero together with a backup path is the case where the whole
                       // list was unreadable.
                       return unreadableView(UnreadableTemplates{0, sampleBackup});
                   }},
    ScreenshotView{QStringLiteral("tray.popup"), QStringLiteral("The panel as the tray icon's popup"), 0,
                   QStringLiteral("panel.ready"),
                   [](ScreenshotContext &context) { return trayView(context, PanelHost::Mode::popup); }},
    ScreenshotView{QStringLiteral("tray.window"), QStringLiteral("The panel as a window, where there is no tray"), 0,
                   QStringLiteral("panel.ready"),
                   [](ScreenshotContext &context) { return trayView(context, PanelHost::Mode::window); }},
});
} // namespace

} // namespace quorvel
