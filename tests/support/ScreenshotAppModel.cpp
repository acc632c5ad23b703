// An application model on fake services for quorvel-screenshot: two user
// templates (the second one live), built-in templates and a camera picture.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/LibraryEntry.h"
#include "tests/support/FakeServices.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QLinearGradient>
#include <QPainter>

namespace quorvel::testing {

namespace {

// Paints a head and shoulders on a diagonal gradient. The head ends at y = 120 + 210 = 330, where
// the body starts; the body would reach 330 + 260 = 590, so the edge of the picture at 540 cuts it
// off.
QImage cameraPicture()
{
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient wall(0, 0, 960, 540);
    wall.setColorAt(0, QColor(62, 84, 110));
    wall.setColorAt(1, QColor(150, 122, 96));
    p.fillRect(image.rect(), wall);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 56, 70));
    p.drawRoundedRect(QRectF(300, 330, 360, 260), 120, 120);
    p.setBrush(QColor(222, 186, 160));
    p.drawEllipse(QRectF(395, 120, 170, 210));
    return image;
}

// The order matters to the fixture below, which makes index 1 the live template. Needs at least
// three samples and one library entry.
QList<Template> userTemplates()
{
    const QList<Template> samples = Template::samples();
    Template show = samples[0];
    show.id = QUuid::createUuid();
    show.name = QStringLiteral("Evening Show");
    // Each layer is a copy, so the fresh id leaves the sample's own layer untouched and keeps the
    // added layers distinct from it.
    for (Layer layer : samples[1].layers) {
        layer.id = QUuid::createUuid();
        show.layers << layer;
    }
    // A user template carries no libraryID, while the built-in one below gets the id of its entry.
    show.libraryID.reset();
    Template morning = samples[2];
    morning.id = QUuid::createUuid();
    morning.name = QStringLiteral("Morning Call");
    morning.libraryID.reset();
    const LibraryEntry &entry = LibraryEntry::all().first();
    Template builtIn = entry.build();
    builtIn.libraryID = entry.id;
    return {show, morning, builtIn};
}

// The model works on services taken from fakes, so it must be destroyed before them.
struct ScreenshotAppModel {
    FakeServices fakes;
    std::unique_ptr<AppModel> model;
    ~ScreenshotAppModel() { model.reset(); }
};

// Constructed during static initialisation, so linking this code in is what adds the fixture. Each
// call of the lambda builds a new rig.
const ScreenshotRegistration registration(
    {},
    {ScreenshotFixture{QStringLiteral("app-model"),
                       QStringLiteral("an application model on fake services: two user templates (the second live), "
                                      "built-in templates and a camera picture"),
                       [](ScreenshotContext &context) -> QString {
                           auto rig = std::make_shared<ScreenshotAppModel>();
                           const QList<Template> templates = userTemplates();
                           // Store and settings are filled before the model is built and started,
                           // so it finds them in place.
                           rig->fakes.store.stored = templates;
                           rig->fakes.settings.setString(AppSettingsKeys::activeTemplateID,
                                                         templates[1].id.toString(QUuid::WithoutBraces).toUpper());
                           rig->model = std::make_unique<AppModel>(rig->fakes.services());
                           rig->model->start();
                           rig->model->cameraFrames().setImage(cameraPicture());
                           // Both pointers share ownership of the whole rig while pointing at one
                           // part of it, so the model and its fakes live as long as either is
                           // held.
                           context.services.put<AppModel>(std::shared_ptr<AppModel>(rig, rig->model.get()));
                           context.services.put<ISettings>(std::shared_ptr<ISettings>(rig, &rig->fakes.settings));
                           return {};
                       }}});

} // namespace

} // namespace quorvel::testing
