/*
 * Checks what the application model restores, writes and calls when it starts, and how its
 * settings, shortcuts, login item and camera reports behave afterwards. A test first fills the
 * fake services and in-memory settings of an AppModelRig, then has the rig build and start the
 * model, and reads the outcome from the model, the settings and the call log of the fakes. Stored
 * values must be in place before the start, since that is when they are restored. Tests of later
 * behaviour clear the call log or open their LogCapture after start-up, so that only their own
 * calls count. The font and autostart tests swap a real service in for a fake.
 */
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/services/SystemFontCatalog.h"
#include "Quorvel/model/LibraryEntry.h"
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/store/FontFamilies.h"
#include "platform/XdgLoginItem.h"
#include "tests/app/AppModelRig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
using CameraMode = AppModel::CameraMode;
namespace Keys = AppSettingsKeys;

// Lets QVariant carry the enum, which the test column in restoresCameraMode_data() needs.
Q_DECLARE_METATYPE(CameraMode)

namespace {

// The two shortcuts differ in all three values, so a mix-up between the clear and previous
// settings would show in the comparisons.
const Hotkey clearKeys{18, 0x1000 | 0x800, QStringLiteral("\u2303\u23251")};
const Hotkey previousKeys{123, 0x100, QStringLiteral("\u2318\u2190")};

// Sorted, so that a comparison does not hang on the order of the settings' container. Expected
// lists must therefore be written in alphabetical order.
QStringList keysOf(const MemorySettings &settings)
{
    QStringList keys = settings.rawValues().keys();
    keys.sort();
    return keys;
}

} // namespace

class TestAppModelStartup : public QObject {
    Q_OBJECT
private slots:
    // First, before anything in this process asks for a font.
    void fontsResolveThroughTheShippedAliases();

    void startUpRunsInOrder_data();
    void startUpRunsInOrder();
    void firstLaunch_data();
    void firstLaunch();
    void laterLaunchLeavesLoginItemAlone();
    void restoresCameraMode_data();
    void restoresCameraMode();
    void restoresBlockVideoEffects_data();
    void restoresBlockVideoEffects();
    void restoresCameraAndMirror();
    void restoresShortcutsWithoutWritingThem();
    void restoresLiveTemplate_data();
    void restoresLiveTemplate();
    void templateLibraryVersion_data();
    void templateLibraryVersion();

    void settingFollowUps();
    void shortcutChangeWritesAllThree();
    void setLaunchAtLogin_data();
    void setLaunchAtLogin();
    void launchAtLoginOnARealAutostartFile();

    void formatReportsArriveOnTheMainLoop();
    void cameraErrorsAreLoggedLiterally();
    void extensionChangesReachTheModelsNotice();
    void startIsDoneOnce();
};

void TestAppModelStartup::fontsResolveThroughTheShippedAliases()
{
    {
        // The inner block ends this capture before the next one begins. A missing alias file must
        // give a single line that names the path, and must not stop the program.
        LogCapture log;
        SystemFontCatalog missing(QStringLiteral("/nonexistent/60-quorvel-font-aliases.conf"));
        missing.loadAliases();
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith(QStringLiteral("Quorvel: font aliases not loaded")));
        QVERIFY(log.lines().first().contains(QStringLiteral("/nonexistent/60-quorvel-font-aliases.conf")));
    }

    AppModelRig rig;
    SystemFontCatalog fonts;
    rig.fakes.fontsOverride = &fonts;
    LogCapture log;
    rig.started();
    // Only lines that mention "font" count as a failure here; the rest of start-up may log other
    // things. The captured text is shown when the check fails.
    QVERIFY2(log.lines().filter(QStringLiteral("font")).isEmpty(), qPrintable(log.lines().join(u'\n')));

    // A family the built-in templates name, which Linux lacks, is drawn with
    // the free family of the same kind.
    // (Qt names the foundry when two offer the family.)
    QCOMPARE(FontFamilies::withoutFoundry(QFontInfo(QFont(QStringLiteral("Georgia"))).family()),
             QStringLiteral("C059"));

    const QStringList cached = fonts.cachedFamilies();
    // value(0) gives an empty string for an empty list, so a catalogue that cached nothing fails
    // the comparison instead of stopping the run on a bad index.
    QCOMPARE(cached.value(0), QStringLiteral("System"));
    // Needs DejaVu Sans installed on the machine that runs the test.
    QVERIFY(cached.contains(QStringLiteral("DejaVu Sans")));
    QCOMPARE(cached, FontFamilies::fontFamilyChoices());
    QCOMPARE(cached.count(QStringLiteral("System")), 1);
    // Qt writes a family offered by several foundries as "Family [Foundry]", so a closing bracket
    // at the end means the foundry was not taken off.
    for (const QString &family : cached)
        QVERIFY2(!family.endsWith(u']'), qPrintable(family));
    // Taking the foundry off can turn two entries into the same name. A set drops repeats, so
    // equal sizes mean that no family is listed twice.
    QCOMPARE(QSet<QString>(cached.begin(), cached.end()).size(), cached.size());
}

