// The tray panel's popup and its window (where there is no tray), the editor
// window as the application puts it together, and the start-up's window about
// templates that could not be read, registered with quorvel-screenshot.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/services/ISettings.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/TemplateEditor.h"
#include "Quorvel/menubar/MenuContentView.h"
#include "Quorvel/shell/AppViews.h"
#include "Quorvel/shell/PanelHost.h"
#include "Quorvel/shell/UnreadableTemplatesAlert.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QMessageBox>

namespace quorvel {

namespace {
std::unique_ptr<QWidget> trayView(ScreenshotContext &context, PanelHost::Mode mode)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    return PanelHost::makeWindow(mode, std::make_unique<MenuContentView>(*model, PanelEnvironment{}));
}

// Template list, canvas and inspector together, a user template open with
// its first layer selected.
std::unique_ptr<QWidget> editorView(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    ISettings *settings = context.services.get<ISettings>();
    if (!model || !settings)
        return nullptr;
    // The fixed media clock: the ticker stands where it stood last time.
    std::unique_ptr<QWidget> root = AppViews::editor(*model, *settings, *context.clock);
    auto *window = qobject_cast<EditorWindow *>(root.get());
    if (!window)
        return nullptr;
    const int width = context.width > 0 ? context.width : EditorWindow::defaultWindowSize.width();
    window->setFixedSize(width,
                         width * EditorWindow::defaultWindowSize.height() / EditorWindow::defaultWindowSize.width());
    for (const Template &tpl : model->templates()) {
        if (tpl.libraryID)
            continue;
        window->selection().openTemplate(tpl.id);
        if (TemplateEditor *editor = window->templateEditor()) {
            const QDateTime wall = context.wallClock;
            editor->canvas()->previewRenderer().setDateSource([wall] { return wall; });
        }
        if (!tpl.layers.isEmpty())
            window->selection().setSelectedLayerID(tpl.layers.first().id);
        break;
    }
    return root;
}

std::unique_ptr<QWidget> unreadableView(const UnreadableTemplates &unreadable)
{
    return UnreadableTemplatesAlert::make(unreadable);
}

const QString sampleBackup = QStringLiteral("/home/sam/.local/share/Quorvel/templates-unreadable-1766052000.json");

const ScreenshotRegistration views({
    ScreenshotView{QStringLiteral("tray.unreadable-templates"),
                   QStringLiteral("At start-up: three saved templates could not be read"), 0, QString(),
                   [](ScreenshotContext &) {
                       return unreadableView(UnreadableTemplates{3, sampleBackup});
                   }},
    ScreenshotView{QStringLiteral("tray.unreadable-list"),
                   QStringLiteral("At start-up: the saved template list could not be read at all"), 0, QString(),
                   [](ScreenshotContext &) {
                       return unreadableView(UnreadableTemplates{0, sampleBackup});
                   }},
    ScreenshotView{QStringLiteral("tray.editor"),
                   QStringLiteral("The editor window as the application opens it: template list, canvas and inspector"),
                   1360, QStringLiteral("app-model"), editorView},
    ScreenshotView{QStringLiteral("tray.popup"), QStringLiteral("The panel as the tray icon's popup"), 0,
                   QStringLiteral("panel.ready"),
                   [](ScreenshotContext &context) { return trayView(context, PanelHost::Mode::popup); }},
    ScreenshotView{QStringLiteral("tray.window"), QStringLiteral("The panel as a window, where there is no tray"), 0,
                   QStringLiteral("panel.ready"),
                   [](ScreenshotContext &context) { return trayView(context, PanelHost::Mode::window); }},
});
} // namespace

} // namespace quorvel
