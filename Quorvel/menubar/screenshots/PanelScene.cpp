/*
 * Builds an application model in a chosen state without real devices or stored data. The
 * constructor writes the options into the fakes first, then creates and starts the model on them,
 * and last supplies what comes after the start: the extension's answer and the preview picture.
 * The templates and the picture come from static functions that need no scene. The model works on
 * the fakes held in the same object, so it has to go before they do.
 */
#include "Quorvel/menubar/screenshots/PanelScene.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/LibraryEntry.h"
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/pipeline/OverlayRenderer.h"
#include "Quorvel/store/AssetLibrary.h"
#include "platform/camera/SyntheticCamera.h"

#include <QPainter>

namespace quorvel {

namespace {

// The identifiers of the two cameras that the fake reports; the desk camera is the selected one
// unless the options say it is unplugged.
const QString deskCamera = QStringLiteral("usb-Desk_Camera-video-index0");
const QString roomCamera = QStringLiteral("usb-Room_Camera-video-index0");

// Shortcuts as the recorder stores them: key code, modifier mask and the
// portable symbols; the panel shows the names of the desktop's keys.
const Hotkey ctrlAlt1{18, 0x100 | 0x800, QStringLiteral("\u2325\u23181")};
const Hotkey ctrlAlt2{19, 0x100 | 0x800, QStringLiteral("\u2325\u23182")};
const Hotkey superAlt5{23, 0x1000 | 0x800, QStringLiteral("\u2303\u23255")};
const Hotkey ctrlShiftF12{111, 0x100 | 0x200, QStringLiteral("\u21E7\u2318F12")};
const Hotkey f9{101, 0, QStringLiteral("F9")};

// Without a folder or keys the template simply has none set; no layers are added here.
Template named(const QString &name, std::optional<QString> folder = std::nullopt,
               std::optional<Hotkey> keys = std::nullopt)
{
    Template tpl(name);
    tpl.folder = std::move(folder);
    tpl.hotkey = std::move(keys);
    return tpl;
}

// A lower third: a dark band with a name on it.
Template lowerThird()
{
    // This template comes first in both lists, and the scene makes the first one live, so its
    // layers are what the preview shows.
    Template tpl = named(QStringLiteral("Lower Third"), std::nullopt, ctrlAlt1);
    ShapeContent band;
    band.shape = ShapeType::roundedRectangle;
    band.cornerRadius = 18;
    band.fill = Fill::solid(RGBA{0.08, 0.07, 0.2, 0.85});
    tpl.layers << Layer(QStringLiteral("Band"), band, LayerFrame{96, 800, 900, 170});
    TextContent name;
    name.text = QStringLiteral("Ada Lovelace");
    name.style.fontFamily = QStringLiteral("DejaVu Sans");
    name.style.fontSize = 72;
    tpl.layers << Layer(QStringLiteral("Name"), name, LayerFrame{140, 820, 820, 90});
    TextContent role;
    role.text = QStringLiteral("Head of Engineering");
    role.style.fontFamily = QStringLiteral("DejaVu Sans");
    role.style.fontSize = 40;
    role.style.bold = false;
    role.style.fill = Fill::solid(RGBA{0.75, 0.78, 1, 1});
    tpl.layers << Layer(QStringLiteral("Role"), role, LayerFrame{140, 905, 820, 50});
    return tpl;
}

} // namespace

QList<Template> PanelScene::templates(Templates which)
{
    switch (which) {
    case Templates::none:
        return {};
    case Templates::three:
        return {lowerThird(), named(QStringLiteral("Be Right Back"), std::nullopt, ctrlAlt2),
                named(QStringLiteral("Sponsor Logo"), QStringLiteral("Stream"))};
    // Leaves the switch for the long list below it, which is also the return for every other path.
    case Templates::many:
        break;
    }
    const QString interviews = QStringLiteral("Interviews");
    const QString podcast = QStringLiteral("Podcast & Radio");
    // Twelve templates: four without a folder, three in the first folder and five in the second. A
    // very long name, markup in a name and an ampersand in a folder name show how the panel treats
    // such text.
    return {lowerThird(),
            named(QStringLiteral("Be Right Back"), std::nullopt, ctrlAlt2),
            named(QStringLiteral("Starting Soon")),
            named(QStringLiteral("Quarterly results with the whole leadership team"), std::nullopt, ctrlShiftF12),
            named(QStringLiteral("Guest Name"), interviews, superAlt5),
            named(QStringLiteral("Host Name"), interviews),
            named(QStringLiteral("Topic Banner"), interviews),
            named(QStringLiteral("Intro"), podcast),
            named(QStringLiteral("Outro"), podcast),
            named(QStringLiteral("Sponsor <b>Spot</b>"), podcast),
            named(QStringLiteral("Chapter Title"), podcast),
            named(QStringLiteral("Live Clock"), podcast, f9)};
}

QImage PanelScene::previewPicture(const std::optional<Template> &live)
{
    // A new QImage holds undefined pixels until something is painted; the pattern is stretched
    // over the whole rectangle, so no part is left out.
    QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture.rect(), SyntheticCamera::pattern(40));
    if (live) {
        // Both lookups answer nothing whatever they are asked, so the picture does not depend on
        // files of the machine.
        AssetLibrary assets([](const QString &) { return std::optional<QString>(); });
        OverlayRenderer renderer(
            &assets, [](const QString &) { return std::optional<QString>(); }, QStringLiteral("en_GB"));
        // One third: a length of 900 in the template comes to 300 in the picture.
        const double scale = 640.0 / 1920.0;
        // The fixed date, time and locale keep the picture the same from run to run, even for a
        // template that shows the clock.
        renderer.render(painter, *live, nullptr, std::nullopt, false, 1000, scale,
                        QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC));
    }
    // Painting has to end before the image is handed out, as the painter still refers to it.
    painter.end();
    return picture;
}