void TestAppModelStartup::startUpRunsInOrder_data()
{
    QTest::addColumn<QString>("storedMode");
    QTest::newRow("automatic") << QStringLiteral("automatic");
    QTest::newRow("always on") << QStringLiteral("alwaysOn");
}

void TestAppModelStartup::startUpRunsInOrder()
{
    QFETCH(QString, storedMode);
    AppModelRig rig;
    FakeServices &fakes = rig.fakes;
    const Template first = named(QStringLiteral("First"));
    const Template live = named(QStringLiteral("Live"));
    storeTemplates(fakes, {first, live});
    fakes.settings.setString(Keys::cameraMode, storedMode);
    fakes.settings.setString(Keys::activeTemplateID, TemplateJSON::uuidText(live.id));
    fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(clearKeys));
    // With the permission still undecided, start-up has to ask, which puts the
    // cameraAuthorization.request line into the expected list.
    fakes.cameraAuthorization.current = CameraAuthorizationStatus::notDetermined;
    fakes.fonts.families = {QStringLiteral("DejaVu Sans")};

    // make() and start() are called separately here so that the signals can be connected in
    // between; started() would already have sent them.
    AppModel &model = rig.make();
    QVERIFY(model.isLoading());
    QList<bool> loadingWhen;
    // The model's signal is written into the same log as the service calls, so one list shows the
    // order of both. The loading flag is noted at that very moment, since after start() it would
    // be too late to tell.
    connect(&model, &AppModel::camerasChanged, &model, [&] {
        fakes.log.add(QStringLiteral("model.cameras"));
        loadingWhen << model.isLoading();
    });
    connect(&model, &AppModel::failedHotkeysChanged, &model, [&] {
        fakes.log.add(QStringLiteral("model.registerHotkeys"));
        loadingWhen << model.isLoading();
    });
    // Only the loading flag is noted here; the start of the output already appears in the log as
    // pipeline.start.
    connect(&model, &AppModel::outputRunningChanged, &model, [&] { loadingWhen << model.isLoading(); });
    model.start();

    const QString extension = QString::fromLatin1(FakeServices::extensionIdentifier);
    // The list holds whole entries in order, so a step that is added, dropped or moved must be
    // changed here as well. Mirror false and avoid effects true are the defaults, as neither is
    // stored, and loginItem.register appears because the launch-at-login default was not yet
    // marked as applied.
    QStringList expected{
        QStringLiteral("fonts.loadAliases"),
        QStringLiteral("store.registerInstalledFonts"),
        QStringLiteral("fonts.setCachedFamilies"),
        QStringLiteral("store.loadTemplates"),
        QStringLiteral("pipeline.setMirror false"),
        QStringLiteral("camera.setAvoidVideoEffects true"),
        QStringLiteral("camera.reconfigure"),
        QStringLiteral("loginItem.register"),
        QStringLiteral("pipeline.setTemplate Live"),
        // Loading has ended here.
        QStringLiteral("model.cameras"),
        QStringLiteral("model.registerHotkeys"),
        QStringLiteral("cameraAuthorization.request"),
        QStringLiteral("sysext.submit properties ") + extension,
        QStringLiteral("sysext.submit activation ") + extension,
        QStringLiteral("sink.connect"),
    };
    // "Always on" starts the output at the first poll, and not before.
    if (storedMode == QLatin1String("alwaysOn"))
        expected << QStringLiteral("pipeline.start none");
    QStringList calls = fakes.log.entries();
    // The hotkey service's own entries are taken out, so how many calls a registration makes does
    // not matter here. The model.registerHotkeys line still fixes when it happens.
    calls.removeIf([](const QString &entry) { return entry.startsWith(QStringLiteral("hotkeys.")); });
    QCOMPARE(calls, expected);

    QVERIFY(!model.isLoading());
    // Covers the signals noted above: cameras, shortcuts and, for "always on", the running output
    // must all come after loading has ended.
    QVERIFY(!loadingWhen.contains(true));
    QCOMPARE(model.outputRunning(), storedMode == QLatin1String("alwaysOn"));
    QCOMPARE(model.clearHotkey(), std::optional<Hotkey>(clearKeys));
    QCOMPARE(model.templates(), (QList<Template>{first, live}));
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(live.id));
    QCOMPARE(model.lastRegisteredHotkeys().size(), 2);
    // The fake offers just DejaVu Sans; the "System" entry is put in front by the model's
    // start-up.
    QCOMPARE(fakes.fonts.cached, (QStringList{QStringLiteral("System"), QStringLiteral("DejaVu Sans")}));

    // What lasts: the watch, the poll, the hot-plug and client-count callbacks.
    QCOMPARE(model.watchActivity(),
             std::optional<ProcessActivity>(
                 ProcessActivity{QStringLiteral("Watching for video call apps using the Quorvel camera"), false}));
    QVERIFY(model.isPolling());
    QVERIFY(fakes.sink.onClientCountChange);
    QVERIFY(fakes.cameraWatcher.onCamerasChanged);
    fakes.log.clear();
    // The log was cleared after start-up, so the one sink.connect within this second comes from
    // the repeating poll and not from the first one.
    rig.advance(1.0);
    QCOMPARE(fakes.log.count(QStringLiteral("sink.connect")), 1);
}

