// The tray panel in its states, registered with quorvel-screenshot: one view
// over fixtures that build the application model on the test fakes.

#include "Quorvel/menubar/MenuContentView.h"
#include "Quorvel/menubar/PanelMetrics.h"
#include "Quorvel/menubar/screenshots/PanelScene.h"
#include "tools/screenshot/ScreenshotRegistry.h"

namespace quorvel {

namespace {

using Kind = ExtensionStatus::Kind;
using Link = PanelScene::Link;
using Templates = PanelScene::Templates;

// Wraps a set of options into a fixture that builds its scene only when it is run. The options are
// captured by value, since the argument is gone by then.
ScreenshotFixture fixture(const QString &name, const QString &description, PanelScene::Options options)
{
    return ScreenshotFixture{name, description, [options](ScreenshotContext &context) {
                                 auto scene = std::make_shared<PanelScene>(options);
                                 // The scene is shared under its own type, and the model is then
                                 // shared through a pointer that counts references to the scene.
                                 // The scene's unique_ptr remains the one that deletes the model;
                                 // a shared pointer of its own would delete it a second time.
                                 context.services.put<PanelScene>(scene);
                                 // The model shares the scene's lifetime.
                                 context.services.put<AppModel>(std::shared_ptr<AppModel>(scene, scene->model.get()));
                                 return QString();
                             }};
}

// For the states in which the extension is not in use. PanelScene ignores the link for those
// kinds, so offline matters only if this were called with the installed kind.
PanelScene::Options extension(Kind kind)
{
    PanelScene::Options options;
    options.extension = kind;
    options.link = Link::offline;
    options.showLiveTemplate = false;
    // Every kind except installing gets a preview picture.
    options.previewPicture = kind != Kind::installing;
    return options;
}

// Finds the model by its type, so a fixture must have filled the context first; without one there
// is no widget. The view receives a reference and no ownership, and the context's pointers keep
// the model alive.
std::unique_ptr<QWidget> makePanel(ScreenshotContext &context)
{
    AppModel *model = context.services.get<AppModel>();
    if (!model)
        return nullptr;
    return std::make_unique<MenuContentView>(*model, PanelEnvironment{});
}

// Connected with no clients and no live template. The extension stays installed and the preview
// stays on, as the defaults have it, and several functions below start from this state.
PanelScene::Options ready()
{
    PanelScene::Options options;
    options.link = Link::ready;
    options.showLiveTemplate = false;
    return options;
}

// The reach takes effect because ready() leaves the extension installed; PanelScene passes it to
// the sink only in that case. Plain ready() leaves it unset, so the fake sink keeps its own bridge
// state.
PanelScene::Options reaching(testing::Reach reach)
{
    PanelScene::Options options = ready();
    options.reach = reach;
    return options;
}

// The extension is installed here, so the scene does set up the sink, and connecting to it fails.
PanelScene::Options offline()
{
    PanelScene::Options options;
    options.link = Link::offline;
    options.showLiveTemplate = false;
    options.previewPicture = false;
    return options;
}

// With no templates there is nothing to composite, so the preview is the bare camera pattern.
PanelScene::Options empty()
{
    PanelScene::Options options = ready();
    options.templates = Templates::none;
    return options;
}

// Keeps the default live link and live template, so the first of the twelve is shown as live with
// two clients.
PanelScene::Options many()
{
    PanelScene::Options options;
    options.templates = Templates::many;
    options.mirror = true;
    return options;
}

// Combines two camera problems in one picture, while the virtual camera itself stays connected.
PanelScene::Options noAccess()
{
    PanelScene::Options options = ready();
    options.accessDenied = true;
    options.cameraUnplugged = true;
    options.previewPicture = false;
    return options;
}

// This object is constructed during static initialisation, and only the option sets are computed
// then. The scenes must stay inside the fixtures' lambdas: they use string and hotkey constants
// from another source file, which may not be initialised yet at that point. A new state needs one
// more entry here, with its options taken from one of the functions above or from the defaults.
const ScreenshotRegistration registration(
    {ScreenshotView{QStringLiteral("panel"),
                    QStringLiteral("the tray panel (fixtures panel.*: live, ready, which programs see the camera, "
                                   "offline, each set-up state, 0 / 3 / 12 templates)"),
                    PanelMetrics::width, QStringLiteral("panel.live"), makePanel}},
    {fixture(QStringLiteral("panel.live"), QStringLiteral("two call apps watching, three templates, one live"), {}),
     fixture(QStringLiteral("panel.ready"), QStringLiteral("virtual camera connected, nothing live"), ready()),
     fixture(QStringLiteral("panel.pipewire"), QStringLiteral("ready, seen through PipeWire only"),
             reaching(testing::Reach::pipeWireOnly)),
     fixture(QStringLiteral("panel.loopback"), QStringLiteral("ready, seen through /dev/video3 only"),
             reaching(testing::Reach::loopbackOnly)),
     fixture(QStringLiteral("panel.both"), QStringLiteral("ready, seen through PipeWire and /dev/video3"),
             reaching(testing::Reach::both)),
     fixture(QStringLiteral("panel.unseen"), QStringLiteral("connected, but no call app can see the camera"),
             reaching(testing::Reach::neither)),
     fixture(QStringLiteral("panel.offline"), QStringLiteral("virtual camera not connected, no picture yet"),
             offline()),
     fixture(QStringLiteral("panel.empty"), QStringLiteral("no templates"), empty()),
     fixture(QStringLiteral("panel.many"), QStringLiteral("twelve templates in folders, scrolling, mirrored"), many()),
     fixture(QStringLiteral("panel.no-access"), QStringLiteral("camera access denied, chosen camera unplugged"),
             noAccess()),
     fixture(QStringLiteral("panel.not-installed"), QStringLiteral("camera extension not installed"),
             extension(Kind::notInstalled)),
     fixture(QStringLiteral("panel.installing"), QStringLiteral("camera extension installing"),
             extension(Kind::installing)),
     fixture(QStringLiteral("panel.needs-approval"), QStringLiteral("camera extension waiting for approval"),
             extension(Kind::needsApproval)),
     fixture(QStringLiteral("panel.reboot-required"), QStringLiteral("camera extension needs a new session"),
             extension(Kind::rebootRequired)),
     fixture(QStringLiteral("panel.wrong-location"), QStringLiteral("run from outside an installed location"),
             extension(Kind::wrongLocation)),
     fixture(QStringLiteral("panel.failed"), QStringLiteral("camera extension failed to install"),
             extension(Kind::failed))});

} // namespace

} // namespace quorvel