PanelScene::PanelScene(const Options &options)
{
    fakes.camera.cameras = {{deskCamera, QStringLiteral("Desk Camera (HD Pro Webcam C920)")},
                            {roomCamera, QStringLiteral("Room Camera")}};
    fakes.useExtensionBundle(QStringLiteral("7"));
    fakes.cameraAuthorization.current
        = options.accessDenied ? CameraAuthorizationStatus::denied : CameraAuthorizationStatus::authorized;

    // Taken once, so that the stored templates and the live identifier below come from the same
    // objects.
    const QList<Template> list = templates(options.templates);
    fakes.store.stored = list;
    fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
    // The list is empty for Templates::none, and first() must not be called on an empty list.
    if (options.showLiveTemplate && !list.isEmpty())
        fakes.settings.setString(AppSettingsKeys::activeTemplateID, TemplateJSON::uuidText(list.first().id));
    // The other identifier is in neither entry of the camera list above, which is what makes the
    // chosen camera count as unplugged.
    fakes.settings.setString(AppSettingsKeys::selectedCameraID,
                             options.cameraUnplugged ? QStringLiteral("usb-Studio_Camera-video-index0") : deskCamera);
    fakes.settings.setBoolean(AppSettingsKeys::mirrorCamera, options.mirror);

    const bool installed = options.extension == ExtensionStatus::Kind::installed;
    // The link and the bridges matter only with the extension installed; for any other kind these
    // options are ignored.
    if (installed) {
        fakes.sink.device = 1;
        fakes.sink.connectSucceeds = options.link != Link::offline;
        // Only a live link has clients, two of them. Ready and offline both report zero, and
        // differ in whether connecting succeeds.
        fakes.sink.count = options.link == Link::live ? std::optional<qint64>(2) : std::optional<qint64>(0);
        if (options.reach)
            fakes.sink.bridges = testing::bridgeState(*options.reach);
    }
    if (options.extension == ExtensionStatus::Kind::wrongLocation)
        fakes.location = ApplicationLocation::forProgram(QStringLiteral("/home/ada/Downloads/quorvel/bin/quorvel"),
                                                         QStringLiteral("/home/ada"));

    // The fakes must be filled by now, because the model starts on what they hold.
    model = std::make_unique<AppModel>(fakes.services());
    model->start();
    if (!installed)
        fakes.answerActivationAs(options.extension);
    // Asks the model for its active template instead of the options, so the picture matches what
    // the panel calls live.
    if (options.previewPicture)
        model->outputFrames().setImage(previewPicture(model->activeTemplate()));
}

// Members are destroyed in reverse order, so the model would go first anyway; the explicit reset
// keeps that true if the declarations are ever reordered.
PanelScene::~PanelScene()
{
    // Before the fakes it holds.
    model.reset();
}

} // namespace quorvel