// The rows vary one condition at a time. In the last one the login item refuses to register, which
// must be logged but must not hold up the rest of the first launch.
void TestAppModelStartup::firstLaunch_data()
{
    QTest::addColumn<bool>("withCamera");
    QTest::addColumn<bool>("registers");
    QTest::newRow("a camera, registered") << true << true;
    QTest::newRow("no camera") << false << true;
    QTest::newRow("login item refused") << true << false;
}

void TestAppModelStartup::firstLaunch()
{
    QFETCH(bool, withCamera);
    QFETCH(bool, registers);
    AppModelRig rig;
    FakeServices &fakes = rig.fakes;
    if (!withCamera)
        fakes.camera.cameras.clear();
    fakes.loginItem.registerSucceeds = registers;
    LogCapture log;

    AppModel &model = rig.started();

    // One save, of the merged library, and its version.
    QCOMPARE(fakes.store.saves.size(), 1);
    // What was saved must be the merged list that the model shows, not the list as it was before
    // merging.
    QCOMPARE(fakes.store.saves.first(), model.templates());
    QStringList names;
    for (const Template &t : model.templates())
        names << t.name;
    QStringList libraryNames;
    // Merging with no stored list and no stored version gives the library a new user gets, so the
    // expected names follow the library when templates are added to it.
    for (const Template &t : LibraryEntry::merge(std::nullopt, std::nullopt).templates)
        libraryNames << t.name;
    QCOMPARE(names, libraryNames);
    // This is the full set of keys. The shortcuts and the live template are absent, so a first
    // launch must not store empty entries for them.
    QCOMPARE(keysOf(fakes.settings),
             (QStringList{QStringLiteral("blockVideoEffects"), QStringLiteral("cameraMode"),
                          QStringLiteral("launchAtLoginDefaultApplied"), QStringLiteral("mirrorCamera"),
                          QStringLiteral("selectedCameraID"), QStringLiteral("templateLibraryVersion")}));
    // The version is written out here and in the templateLibraryVersion() rows, so raising the
    // library's version means changing both places.
    QCOMPARE(fakes.settings.integer(Keys::templateLibraryVersion), std::optional<qint64>(3));
    QCOMPARE(fakes.settings.string(Keys::selectedCameraID),
             std::optional<QString>(withCamera ? deskCamera : QString()));
    QCOMPARE(fakes.settings.boolean(Keys::mirrorCamera), std::optional<bool>(false));
    QCOMPARE(fakes.settings.string(Keys::cameraMode), std::optional<QString>(QStringLiteral("automatic")));
    QCOMPARE(fakes.settings.boolean(Keys::blockVideoEffects), std::optional<bool>(true));
    // Set even in the row where registering was refused. The default is thus tried once, and a
    // later launch does not repeat it.
    QCOMPARE(fakes.settings.boolean(Keys::launchAtLoginDefaultApplied), std::optional<bool>(true));

    QCOMPARE(fakes.log.count(QStringLiteral("loginItem.register")), 1);
    QCOMPARE(model.launchAtLogin(), registers);
    QCOMPARE(fakes.loginItem.enabled, registers);
    if (registers)
        QVERIFY(log.lines().isEmpty());
    else
        QCOMPARE(log.lines(),
                 QStringList{QStringLiteral("Quorvel: launch at login failed: ") + fakes.loginItem.failure});
    QVERIFY(!model.activeTemplateID());
    QVERIFY(!model.outputRunning());
}

