// An application model on fake services for quorvel-screenshot, for every
// view that shows the model: user templates (the second one live) with
// shortcuts, a folder of two, built-in templates, the three fixed shortcuts
// and a camera picture. Views reach the model, its settings and the fakes
// (to script a refused shortcut, say) through the context's services.

#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/hotkeys/HotkeyRecording.h"
#include "Quorvel/model/LibraryEntry.h"
#include "Quorvel/model/TemplateJSON.h"
#include "tools/fakes/FakeServices.h"
#include "tools/screenshot/ScreenshotCamera.h"
#include "tools/screenshot/ScreenshotRegistry.h"

namespace quorvel::testing {

namespace {

// The modifiers come to 0x900, the mask storeFixedShortcuts uses too, so only the key code keeps
// this shortcut apart from the three fixed ones: 18 here, 29, 124 and 123 there.
const Hotkey ctrlAlt1{18, 0x100 | 0x800, QStringLiteral("\u2325\u23181")};

// Clearing libraryID makes this count as the user's own template; TemplateList::setFolder, for
// one, passes over templates that have one.
Template named(const QString &name)
{
    Template tpl(name);
    tpl.libraryID.reset();
    return tpl;
}

// The order counts: the fixture makes index 1, Morning Call, the live template. Samples 0 to 2 and
// the first library entry are read, so both lists must reach that far.
QList<Template> userTemplates()
{
    const QList<Template> samples = Template::samples();
    Template show = samples[0];
    show.id = QUuid::createUuid();
    show.name = QStringLiteral("Evening Show");
    for (Layer layer : samples[1].layers) {
        layer.id = QUuid::createUuid();
        show.layers << layer;
    }
    show.libraryID.reset();
    Template morning = samples[2];
    morning.id = QUuid::createUuid();
    morning.name = QStringLiteral("Morning Call");
    morning.libraryID.reset();
    const LibraryEntry &entry = LibraryEntry::all().first();
    // The entry's id in libraryID marks this one as built-in; the other five have theirs cleared.
    Template builtIn = entry.build();
    builtIn.libraryID = entry.id;

    show.hotkey = ctrlAlt1;
    morning.hotkey = Hotkey{96, 0, QStringLiteral("F5")};
    // A folder, and names that must show as written.
    Template guest = samples[0];
    guest.id = QUuid::createUuid();
    guest.name = QStringLiteral("Guest Name");
    guest.folder = QStringLiteral("Interviews");
    guest.libraryID.reset();
    // show still carries the layer ids of samples[0], so guest, copied from the same sample, takes
    // new ones to share none with it.
    for (Layer &layer : guest.layers)
        layer.id = QUuid::createUuid();
    Template host = named(QStringLiteral("Host Name"));
    host.folder = QStringLiteral("Interviews");
    Template sponsor = named(QStringLiteral("Sponsor & <b>Partner</b>"));
    return {show, morning, builtIn, guest, host, sponsor};
}

// Next and previous by Ctrl+Alt and the arrows, no overlay by Ctrl+Alt+0.
void storeFixedShortcuts(ISettings &settings)
{
    const std::uint32_t ctrlAlt = 0x100 | 0x800;
    settings.setData(AppSettingsKeys::clearHotkey,
                     TemplateJSON::encodeHotkey(Hotkey{29, ctrlAlt, QStringLiteral("\u2325\u23180")}));
    settings.setData(AppSettingsKeys::nextHotkey,
                     TemplateJSON::encodeHotkey(Hotkey{124, ctrlAlt, QStringLiteral("\u2325\u2318\u2192")}));
    settings.setData(AppSettingsKeys::previousHotkey,
                     TemplateJSON::encodeHotkey(Hotkey{123, ctrlAlt, QStringLiteral("\u2325\u2318\u2190")}));
}

// Holds the fakes and the model together so that one shared pointer keeps both alive. The model
// works on references to the fakes, so it has to go first; the explicit reset ensures that even if
// the fields are reordered.
struct ScreenshotAppModel {
    FakeServices fakes;
    std::unique_ptr<AppModel> model;
    ~ScreenshotAppModel() { model.reset(); }
};

const ScreenshotRegistration registration(
    {},
    {ScreenshotFixture{QStringLiteral("app-model"),
                       QStringLiteral("an application model on fake services: user templates (the second live) "
                                      "with shortcuts, a folder, built-in templates, the fixed shortcuts and a "
                                      "camera picture"),
                       [](ScreenshotContext &context) -> QString {
                           auto rig = std::make_shared<ScreenshotAppModel>();
                           const QList<Template> templates = userTemplates();
                           // Store and settings are filled before the model is built and started,
                           // so that it finds the templates, shortcuts and live id in place.
                           rig->fakes.store.stored = templates;
                           storeFixedShortcuts(rig->fakes.settings);
                           // TemplateList::restoreActiveTemplate parses this text and looks the id
                           // up in its list; an id that is not there would leave nothing live.
                           rig->fakes.settings.setString(AppSettingsKeys::activeTemplateID,
                                                         templates[1].id.toString(QUuid::WithoutBraces).toUpper());
                           rig->model = std::make_unique<AppModel>(rig->fakes.services());
                           rig->model->start();
                           rig->model->cameraFrames().setImage(ScreenshotCamera::picture());
                           // An aliasing pointer: it points at the model but shares ownership of
                           // the whole rig. The hotkey center, settings and fakes are handed out
                           // the same way, so whichever is held last keeps the rig alive.
                           context.services.put<AppModel>(std::shared_ptr<AppModel>(rig, rig->model.get()));
                           context.services.put<HotkeyCenter>(
                               std::shared_ptr<HotkeyCenter>(rig, &rig->model->hotkeyCenter()));
                           // What uses a shortcut, for recorders outside the model's views.
                           context.services.put<HotkeyRecording::ConflictCheck>(
                               std::make_shared<HotkeyRecording::ConflictCheck>([rig](const Hotkey &candidate) {
                                   // Only key code and modifiers are passed on, so the candidate's
                                   // text plays no part in a conflict.
                                   return rig->model->hotkeyConflict(candidate.keyCode, candidate.modifiers);
                               }));
                           context.services.put<ISettings>(std::shared_ptr<ISettings>(rig, &rig->fakes.settings));
                           context.services.put<FakeServices>(std::shared_ptr<FakeServices>(rig, &rig->fakes));
                           return {};
                       }}});

} // namespace

} // namespace quorvel::testing
