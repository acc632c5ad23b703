// The settings window in its states, registered with quorvel-screenshot: the
// window as it opens, and its whole form unscrolled, over fixtures that build
// the application model on the test fakes.

#include "Quorvel/menubar/settings/SettingsMetrics.h"
#include "Quorvel/menubar/settings/SettingsView.h"
#include "Quorvel/menubar/settings/screenshots/SettingsScene.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace quorvel {

namespace {

using Kind = ExtensionStatus::Kind;

// Wraps the options in a function that builds the scene only when it is called, so making the list
// of fixtures creates no model by itself. Each call makes a new scene, so what one run does to its
// model does not carry over to the next.
ScreenshotFixture fixture(const QString &name, const QString &description, SettingsScene::Options options)
{
    // The options are captured by value because the function outlives this call: a reference to
    // the parameter would dangle by the time the fixture is built.
    return ScreenshotFixture{name, description, [options](ScreenshotContext &context) {
                                 // One shared scene stands behind both services put below. It owns
                                 // the fakes and the model, so either entry keeps the whole set
                                 // alive.
                                 auto scene = std::make_shared<SettingsScene>(options);
                                 context.services.put<SettingsScene>(scene);
                                 // The model shares the scene's lifetime.
                                 context.services.put<AppModel>(std::shared_ptr<AppModel>(scene, scene->model.get()));
                                 return QString();
                             }};
}

// Varies the extension's state alone. With Kind::needsApproval, for instance, the system report
// has still arrived, the program runs inside the prefix, no shortcut has failed and the desktop is
// x11.
SettingsScene::Options extension(Kind kind)
{
    SettingsScene::Options options;
    options.extension = kind;
    return options;
}

// The extension stays installed, as the defaults have it, so the failed shortcuts are the one
// difference from settings.installed.
SettingsScene::Options failedHotkeys()
{
    SettingsScene::Options options;
    options.failedHotkeys = true;
    return options;
}

// Passing x11 would give the default scene again; the fixtures below use the four other desktops.
SettingsScene::Options shortcutDesktop(SettingsScene::ShortcutDesktop desktop)
{
    SettingsScene::Options options;
    options.shortcutDesktop = desktop;
    return options;
}

// Not the same state as Kind::wrongLocation: here the extension is still installed and only the
// program's own place differs.
SettingsScene::Options outsidePrefix()
{
    SettingsScene::Options options;
    options.outsidePrefix = true;
    return options;
}

// Fills an optional that is otherwise empty. Empty means the extension does not say, which is a
// different state from Reach::neither, where it has answered.
SettingsScene::Options reaching(testing::Reach reach)
{
    SettingsScene::Options options;
    options.reach = reach;
    return options;
}

// Keeps the extension installed and holds back the first properties answer. Kind::unknown is the
// reverse: the report is there but the extension's state is not known.
SettingsScene::Options unreported()
{
    SettingsScene::Options options;
    options.systemReport = false;
    return options;
}

// Needs a fixture to have put an AppModel into the context and returns null without one. The
// context keeps its share of the model; the view is handed a reference and no ownership.
std::unique_ptr<QWidget> makeWindow(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    return std::make_unique<SettingsView>(*model);
}

// The form at its full height, so every section can be looked at.
std::unique_ptr<QWidget> makePage(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    auto page = std::make_unique<MaterialSurface>();
    // The page is the view's parent, so it deletes the view with itself; the raw pointer needs no
    // delete.
    auto *view = new SettingsView(*model, page.get());
    // A child is shown along with its parent unless it was hidden explicitly. The view is in no
    // layout, so without this it would be drawn on top of the form.
    view->hide();
    auto *column = new QVBoxLayout(page.get());
    // A new layout takes its margins from the style, which would inset the form from the page's
    // edges.
    column->setContentsMargins(0, 0, 0, 0);
    // takeWidget() releases the form from the scroll area, which would otherwise clip it to the
    // viewport, and addWidget() makes it a child of the page. From then on the page owns it.
    column->addWidget(view->scrollArea()->takeWidget());
    return page;
}

// Must stay above the registration: objects in one source file are initialised from top to bottom,
// and both view descriptions read this text while the registration is being constructed.
const QString states
    = QStringLiteral("fixtures settings.*: each camera-extension state, which programs see the camera, "
                     "failed shortcuts, shortcuts through the desktop portal, without it, on Plasma 5, after it "
                     "stopped, run from outside an installed location");

// Constructed during static initialisation, so nothing has to call it. Both views name
// settings.installed as their fixture, and that string has to match a name in the list below; its
// empty braces stand for the default options.
const ScreenshotRegistration registration(
    {ScreenshotView{QStringLiteral("settings"), QStringLiteral("the settings window as it opens (") + states + u')',
                    SettingsMetrics::windowSize.width(), QStringLiteral("settings.installed"), makeWindow},
     ScreenshotView{QStringLiteral("settings.page"),
                    QStringLiteral("the settings window's whole form, unscrolled (") + states + u')',
                    SettingsMetrics::windowSize.width(), QStringLiteral("settings.installed"), makePage}},
    {fixture(QStringLiteral("settings.unknown"), QStringLiteral("before the start-up looked at the extension"),
             extension(Kind::unknown)),
     fixture(QStringLiteral("settings.not-installed"), QStringLiteral("camera extension not installed"),
             extension(Kind::notInstalled)),
     fixture(QStringLiteral("settings.installing"), QStringLiteral("camera extension installing"),
             extension(Kind::installing)),
     fixture(QStringLiteral("settings.needs-approval"), QStringLiteral("camera extension waiting for approval"),
             extension(Kind::needsApproval)),
     fixture(QStringLiteral("settings.installed"), QStringLiteral("camera extension ready, reported by the system"),
             {}),
     fixture(QStringLiteral("settings.pipewire"), QStringLiteral("camera ready, seen through PipeWire only"),
             reaching(testing::Reach::pipeWireOnly)),
     fixture(QStringLiteral("settings.loopback"), QStringLiteral("camera ready, seen through /dev/video3 only"),
             reaching(testing::Reach::loopbackOnly)),
     fixture(QStringLiteral("settings.both"), QStringLiteral("camera ready, seen through PipeWire and /dev/video3"),
             reaching(testing::Reach::both)),
     fixture(QStringLiteral("settings.unseen"), QStringLiteral("camera running, but no call app can see it"),
             reaching(testing::Reach::neither)),
     fixture(QStringLiteral("settings.installed-unreported"),
             QStringLiteral("camera extension ready, no report from the system yet"), unreported()),
     fixture(QStringLiteral("settings.reboot-required"), QStringLiteral("camera extension needs a new session"),
             extension(Kind::rebootRequired)),
     fixture(QStringLiteral("settings.wrong-location"), QStringLiteral("run from outside an installed location"),
             extension(Kind::wrongLocation)),
     fixture(QStringLiteral("settings.failed"), QStringLiteral("camera extension failed to install"),
             extension(Kind::failed)),
     fixture(QStringLiteral("settings.outside-prefix"),
             QStringLiteral("camera extension ready, program outside an installed location"), outsidePrefix()),
     fixture(QStringLiteral("settings.failed-hotkeys"), QStringLiteral("two shortcuts held by another program"),
             failedHotkeys()),
     fixture(QStringLiteral("settings.portal-shortcuts"),
             QStringLiteral("shortcuts through the desktop portal: one on keys of the desktop's choosing, one "
                            "refused"),
             shortcutDesktop(SettingsScene::ShortcutDesktop::portal)),
     fixture(QStringLiteral("settings.no-portal"),
             QStringLiteral("a Wayland desktop without the global-shortcuts portal (GNOME)"),
             shortcutDesktop(SettingsScene::ShortcutDesktop::noPortal)),
     fixture(QStringLiteral("settings.plasma5"),
             QStringLiteral("a KDE Plasma 5 Wayland session, whose portal binds no shortcuts"),
             shortcutDesktop(SettingsScene::ShortcutDesktop::plasma5)),
     fixture(QStringLiteral("settings.portal-gone"),
             QStringLiteral("the desktop portal stopped after binding the shortcuts"),
             shortcutDesktop(SettingsScene::ShortcutDesktop::portalGone))});

} // namespace

} // namespace quorvel