void TestAppModelStartup::laterLaunchLeavesLoginItemAlone()
{
    AppModelRig rig;
    rig.fakes.settings.setBoolean(Keys::launchAtLoginDefaultApplied, true);
    AppModel &model = rig.started();
    // The prefix takes in both register and unregister, so neither may be called once the default
    // is marked as applied.
    QCOMPARE(rig.fakes.log.count(QStringLiteral("loginItem.")), 0);
    QVERIFY(!model.launchAtLogin());

    // Enabled elsewhere: the model starts with the real status.
    AppModelRig enabled;
    enabled.fakes.settings.setBoolean(Keys::launchAtLoginDefaultApplied, true);
    enabled.fakes.loginItem.enabled = true;
    // make() alone is enough: the status is read when the model is built, before start().
    QVERIFY(enabled.make().launchAtLogin());
}

void TestAppModelStartup::restoresCameraMode_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<CameraMode>("mode");
    QTest::newRow("alwaysOn") << QVariant(QStringLiteral("alwaysOn")) << CameraMode::alwaysOn;
    QTest::newRow("automatic") << QVariant(QStringLiteral("automatic")) << CameraMode::automatic;
    QTest::newRow("bogus") << QVariant(QStringLiteral("bogus")) << CameraMode::automatic;
    // The name must match exactly, letter case included; "AlwaysOn" falls back to automatic just
    // as an unknown word does.
    QTest::newRow("other case") << QVariant(QStringLiteral("AlwaysOn")) << CameraMode::automatic;
    QTest::newRow("absent") << QVariant() << CameraMode::automatic;
}

void TestAppModelStartup::restoresCameraMode()
{
    QFETCH(QVariant, stored);
    QFETCH(CameraMode, mode);
    AppModelRig rig;
    // An invalid QVariant stands for a missing key, so nothing is written at all. Storing an empty
    // value would be a different case.
    if (stored.isValid())
        rig.fakes.settings.setRawValue(Keys::cameraMode, stored);
    AppModel &model = rig.started();
    QCOMPARE(model.cameraMode(), mode);
    // Written back at once, so anything else becomes "automatic".
    QCOMPARE(rig.fakes.settings.string(Keys::cameraMode), std::optional<QString>(AppModel::cameraModeName(mode)));
    // A restored "always on" must also act, with the output running by the end of start-up, and
    // not just be shown as the mode.
    QCOMPARE(model.outputRunning(), mode == CameraMode::alwaysOn);
}

void TestAppModelStartup::restoresBlockVideoEffects_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("block");
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << true;
    // Only the text "false" turns blocking off. "no" and "0" are not read as a Bool and fall back
    // to the default, true, and the write-back then replaces them with it.
    QTest::newRow("not a Bool") << QVariant(QStringLiteral("no")) << true;
    QTest::newRow("a number") << QVariant(QStringLiteral("0")) << true;
}

void TestAppModelStartup::restoresBlockVideoEffects()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, block);
    AppModelRig rig;
    if (stored.isValid())
        rig.fakes.settings.setRawValue(Keys::blockVideoEffects, stored);
    AppModel &model = rig.started();
    QCOMPARE(model.blockVideoEffects(), block);
    QCOMPARE(rig.fakes.settings.boolean(Keys::blockVideoEffects), std::optional<bool>(block));
    QCOMPARE(rig.fakes.camera.avoidVideoEffects, block);
    // The camera is reconfigured once at start-up whatever the value, the default included.
    // settingFollowUps() builds on this when it expects a count of 2.
    QCOMPARE(rig.fakes.camera.reconfigures, 1);
}

void TestAppModelStartup::restoresCameraAndMirror()
{
    AppModelRig rig;
    rig.fakes.settings.setString(Keys::selectedCameraID, roomCamera);
    rig.fakes.settings.setBoolean(Keys::mirrorCamera, true);
    AppModel &model = rig.started();
    // The stored camera is not the one a first launch picks, which is deskCamera, so falling back
    // to the default would show.
    QCOMPARE(model.selectedCameraID(), roomCamera);
    QVERIFY(model.mirrorCamera());
    QVERIFY(rig.fakes.pipeline.mirror);

    // "No camera" is a choice: no camera is picked for it.
    AppModelRig none;
    // The fake does have cameras to offer, as firstLaunch() shows, so one picked by mistake would
    // be seen here.
    none.fakes.settings.setString(Keys::selectedCameraID, CameraInfo::noCameraID());
    QCOMPARE(none.started().selectedCameraID(), CameraInfo::noCameraID());
}

void TestAppModelStartup::restoresShortcutsWithoutWritingThem()
{
    AppModelRig rig;
    MemorySettings &settings = rig.fakes.settings;
    // The length is given by hand: two control bytes and the nine characters of " not json" make
    // 11. It must change with the text.
    const QByteArray notJSON("\x01\x02 not json", 11);
    // This is well-formed JSON with the expected fields, so the key code of -1 is what gets it
    // refused.
    const QByteArray badKeyCode = R"({"keyCode":-1,"modifiers":256,"display":"x"})";
    settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(clearKeys));
    settings.setData(Keys::nextHotkey, notJSON);
    settings.setData(Keys::previousHotkey, TemplateJSON::encodeHotkey(previousKeys));
    AppModel &model = rig.started();

    QCOMPARE(model.clearHotkey(), std::optional<Hotkey>(clearKeys));
    QVERIFY(!model.nextHotkey());
    QCOMPARE(model.previousHotkey(), std::optional<Hotkey>(previousKeys));
    // Nothing stored during start-up: the bytes that do not decode stay.
    QCOMPARE(settings.data(Keys::nextHotkey), std::optional<QByteArray>(notJSON));

    // loadHotkey() reads the settings at the time of the call, so the same key can be refilled and
    // tried again without a new model. Bytes that do not decode, a bad key code, a value of the
    // wrong type and a missing key all give no shortcut.
    QCOMPARE(model.loadHotkey(Keys::nextHotkey), std::nullopt);
    settings.setData(Keys::nextHotkey, badKeyCode);
    QCOMPARE(model.loadHotkey(Keys::nextHotkey), std::nullopt);
    settings.setString(Keys::nextHotkey, QStringLiteral("text, not data"));
    QCOMPARE(model.loadHotkey(Keys::nextHotkey), std::nullopt);
    QCOMPARE(model.loadHotkey(QStringLiteral("missing")), std::nullopt);
}

void TestAppModelStartup::restoresLiveTemplate_data()
{
    QTest::addColumn<QString>("storedText"); // "{id}" stands for the saved template's id
    QTest::addColumn<bool>("live");
    QTest::newRow("upper case") << QStringLiteral("{ID}") << true;
    QTest::newRow("lower case") << QStringLiteral("{id}") << true;
    // Only the inner {id} is replaced, which leaves the id inside one pair of braces. QUuid itself
    // would read that form, but the stored text must be the bare id.
    QTest::newRow("with braces") << QStringLiteral("{{id}}") << false;
    QTest::newRow("not a UUID") << QStringLiteral("yesterday's") << false;
    // A well-formed id that belongs to none of the stored templates, so it passes as a UUID and
    // fails only at the lookup.
    QTest::newRow("a deleted template") << QStringLiteral("0F2A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8") << false;
}

void TestAppModelStartup::restoresLiveTemplate()
{
    QFETCH(QString, storedText);
    QFETCH(bool, live);
    AppModelRig rig;
    const Template saved = named(QStringLiteral("Saved"));
    // The live template is stored second, so a model that simply took the first one would fail.
    storeTemplates(rig.fakes, {named(QStringLiteral("Other")), saved});
    const QString idText = TemplateJSON::uuidText(saved.id);
    QString stored = storedText;
    // QString::replace() minds letter case by default, so each placeholder is replaced only in its
    // own row: {ID} by the text as uuidText() writes it, {id} by its lower-case form.
    stored.replace(QStringLiteral("{ID}"), idText).replace(QStringLiteral("{id}"), idText.toLower());
    rig.fakes.settings.setString(Keys::activeTemplateID, stored);

    AppModel &model = rig.started();
    QCOMPARE(model.activeTemplateID(), live ? std::optional<QUuid>(saved.id) : std::nullopt);
    QCOMPARE(model.activeTemplate(), live ? std::optional<Template>(saved) : std::nullopt);
    // With no template to restore, the pipeline must not be called at all, not even to clear it.
    QCOMPARE(rig.fakes.log.count(QStringLiteral("pipeline.setTemplate")), live ? 1 : 0);
    QCOMPARE(rig.fakes.pipeline.liveTemplate, live ? std::optional<Template>(saved) : std::nullopt);
    // The key is left as it was.
    QCOMPARE(rig.fakes.settings.string(Keys::activeTemplateID), std::optional<QString>(stored));
}

void TestAppModelStartup::templateLibraryVersion_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("saves");
    QTest::newRow("current") << QVariant(QStringLiteral("3")) << false;
    QTest::newRow("older") << QVariant(QStringLiteral("2")) << true;
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("unreadable") << QVariant(QStringLiteral("three")) << true;
    // 99999999999 is more than 32 bits can hold. It must still count as newer than 3, so nothing
    // is merged or saved.
    QTest::newRow("beyond an int") << QVariant(QStringLiteral("99999999999")) << false;
}

void TestAppModelStartup::templateLibraryVersion()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, saves);
    AppModelRig rig;
    // The user's own template is stored in every row, so the merge has a list to keep and does not
    // start from nothing.
    rig.fakes.store.stored = QList<Template>{named(QStringLiteral("Mine"))};
    if (stored.isValid())
        rig.fakes.settings.setRawValue(Keys::templateLibraryVersion, stored);
    AppModel &model = rig.started();
    QCOMPARE(rig.fakes.store.saves.size(), saves ? 1 : 0);
    if (saves) {
        QCOMPARE(rig.fakes.settings.integer(Keys::templateLibraryVersion), std::optional<qint64>(3));
        QCOMPARE(rig.fakes.store.saves.first(), model.templates());
    } else {
        // The raw value is compared, so rewriting it in another form would count as a change. For
        // the large number this shows that the version is not lowered to 3.
        QCOMPARE(rig.fakes.settings.rawValues().value(Keys::templateLibraryVersion), stored);
    }
    // Holds with and without a merge: built-in templates may be added, but the user's own stays
    // first.
    QCOMPARE(model.templates().first().name, QStringLiteral("Mine"));
}

void TestAppModelStartup::settingFollowUps()
{
    AppModelRig rig;
    FakeServices &fakes = rig.fakes;
    AppModel &model = rig.started();
    // Nothing is stored, so the mode is automatic and the output is off until the preview asks for
    // it. Start-up has picked deskCamera.
    model.beginPreview(false);
    QCOMPARE(fakes.pipeline.starts, (QList<std::optional<QString>>{deskCamera}));

    // The same camera again leaves the running output alone; another moves it.
    model.setSelectedCameraID(deskCamera);
    QCOMPARE(fakes.pipeline.starts.size(), 1);
    model.setSelectedCameraID(roomCamera);
    QCOMPARE(fakes.pipeline.starts.last(), std::optional<QString>(roomCamera));
    QCOMPARE(fakes.settings.string(Keys::selectedCameraID), std::optional<QString>(roomCamera));
    model.setSelectedCameraID(CameraInfo::noCameraID());
    // The "no camera" ID reaches the pipeline as an empty optional, in a new start. Choosing it
    // does not stop the output.
    QCOMPARE(fakes.pipeline.starts.last(), std::nullopt);

    model.setMirrorCamera(true);
    QVERIFY(fakes.pipeline.mirror);
    QCOMPARE(fakes.settings.boolean(Keys::mirrorCamera), std::optional<bool>(true));

    model.setBlockVideoEffects(false);
    QVERIFY(!fakes.camera.avoidVideoEffects);
    // One reconfigure comes from start-up and one from this change.
    QCOMPARE(fakes.camera.reconfigures, 2);
    QCOMPARE(fakes.settings.boolean(Keys::blockVideoEffects), std::optional<bool>(false));

    // The preview has to end first. While it keeps the output running, switching to "always on"
    // would show nothing.
    model.endPreview(false);
    QVERIFY(!model.outputRunning());
    model.setCameraMode(CameraMode::alwaysOn);
    QVERIFY(model.outputRunning());
    QCOMPARE(fakes.settings.string(Keys::cameraMode), std::optional<QString>(QStringLiteral("alwaysOn")));
    model.setCameraMode(CameraMode::automatic);
    // With the preview over and no client in the fakes, nothing else asks for the output, so
    // leaving "always on" stops it.
    QVERIFY(!model.outputRunning());

    // Every assignment is news, also of an equal value.
    QSignalSpy changed(&model, &AppModel::changed);
    // Both spies are made after mirroring was already turned on, so they count only the repeated
    // assignment below.
    QSignalSpy mirror(&model, &AppModel::mirrorCameraChanged);
    model.setMirrorCamera(true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(mirror.size(), 1);
}

void TestAppModelStartup::shortcutChangeWritesAllThree()
{
    AppModelRig rig;
    MemorySettings &settings = rig.fakes.settings;
    const QByteArray notJSON("garbage");
    settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(clearKeys));
    settings.setData(Keys::nextHotkey, notJSON);
    AppModel &model = rig.started();
    // Made after start-up, whose own registration is therefore not counted. Each change below must
    // add exactly one.
    QSignalSpy registrations(&model, &AppModel::failedHotkeysChanged);

    model.setPreviousHotkey(previousKeys);
    // Only the previous shortcut was assigned, yet all three are written from what the model
    // holds. The next shortcut did not decode and is empty in the model, so its key is removed,
    // although start-up alone had left it in place.
    QCOMPARE(settings.data(Keys::clearHotkey), std::optional<QByteArray>(TemplateJSON::encodeHotkey(clearKeys)));
    QVERIFY(!settings.contains(Keys::nextHotkey)); // the undecodable one goes now
    QCOMPARE(settings.data(Keys::previousHotkey), std::optional<QByteArray>(TemplateJSON::encodeHotkey(previousKeys)));
    QCOMPARE(registrations.size(), 1);

    model.setClearHotkey(std::nullopt);
    QVERIFY(!settings.contains(Keys::clearHotkey));
    QCOMPARE(registrations.size(), 2);
}

void TestAppModelStartup::setLaunchAtLogin_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("call");
    // An empty `call` means the login item must not be touched, which is the case whenever it is
    // already in the wanted state.
    QTest::newRow("on, want on") << true << true << true << QString();
    QTest::newRow("off, want on") << false << true << true << QStringLiteral("loginItem.register");
    QTest::newRow("on, want off") << true << false << true << QStringLiteral("loginItem.unregister");
    QTest::newRow("off, want off") << false << false << true << QString();
    QTest::newRow("off, want on, refused") << false << true << false << QStringLiteral("loginItem.register");
    QTest::newRow("on, want off, refused") << true << false << false << QStringLiteral("loginItem.unregister");
}

void TestAppModelStartup::setLaunchAtLogin()
{
    QFETCH(bool, enabled);
    QFETCH(bool, wanted);
    QFETCH(bool, succeeds);
    QFETCH(QString, call);
    AppModelRig rig;
    FakeLoginItem &item = rig.fakes.loginItem;
    // Keeps start-up from registering the item by itself, which would turn the "off" rows on
    // before the test begins.
    rig.fakes.settings.setBoolean(Keys::launchAtLoginDefaultApplied, true);
    item.enabled = enabled;
    item.registerSucceeds = item.unregisterSucceeds = succeeds;
    // The percent signs would be read as directives if this text were used as a format string. It
    // must come out in the log unchanged.
    item.failure = QStringLiteral("%s%n: no autostart folder");
    AppModel &model = rig.started();
    rig.fakes.log.clear();
    LogCapture log;

    model.setLaunchAtLogin(wanted);
    QCOMPARE(rig.fakes.log.matching(QStringLiteral("loginItem.")), call.isEmpty() ? QStringList() : QStringList{call});
    // The field keeps the value assigned, whatever the system said.
    QCOMPARE(model.launchAtLogin(), wanted);
    // The item changes only when the call succeeds. For "off, want on, refused" it stays off while
    // the model's field reads on.
    QCOMPARE(item.enabled, succeeds ? wanted : enabled);
    QCOMPARE(log.lines(),
             succeeds ? QStringList()
                      : QStringList{QStringLiteral("Quorvel: launch at login failed: %s%n: no autostart folder")});
}

void TestAppModelStartup::launchAtLoginOnARealAutostartFile()
{
    QTemporaryDir config;
    ScopedEnvironment env;
    // Must be set before defaultFolder() is asked, or the test would write into the autostart
    // folder of the user who runs it.
    env.set("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString program = QStringLiteral("/home/ada/.local/bin/quorvel");
    XdgLoginItem item(XdgLoginItem::defaultFolder(), program);
    const QString file = config.filePath(QStringLiteral("autostart/quorvel.desktop"));

    AppModelRig rig;
    rig.fakes.loginItemOverride = &item;
    AppModel &model = rig.started();
    // Nothing marks the default as applied yet, so start-up registers the item and creates the
    // file by itself.
    QVERIFY(model.launchAtLogin());
    QVERIFY(QFileInfo::exists(file));

    model.setLaunchAtLogin(false);
    QVERIFY(!QFileInfo::exists(file));
    model.setLaunchAtLogin(true);
    QVERIFY(item.isEnabled());
    model.setLaunchAtLogin(false);

    // The next launch leaves it off.
    rig.model.reset();
    // The settings belong to the rig's fakes and outlast the model, so the second model finds the
    // default marked as applied. Without that mark it would register again and undo the user's
    // choice.
    QVERIFY(!rig.started().launchAtLogin());
    QVERIFY(!QFileInfo::exists(file));

    // The folder cannot be written: one line with the system's reason.
    QVERIFY(QDir(config.filePath(QStringLiteral("autostart"))).removeRecursively());
    // A plain file now has the folder's name, so the folder cannot be made again. Taking away
    // write permission would not be enough where tests run as root.
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log;
    rig.model->setLaunchAtLogin(true);
    QCOMPARE(log.lines().size(), 1);
    // The line must name the file and then go on with a reason. The reason's wording comes from
    // the system and is not compared.
    QVERIFY2(log.lines().first().startsWith(QStringLiteral("Quorvel: launch at login failed: ") + file
                                            + QStringLiteral(": ")),
             qPrintable(log.lines().first()));
    QVERIFY(rig.model->launchAtLogin());
}

void TestAppModelStartup::formatReportsArriveOnTheMainLoop()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    QSignalSpy changed(&model, &AppModel::changed);
    rig.fakes.camera.reportFormat(QStringLiteral("1280\u00D7720, standard mode"), true);
    // The fake has reported already, but the model must still show the old values: the report
    // waits for the main loop and is not applied inside the camera's callback.
    QVERIFY(model.cameraModeNote().isEmpty());
    QVERIFY(!model.effectsPossibleOnCamera());
    AppModelRig::runMainLoopHops();
    QCOMPARE(model.cameraModeNote(), QStringLiteral("1280\u00D7720, standard mode"));
    QVERIFY(model.effectsPossibleOnCamera());
    // One report sets two fields, the note and the effects flag, and each sends its own changed().
    QCOMPARE(changed.size(), 2);
}

void TestAppModelStartup::cameraErrorsAreLoggedLiterally()
{
    AppModelRig rig;
    rig.started();
    LogCapture log;
    // As with the login item, the percent signs must reach the log as they are and not be taken
    // for a format.
    rig.fakes.camera.reportError(QStringLiteral("Device %s%n busy"));
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Quorvel camera error: Device %s%n busy")});
}

void TestAppModelStartup::extensionChangesReachTheModelsNotice()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    // Fixes the state before the report, so that the first cameraPresenceChanged(true) is known to
    // be a real change.
    QCOMPARE(model.extensionManager().status().kind(), ExtensionStatus::Kind::installing);
    QSignalSpy changed(&model, &AppModel::changed);
    model.extensionManager().cameraPresenceChanged(true);
    QCOMPARE(model.extensionManager().status().kind(), ExtensionStatus::Kind::installed);
    QCOMPARE(changed.size(), 1);
    model.extensionManager().cameraPresenceChanged(true); // no change, no notice
    QCOMPARE(changed.size(), 1);
}

void TestAppModelStartup::startIsDoneOnce()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    // The log is not cleared, so the equal count shows that a second start() makes no further call
    // to a fake: no second registration, permission request or connection.
    const int calls = int(rig.fakes.log.entries().size());
    model.start();
    QCOMPARE(rig.fakes.log.entries().size(), calls);
}

// The font test uses QFont and QFontInfo, which need a GUI application object, so the guiless main
// of the other model tests would not do here.
QTEST_MAIN(TestAppModelStartup)
#include "tst_appmodelstartup.moc"
