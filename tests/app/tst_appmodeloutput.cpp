/*
 * Checks when the model runs its output pipeline, on which camera, and what it tells the user
 * meanwhile. Preview demand, the camera mode and the virtual camera's clients feed one decision,
 * which is taken again on each poll and whenever one of them changes. Tests set up the fakes,
 * start the model, then move a fake clock: rig.advance() lets timed polls and queued work run, and
 * runMainLoopHops() delivers what the fakes hand over from other threads. Pictures, camera access
 * and client counts arrive that way, so several tests check the state both before and after the
 * hop.
 */
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/CameraReach.h"
#include "tests/app/AppModelRig.h"
#include "tools/fakes/BridgeStates.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
using CameraMode = AppModel::CameraMode;
using Access = CameraAuthorizationStatus;
using Kind = ExtensionStatus::Kind;
using Starts = QList<std::optional<QString>>;

// QtTest keeps table values as QVariants, so the types used as columns below are declared here, at
// global scope and ahead of their first use.
Q_DECLARE_METATYPE(CameraMode)
Q_DECLARE_METATYPE(CameraAuthorizationStatus)
Q_DECLARE_METATYPE(ExtensionStatus)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A client count that cannot be read. It is not the same as clients(0), which is a known count of
// nobody.
const std::optional<qint64> absent;

// Wraps the number so that a table value has exactly the column's type; a bare 2 would be an int
// and would not fit.
std::optional<qint64> clients(qint64 n)
{
    return n;
}

} // namespace

// QtTest runs a slot once for each row of the _data() slot that shares its name. Each run builds a
// fresh rig, so no slot relies on what another left behind.
class TestAppModelOutput : public QObject {
    Q_OBJECT
private slots:
    void outputDecision_data();
    void outputDecision();
    void startAndStopSideEffects();
    void previewDemand();
    void nothingIsDecidedWhileLoading();

    void pollKeepsTheSinkConnected_data();
    void pollKeepsTheSinkConnected();
    void missingCameraIsTriedOncePerPoll();
    void idlePollSendsNoNotice();
    void clientCountChangeDecidesAtOnce();

    void cameraIDForOutput_data();
    void cameraIDForOutput();
    void refreshCameras_data();
    void refreshCameras();
    void unpluggedCameraRunsOnBlackAndComesBack();
    void accessIsAskedOnceAndAnsweredLater();

    void statusText_data();
    void statusText();
    void statusTextFollowsThePoll();
    void statusSaysWhoCanSeeTheCamera_data();
    void statusSaysWhoCanSeeTheCamera();
    void bridgesFollowThePollAndTheirChanges();
    void videoEffects_data();
    void videoEffects();
    void openVideoEffects_data();
    void openVideoEffects();

    void picturesReachTheStoresWhileRunning();
    void snapshotNotices_data();
    void snapshotNotices();
    void picturesFromBeforeAStopAreDropped_data();
    void picturesFromBeforeAStopAreDropped();
    void modelGoneWithWorkPending();
};

// Crosses 0 and 1 previews with each camera mode and four sink states, and works out the expected
// result from the rule itself, so a new mode gets its rows without further edits.
void TestAppModelOutput::outputDecision_data()
{
    QTest::addColumn<int>("previews");
    QTest::addColumn<CameraMode>("mode");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<std::optional<qint64>>("count");
    QTest::addColumn<bool>("runs");

    struct Sink {
        const char *name;
        bool connected;
        std::optional<qint64> count;
    };
    const Sink sinks[] = {{"not connected", false, absent},
                          {"connected, count unreadable", true, absent},
                          {"connected, 0 clients", true, clients(0)},
                          {"connected, 2 clients", true, clients(2)}};
    for (const int previews : {0, 1}) {
        for (const CameraMode mode : AppModel::allCameraModes()) {
            for (const Sink &sink : sinks) {
                // The count decides when it can be read; the connection alone
                // only when it cannot.
                const bool wanted = sink.count ? *sink.count > 0 : sink.connected;
                // Any one reason is enough. Without previews and outside alwaysOn, a connected
                // sink with 0 clients stays off, while the same sink with an unreadable count
                // runs.
                const bool runs = previews > 0 || mode == CameraMode::alwaysOn || wanted;
                QTest::addRow("%d previews, %s, %s", previews, qPrintable(AppModel::cameraModeName(mode)), sink.name)
                    << previews << mode << sink.connected << sink.count << runs;
            }
        }
    }
}

void TestAppModelOutput::outputDecision()
{
    QFETCH(int, previews);
    QFETCH(CameraMode, mode);
    QFETCH(bool, connected);
    QFETCH(std::optional<qint64>, count);
    QFETCH(bool, runs);

    AppModelRig rig;
    // The mode is stored under its name before the start, so this also covers reading it back from
    // the settings.
    rig.fakes.settings.setString(AppSettingsKeys::cameraMode, AppModel::cameraModeName(mode));
    if (connected)
        rig.publishDevice(7, count);
    AppModel &model = rig.started();
    // false asks for a preview without snapshots; previewDemand() tests the difference.
    for (int i = 0; i < previews; ++i)
        model.beginPreview(false);

    QCOMPARE(model.sinkConnected(), connected);
    QCOMPARE(model.virtualCameraClients(), count);
    QCOMPARE(model.outputRunning(), runs);
    QCOMPARE(rig.fakes.pipeline.running, runs);
    // The pipeline records the camera of each start, so this checks the number of starts and the
    // camera at once.
    QCOMPARE(rig.fakes.pipeline.starts, runs ? Starts{deskCamera} : Starts{});
    QCOMPARE(model.outputActivity().has_value(), runs);

    // Later polls never restart a running output.
    rig.advance(3.0);
    QCOMPARE(rig.fakes.pipeline.starts.size(), runs ? 1 : 0);
    QCOMPARE(rig.fakes.pipeline.stops, 0);
}

void TestAppModelOutput::startAndStopSideEffects()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    // Set by hand, not delivered by the pipeline, so that the stores hold something a start could
    // wrongly clear and a stop has to clear.
    model.outputFrames().setImage(picture(0xff102030));
    model.cameraFrames().setImage(picture(0xff405060));

    model.beginPreview(false);
    QCOMPARE(rig.fakes.pipeline.starts, Starts{deskCamera});
    QCOMPARE(
        model.outputActivity(),
        std::optional<ProcessActivity>(ProcessActivity{QStringLiteral("Sending video to the Quorvel camera"), true}));
    // A start leaves the stores alone.
    QVERIFY(model.outputFrames().hasImage());
    QVERIFY(model.cameraFrames().hasImage());

    // No device is published, so this preview was the only reason to run, and the output stops
    // within the call.
    model.endPreview(false);
    QVERIFY(!model.outputRunning());
    QCOMPARE(rig.fakes.pipeline.stops, 1);
    QVERIFY(!model.outputActivity());
    QVERIFY(!model.outputFrames().hasImage());
    QVERIFY(!model.cameraFrames().hasImage());
    QVERIFY(model.watchActivity()); // held for good
}

void TestAppModelOutput::previewDemand()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    FakeOutputPipeline &pipeline = rig.fakes.pipeline;

    // Each beginPreview() raises the preview demand; only true raises the snapshot demand too.
    // Each endPreview() must pass the same flag as its begin, or the two counts drift apart.
    model.beginPreview(false); // the menu-bar panel
    QVERIFY(!pipeline.wantsSnapshots);
    model.beginPreview(true); // the editor
    QCOMPARE(model.previewDemand(), 2);
    QCOMPARE(model.snapshotDemand(), 1);
    QVERIFY(pipeline.wantsSnapshots);
    // The second preview joins the running output and does not start it again.
    QCOMPARE(pipeline.starts.size(), 1);

    // The editor still counts for both demands, so neither the output nor the snapshots stop.
    model.endPreview(false); // the panel closes
    QCOMPARE(model.previewDemand(), 1);
    QVERIFY(model.outputRunning());
    QVERIFY(pipeline.wantsSnapshots);

    model.endPreview(true); // the editor closes
    QCOMPARE(model.previewDemand(), 0);
    QCOMPARE(model.snapshotDemand(), 0);
    QVERIFY(!pipeline.wantsSnapshots);
    QVERIFY(!model.outputRunning());

    // Never below 0; each end still polls.
    rig.fakes.log.clear();
    model.endPreview(true);
    QCOMPARE(model.previewDemand(), 0);
    QCOMPARE(model.snapshotDemand(), 0);
    // With no device published a poll tries to connect once, so one sink.connect entry shows that
    // the surplus end polled.
    QCOMPARE(rig.fakes.log.count(QStringLiteral("sink.connect")), 1);
    // Had the count dropped to -1, this begin would only bring it back to 0 and the output would
    // stay off.
    model.beginPreview(false);
    QVERIFY(model.outputRunning());
}

void TestAppModelOutput::nothingIsDecidedWhileLoading()
{
    AppModelRig rig;
    AppModel &model = rig.make();
    // Each of these three calls could start the output on a loaded model. Before start() they must
    // leave the pipeline alone.
    model.beginPreview(false);
    model.setCameraMode(CameraMode::alwaysOn);
    model.updateOutput();
    QVERIFY(!model.outputRunning());
    QCOMPARE(rig.fakes.pipeline.starts.size(), 0);
    // The demand is counted, and decided once loading has ended.
    model.start();
    QCOMPARE(model.previewDemand(), 1);
    QVERIFY(model.outputRunning());
}

void TestAppModelOutput::pollKeepsTheSinkConnected_data()
{
    // "deviceNow" is the device id the next poll finds, empty for no device; "connectedTo" is the
    // id the sink is joined to afterwards, with 0 for none.
    QTest::addColumn<std::optional<int>>("deviceNow");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<quint32>("connectedTo");
    QTest::newRow("same device") << std::optional<int>(7) << QStringList() << true << 7u;
    // A changed id means that the old connection leads nowhere, so the sink is disconnected before
    // it joins device 8.
    QTest::newRow("replaced by a new build")
        << std::optional<int>(8) << QStringList{QStringLiteral("sink.disconnect"), QStringLiteral("sink.connect")}
        << true << 8u;
    // The connection attempt is made even when the device has gone; it fails and leaves the sink
    // unconnected.
    QTest::newRow("gone") << std::optional<int>()
                          << QStringList{QStringLiteral("sink.disconnect"), QStringLiteral("sink.connect")} << false
                          << 0u;
}

void TestAppModelOutput::pollKeepsTheSinkConnected()
{
    QFETCH(std::optional<int>, deviceNow);
    QFETCH(QStringList, calls);
    QFETCH(bool, connected);
    QFETCH(quint32, connectedTo);

    AppModelRig rig;
    rig.publishDevice(7, clients(1));
    AppModel &model = rig.started();
    QVERIFY(model.sinkConnected());
    QVERIFY(model.outputRunning());

    rig.fakes.sink.device = deviceNow ? std::optional<std::uint32_t>(*deviceNow) : std::nullopt;
    // Drops the calls made at start-up, so the comparison below sees this one poll alone.
    rig.fakes.log.clear();
    model.pollOutput();
    QCOMPARE(rig.fakes.log.matching(QStringLiteral("sink.")), calls);
    QCOMPARE(model.sinkConnected(), connected);
    QCOMPARE(rig.fakes.sink.connectedID, connectedTo);
    // The count goes with the connection: once disconnected it is unknown again, not the last
    // value read.
    QCOMPARE(model.virtualCameraClients(), connected ? clients(1) : absent);
    // Without clients or demand the output stops.
    QCOMPARE(model.outputRunning(), connected);
    // The extension's status is brought up to date by the same poll.
    QCOMPARE(model.extensionManager().status().kind(), connected ? Kind::installed : Kind::notInstalled);
}

void TestAppModelOutput::missingCameraIsTriedOncePerPoll()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    rig.fakes.log.clear();
    rig.advance(3.0);
    // Three seconds hold three polls with one attempt each; a failed attempt is not repeated
    // before the next tick.
    QCOMPARE(rig.fakes.log.count(QStringLiteral("sink.connect")), 3);
    QVERIFY(!model.sinkConnected());
    QVERIFY(!model.virtualCameraClients());

    // The extension comes up: connected within the next second.
    rig.publishDevice(9, clients(0));
    rig.advance(1.0);
    QVERIFY(model.sinkConnected());
    QCOMPARE(model.virtualCameraClients(), clients(0));
    // Connected but with a readable count of 0, so there is still no reason to run.
    QVERIFY(!model.outputRunning());
    rig.fakes.log.clear();
    rig.advance(2.0);
    // Once connected, the polls leave the connection alone.
    QCOMPARE(rig.fakes.log.count(QStringLiteral("sink.connect")), 0);
}

void TestAppModelOutput::idlePollSendsNoNotice()
{
    AppModelRig rig;
    rig.publishDevice(7, clients(0));
    AppModel &model = rig.started();
    rig.fakes.camera.effects.portrait = true; // only read while running with effects possible
    QSignalSpy changed(&model, &AppModel::changed);
    rig.advance(5.0);
    // Five timed polls and this direct one find the same state, so none of them may send
    // changed().
    model.pollOutput();
    QCOMPARE(changed.size(), 0);
}

void TestAppModelOutput::clientCountChangeDecidesAtOnce()
{
    AppModelRig rig;
    rig.publishDevice(7, clients(0));
    AppModel &model = rig.started();
    QVERIFY(!model.outputRunning());

    // A call application opens the camera: the poll runs on the next turn of
    // the main loop, not at the next tick.
    rig.fakes.sink.changeClientCount(1);
    // The sink's callback only queues a poll. advance(0) then runs it without letting the clock
    // reach the next tick.
    QVERIFY(!model.outputRunning());
    rig.advance(0);
    QVERIFY(model.outputRunning());
    QCOMPARE(model.virtualCameraClients(), clients(1));

    rig.fakes.sink.changeClientCount(0);
    rig.advance(0);
    QVERIFY(!model.outputRunning());
}

void TestAppModelOutput::cameraIDForOutput_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<std::optional<QString>>("expected");
    const QString unlisted = QStringLiteral("usb-Unplugged-video-index0");
    // Four access states with three selections each. Of these twelve rows just one yields a
    // camera: access authorized and the selected id present in the list.
    for (const Access access : {Access::notDetermined, Access::restricted, Access::denied, Access::authorized}) {
        const bool authorised = access == Access::authorized;
        QTest::addRow("access %d, listed", int(access))
            << access << deskCamera << (authorised ? std::optional<QString>(deskCamera) : std::nullopt);
        QTest::addRow("access %d, no camera", int(access))
            << access << CameraInfo::noCameraID() << std::optional<QString>();
        QTest::addRow("access %d, unlisted", int(access)) << access << unlisted << std::optional<QString>();
    }
}

void TestAppModelOutput::cameraIDForOutput()
{
    QFETCH(Access, access);
    QFETCH(QString, selected);
    QFETCH(std::optional<QString>, expected);
    AppModelRig rig;
    rig.fakes.cameraAuthorization.current = access;
    rig.fakes.settings.setString(AppSettingsKeys::selectedCameraID, selected);
    AppModel &model = rig.started();
    QCOMPARE(model.cameraAccess(), access);
    QCOMPARE(model.cameraIDForOutput(), expected);
    model.beginPreview(false);
    // The output starts in each row, even without a usable camera; it is then started with no id.
    QCOMPARE(rig.fakes.pipeline.starts, Starts{expected});
}

void TestAppModelOutput::refreshCameras_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<std::optional<QString>>("systemDefault");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("chosen");
    // The order of preference when nothing is stored: the system default if it is in the list,
    // otherwise the first camera listed.
    QTest::newRow("nothing chosen, default listed")
        << QStringList{deskCamera, roomCamera} << std::optional<QString>(roomCamera) << QString() << roomCamera;
    QTest::newRow("nothing chosen, default not listed")
        << QStringList{deskCamera, roomCamera} << std::optional<QString>(QStringLiteral("built-in")) << QString()
        << deskCamera;
    QTest::newRow("nothing chosen, no default (V4L2): the first")
        << QStringList{roomCamera, deskCamera} << std::optional<QString>() << QString() << roomCamera;
    QTest::newRow("an external camera only")
        << QStringList{roomCamera} << std::optional<QString>() << QString() << roomCamera;
    QTest::newRow("no cameras") << QStringList() << std::optional<QString>() << QString() << QString();
    // Choosing no camera is a choice like any other and must not be replaced by the default, even
    // though one is available.
    QTest::newRow("no camera chosen on purpose") << QStringList{deskCamera} << std::optional<QString>(deskCamera)
                                                 << CameraInfo::noCameraID() << CameraInfo::noCameraID();
    QTest::newRow("a choice that is unplugged stays")
        << QStringList{deskCamera} << std::optional<QString>() << roomCamera << roomCamera;
}

void TestAppModelOutput::refreshCameras()
{
    QFETCH(QStringList, listed);
    QFETCH(std::optional<QString>, systemDefault);
    QFETCH(QString, selected);
    QFETCH(QString, chosen);
    AppModelRig rig;
    // The rig comes with cameras of its own, which would change what "first" and "default" mean in
    // a row.
    rig.fakes.camera.cameras.clear();
    for (const QString &id : listed)
        rig.fakes.camera.cameras.push_back({id, id.toUpper()});
    rig.fakes.camera.defaultCamera = systemDefault;
    // The key is left unset when nothing was chosen, which is the state of a first launch.
    if (!selected.isEmpty())
        rig.fakes.settings.setString(AppSettingsKeys::selectedCameraID, selected);

    AppModel &model = rig.started();
    QCOMPARE(model.cameras().size(), listed.size());
    QCOMPARE(model.selectedCameraID(), chosen);
    // An automatic choice is stored at once, just like one made by the user.
    QCOMPARE(rig.fakes.settings.string(AppSettingsKeys::selectedCameraID), std::optional<QString>(chosen));

    // While the output runs, every refresh starts it again on the camera it
    // may use now.
    model.beginPreview(false);
    model.refreshCameras();
    // One start comes from beginPreview() and one from the refresh.
    QCOMPARE(rig.fakes.pipeline.starts.size(), 2);
    // For the unplugged choice this is no camera at all, although the selection itself stays.
    QCOMPARE(rig.fakes.pipeline.starts.last(), model.cameraIDForOutput());
}

void TestAppModelOutput::unpluggedCameraRunsOnBlackAndComesBack()
{
    AppModelRig rig;
    FakeCameraCapture &camera = rig.fakes.camera;
    AppModel &model = rig.started();
    model.beginPreview(false);
    model.setSelectedCameraID(roomCamera);
    QCOMPARE(rig.fakes.pipeline.starts.last(), std::optional<QString>(roomCamera));

    // Unplugged: the watcher reports it, the output goes on black and the
    // choice stays.
    camera.cameras.pop_back();
    rig.fakes.cameraWatcher.camerasChanged();
    QCOMPARE(model.cameras().size(), 1);
    QCOMPARE(model.selectedCameraID(), roomCamera);
    // The callback is handled directly: the restart is visible without advancing the clock.
    QCOMPARE(rig.fakes.pipeline.starts.last(), std::nullopt);

    camera.cameras.push_back({roomCamera, QStringLiteral("Room Camera")});
    rig.fakes.cameraWatcher.camerasChanged();
    QCOMPARE(rig.fakes.pipeline.starts.last(), std::optional<QString>(roomCamera));
}

void TestAppModelOutput::accessIsAskedOnceAndAnsweredLater()
{
    AppModelRig rig;
    FakeCameraAuthorization &authorization = rig.fakes.cameraAuthorization;
    authorization.current = Access::notDetermined;
    AppModel &model = rig.started();
    model.beginPreview(false);
    // Start-up has already asked, so the preview must not ask a second time while the answer is
    // pending.
    QCOMPARE(rig.fakes.log.count(QStringLiteral("cameraAuthorization.request")), 1);
    // The output does not wait for the answer; it runs without a camera until access is given.
    QCOMPARE(rig.fakes.pipeline.starts, Starts{std::nullopt});

    authorization.answer(Access::authorized);
    QCOMPARE(model.cameraAccess(), Access::notDetermined); // on the next turn of the main loop
    rig.advance(0);
    QCOMPARE(model.cameraAccess(), Access::authorized);
    // The refresh and the answer each start the running output on the camera.
    QCOMPARE(rig.fakes.pipeline.starts, (Starts{std::nullopt, deskCamera, deskCamera}));

    // Access is settled by now, so an explicit request does not reach the system again and the
    // count stays at 1.
    model.requestCameraAccess();
    QCOMPARE(rig.fakes.log.count(QStringLiteral("cameraAuthorization.request")), 1);

    // A refusal is not asked about again.
    AppModelRig denied;
    denied.fakes.cameraAuthorization.current = Access::denied;
    denied.started().requestCameraAccess();
    QCOMPARE(denied.fakes.log.count(QStringLiteral("cameraAuthorization.request")), 0);
}

void TestAppModelOutput::statusText_data()
{
    QTest::addColumn<ExtensionStatus>("status");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<std::optional<qint64>>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("installed, not connected")
        << ExtensionStatus(Kind::installed) << false << absent << QStringLiteral("Connecting to virtual camera\u2026");
    QTest::newRow("installed, count unreadable")
        << ExtensionStatus(Kind::installed) << true << absent << QStringLiteral("Virtual camera connected");
    // A known count decides the words: 0 invites the user to pick the camera, 1 takes the
    // singular, and from 2 on the plural is used.
    QTest::newRow("installed, 0") << ExtensionStatus(Kind::installed) << true << clients(0)
                                  << QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in your call app");
    QTest::newRow("installed, 1") << ExtensionStatus(Kind::installed) << true << clients(1)
                                  << QStringLiteral("Live in 1 app");
    QTest::newRow("installed, 2") << ExtensionStatus(Kind::installed) << true << clients(2)
                                  << QStringLiteral("Live in 2 apps");
    QTest::newRow("installed, 12") << ExtensionStatus(Kind::installed) << true << clients(12)
                                   << QStringLiteral("Live in 12 apps");

    struct Row {
        ExtensionStatus status;
        const char *text;
    };
    // A failed installation shows the short text only; its detailed reason does not appear in the
    // status line.
    const Row others[]
        = {{Kind::unknown, "Checking\u2026"},
           {Kind::notInstalled, "Virtual camera not installed"},
           {Kind::installing, "Installing\u2026"},
           {Kind::needsApproval, "Waiting for your approval"},
           {Kind::rebootRequired, "Restart to finish"},
           {Kind::wrongLocation, "Open Quorvel from its installed location"},
           {ExtensionStatus::failed(QStringLiteral("Couldn't install (error 1): no.")), "Installation failed"}};
    // The other statuses say the same whatever the sink does.
    for (const Row &row : others) {
        // Tries the two extremes of the sink, fully absent and in use by 2 clients, so seven
        // statuses give fourteen rows. debugText() keeps their names apart.
        for (const auto &[connected, count] : {std::pair{false, absent}, std::pair{true, clients(2)}})
            QTest::addRow("%s, %s", qPrintable(row.status.debugText()), connected ? "live" : "not connected")
                << row.status << connected << count << QString::fromUtf8(row.text);
    }
}

void TestAppModelOutput::statusText()
{
    QFETCH(ExtensionStatus, status);
    QFETCH(bool, connected);
    QFETCH(std::optional<qint64>, count);
    QFETCH(QString, text);
    // Called without a bridge state, so the "Ready" text speaks of a call app in general; the
    // version with bridges is tested further down.
    QCOMPARE(AppModel::statusText(status, connected, count), text);
}

void TestAppModelOutput::statusTextFollowsThePoll()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    // No device is there yet after the start, and the status already says that the installation is
    // under way.
    QCOMPARE(model.statusText(), QStringLiteral("Installing\u2026"));
    rig.publishDevice(7, clients(2));
    // One second is one poll: it finds the device, connects and reads the count of 2.
    rig.advance(1.0);
    QCOMPARE(model.statusText(), QStringLiteral("Live in 2 apps"));

    AppModelRig outside;
    outside.fakes.location.programPath = QStringLiteral("/home/quorvel/Downloads/quorvel");
    QCOMPARE(outside.started().statusText(), QStringLiteral("Open Quorvel from its installed location"));
    // Started from outside its installed location, the model must not even request the activation.
    QCOMPARE(outside.fakes.systemExtensions.count(SystemExtensionRequestKind::activation), 0);
}

void TestAppModelOutput::statusSaysWhoCanSeeTheCamera_data()
{
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<QString>("ready");
    QTest::addColumn<QString>("details");
    // Each way that is missing adds its own advice to the details. The two texts are shared,
    // because the "neither" row needs both, PipeWire first.
    const QString pipeWireAdvice = QStringLiteral(
        "For browsers and PipeWire apps, start PipeWire (systemctl --user start pipewire wireplumber); browsers also "
        "need the desktop portal (xdg-desktop-portal).");
    const QString loopbackAdvice = QStringLiteral(
        "For apps that use /dev/video, install v4l2loopback-dkms and load it with:\nsudo modprobe v4l2loopback "
        "devices=1 card_label=Quorvel exclusive_caps=1");
    QTest::newRow("PipeWire only") << Reach::pipeWireOnly
                                   << QStringLiteral(
                                          "Ready \u2013 choose \u201CQuorvel\u201D in browsers and PipeWire apps")
                                   << QStringLiteral("Browsers and PipeWire apps can see the camera.\n")
            + loopbackAdvice;
    // The device path must agree with the one that bridgeState() gives for the loopback cases.
    QTest::newRow("loopback only")
        << Reach::loopbackOnly << QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in apps that use /dev/video3")
        << QStringLiteral("Apps that use /dev/video3 can see the camera.\n") + pipeWireAdvice;
    QTest::newRow("both") << Reach::both
                          << QStringLiteral(
                                 "Ready \u2013 choose \u201CQuorvel\u201D in browsers, PipeWire apps and apps "
                                 "that use /dev/video3")
                          << QStringLiteral(
                                 "Browsers, PipeWire apps and apps that use /dev/video3 can see the camera.");
    QTest::newRow("neither") << Reach::neither
                             << QStringLiteral(
                                    "No call app can see the camera \u2013 start PipeWire or load v4l2loopback")
                             << QStringLiteral("Only Quorvel's own reader can open the camera now.\n") + pipeWireAdvice
            + u'\n' + loopbackAdvice;
}

void TestAppModelOutput::statusSaysWhoCanSeeTheCamera()
{
    QFETCH(Reach, reach);
    QFETCH(QString, ready);
    QFETCH(QString, details);
    const vcam::BridgeState state = bridgeState(reach);
    const ExtensionStatus installed(Kind::installed);
    // The bridges change the words only here, where the sink is connected and nobody reads yet.
    QCOMPARE(AppModel::statusText(installed, true, clients(0), state), ready);
    QCOMPARE(CameraReach::details(state), details);
    QCOMPARE(CameraReach::reachesAny(state), reach != Reach::neither);
    // Readers are readers, whichever way they came; the others are unchanged.
    QCOMPARE(AppModel::statusText(installed, true, clients(2), state), QStringLiteral("Live in 2 apps"));
    QCOMPARE(AppModel::statusText(installed, true, absent, state), QStringLiteral("Virtual camera connected"));
    QCOMPARE(AppModel::statusText(installed, false, absent, state),
             QStringLiteral("Connecting to virtual camera\u2026"));
}

void TestAppModelOutput::bridgesFollowThePollAndTheirChanges()
{
    AppModelRig rig;
    // Set before the device is published, so the first connection already reports a bridge state.
    rig.fakes.sink.bridges = bridgeState(Reach::neither);
    rig.publishDevice(7, clients(0));
    AppModel &model = rig.started();
    rig.advance(1.0);
    QCOMPARE(model.cameraBridges(), std::optional(bridgeState(Reach::neither)));
    // Created after that first report, so the counts below include later changes only.
    QSignalSpy changed(&model, &AppModel::cameraBridgesChanged);
    // The extension says so at once: no poll needed.
    rig.fakes.sink.changeBridges(bridgeState(Reach::both));
    rig.advance(0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.cameraBridges(), std::optional(bridgeState(Reach::both)));
    rig.advance(AppModel::pollInterval);
    QCOMPARE(changed.count(), 1); // an idle poll sends no notice
    // An extension that does not say leaves the words as they were.
    rig.fakes.sink.changeBridges(std::nullopt);
    rig.advance(0);
    QCOMPARE(model.statusText(), QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in your call app"));
    // Disconnected: nothing is known.
    rig.fakes.sink.changeBridges(bridgeState(Reach::both));
    rig.fakes.sink.device.reset();
    rig.fakes.sink.connectedID = 0;
    rig.advance(AppModel::pollInterval);
    QCOMPARE(model.cameraBridges(), std::nullopt);
}

void TestAppModelOutput::videoEffects_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<bool>("studioLight");
    QTest::addColumn<bool>("centerStage");
    QTest::addColumn<std::optional<QString>>("note");
    // The note lists the active effects in a fixed order, with "is" for one and "are" for more,
    // and is absent when none is on.
    QTest::newRow("none") << false << false << false << std::optional<QString>();
    QTest::newRow("Studio Light alone") << false << true << false
                                        << std::optional<QString>(
                                               QStringLiteral("Studio Light is on for Quorvel's camera"));
    QTest::newRow("Portrait and Center Stage")
        << true << false << true
        << std::optional<QString>(QStringLiteral("Portrait, Center Stage are on for Quorvel's camera"));
    QTest::newRow("all three") << true << true << true
                               << std::optional<QString>(QStringLiteral(
                                      "Portrait, Studio Light, Center Stage are on for Quorvel's camera"));
}

void TestAppModelOutput::videoEffects()
{
    QFETCH(bool, portrait);
    QFETCH(bool, studioLight);
    QFETCH(bool, centerStage);
    QFETCH(std::optional<QString>, note);
    AppModelRig rig;
    rig.fakes.camera.effects = {portrait, studioLight, centerStage};
    AppModel &model = rig.started();
    model.beginPreview(false);

    // Read only while the output runs on a camera mode that allows effects.
    rig.advance(1.0);
    // The effects are already set in the fake, but no camera format has been reported, so the poll
    // must not read them.
    QVERIFY(model.videoEffects().isEmpty());
    // The true marks a format that allows effects. The report takes a hop over the main loop, so
    // that has to run before the poll that reads the effects.
    rig.fakes.camera.reportFormat(QStringLiteral("1280\u00D7720, standard mode"), true);
    AppModelRig::runMainLoopHops();
    rig.advance(1.0);
    QCOMPARE(model.videoEffectsNote(), note);
    // Each bool counts as 0 or 1, so the sum is the number of effects switched on.
    QCOMPARE(model.videoEffects().size(), int(portrait) + int(studioLight) + int(centerStage));

    // Stopping makes the effects unknown again, although the fake still reports them as on.
    model.endPreview(false);
    rig.advance(1.0);
    QVERIFY(model.videoEffects().isEmpty());
    QVERIFY(!model.videoEffectsNote());
}

void TestAppModelOutput::openVideoEffects_data()
{
    // The number of the first attempt, counted from 0, that finds the camera running. The panel
    // opens 0.3 s after that attempt: attempt 3 comes at 0.6 s, which gives 0.9 s. If the camera
    // never runs, the attempts end at 4.0 s and the panel opens anyway at 4.3 s.
    QTest::addColumn<int>("runningFromAttempt"); // -1: never
    QTest::addColumn<double>("opensAt");
    QTest::newRow("camera never runs") << -1 << 4.3;
    QTest::newRow("camera runs from the fourth try") << 3 << 0.9;
    QTest::newRow("camera already runs") << 0 << 0.3;
}

void TestAppModelOutput::openVideoEffects()
{
    QFETCH(int, runningFromAttempt);
    QFETCH(double, opensAt);
    AppModelRig rig;
    AppModel &model = rig.started();
    FakeCameraCapture &camera = rig.fakes.camera;
    camera.running = runningFromAttempt == 0;

    // Attempts come every 0.2 s; the camera comes up just before its one.
    model.openVideoEffects(0);
    double elapsed = 0;
    if (runningFromAttempt > 0) {
        // For attempt 3 this is 0.5 s, between the tries at 0.4 s and 0.6 s, so it is clear which
        // one sees the camera first.
        elapsed = runningFromAttempt * 0.2 - 0.1;
        rig.advance(elapsed);
        camera.running = true;
    }
    // Stops 0.01 s short of the expected moment, and the next step passes it by as much. The
    // margin pins down the time without depending on exact floating-point sums.
    rig.advance(opensAt - elapsed - 0.01);
    QCOMPARE(camera.panelOpenings, 0);
    rig.advance(0.02);
    QCOMPARE(camera.panelOpenings, 1);
    // Well past the last possible attempt: no leftover timer may open the panel a second time.
    rig.advance(10);
    QCOMPARE(camera.panelOpenings, 1);
}

void TestAppModelOutput::picturesReachTheStoresWhileRunning()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    model.beginPreview(true);
    const QImage preview = picture(0xff336699);
    const QImage snapshot = picture(0xff996633);
    rig.fakes.pipeline.deliverPreview(preview);
    rig.fakes.pipeline.deliverSnapshot(snapshot);
    QVERIFY(!model.outputFrames().hasImage()); // on the main loop, not in the video queue's call
    AppModelRig::runMainLoopHops();
    // Previews and snapshots go to separate stores; the two colours would reveal a mix-up.
    QCOMPARE(model.outputFrames().image(), preview);
    QCOMPARE(model.cameraFrames().image(), snapshot);
}

void TestAppModelOutput::snapshotNotices_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<int>("notices");
    QTest::addColumn<bool>("shownAfter");
    // An empty snapshot on an empty store changes nothing and must stay silent, while one that
    // removes a picture is a change.
    QTest::newRow("none on none") << false << false << 0 << false;
    QTest::newRow("none clears a shown one") << true << false << 1 << false;
    QTest::newRow("a picture") << false << true << 1 << true;
    QTest::newRow("a picture over a picture") << true << true << 1 << true;
}

void TestAppModelOutput::snapshotNotices()
{
    QFETCH(bool, shown);
    QFETCH(bool, delivered);
    QFETCH(int, notices);
    QFETCH(bool, shownAfter);
    AppModelRig rig;
    AppModel &model = rig.started();
    model.beginPreview(true);
    if (shown) {
        rig.fakes.pipeline.deliverSnapshot(picture(0xff000000));
        AppModelRig::runMainLoopHops();
    }
    // Created after the first picture has arrived, so only the delivery under test is counted.
    QSignalSpy changes(&model.cameraFrames(), &FrameStore::imageChanged);
    rig.fakes.pipeline.deliverSnapshot(delivered ? std::optional<QImage>(picture(0xffffffff)) : std::nullopt);
    AppModelRig::runMainLoopHops();
    QCOMPARE(changes.size(), notices);
    QCOMPARE(model.cameraFrames().hasImage(), shownAfter);
}

void TestAppModelOutput::picturesFromBeforeAStopAreDropped_data()
{
    QTest::addColumn<bool>("startedAgain");
    QTest::newRow("stopped") << false;
    QTest::newRow("stopped and started again") << true;
}

void TestAppModelOutput::picturesFromBeforeAStopAreDropped()
{
    QFETCH(bool, startedAgain);
    AppModelRig rig;
    AppModel &model = rig.started();
    model.beginPreview(true);

    // Made by the last tick before the stop, still on its way to the main
    // loop when the stop clears the stores.
    rig.fakes.pipeline.deliverPreview(picture(0xffaa0000));
    rig.fakes.pipeline.deliverSnapshot(picture(0xff00aa00));
    // This takes away the last demand, so the output stops and clears the stores while both
    // pictures are still queued.
    model.endPreview(true);
    // After a restart the output is running again, so checking for that alone would let the old
    // pictures in. They have to be matched to the run that made them.
    if (startedAgain)
        model.beginPreview(true);
    AppModelRig::runMainLoopHops();
    QVERIFY(!model.outputFrames().hasImage());
    QVERIFY(!model.cameraFrames().hasImage());

    // Pictures of the output that runs now are shown.
    rig.fakes.pipeline.deliverPreview(picture(0xff0000aa));
    AppModelRig::runMainLoopHops();
    // After a stop without a restart, even a newly delivered picture is not shown.
    QCOMPARE(model.outputFrames().hasImage(), startedAgain);
}

void TestAppModelOutput::modelGoneWithWorkPending()
{
    AppModelRig rig;
    rig.fakes.cameraAuthorization.current = Access::notDetermined;
    AppModel &model = rig.started();
    // Start-up has asked for camera access, and the answer is held back until the model is gone.
    QCOMPARE(rig.fakes.cameraAuthorization.pending.size(), 1);
    model.beginPreview(true);
    model.openVideoEffects(0);
    // These deliveries, together with the client change and the timers of openVideoEffects(),
    // leave work queued in several places when the model is destroyed.
    rig.fakes.pipeline.deliverPreview(picture(0xff123456));
    rig.fakes.pipeline.deliverSnapshot(std::nullopt);
    rig.fakes.camera.reportFormat(QStringLiteral("1280\u00D7720, standard mode"), false);
    rig.fakes.sink.changeClientCount(3);
    QVERIFY(rig.fakes.scheduler.pendingCount() > 0);

    rig.model.reset();
    // Everything still on its way finds no model, and the services' callbacks
    // do nothing now.
    AppModelRig::runMainLoopHops();
    // Cleared after the reset, so the calls made while the model shut down do not count; from here
    // on the log has to stay empty.
    rig.fakes.log.clear();
    // Long enough for many polls and for the 4.3 s at which the effects panel would open by
    // itself.
    rig.advance(30);
    // Each callback the model had set is now used once more, the pending access answer included.
    // None may reach the destroyed object.
    rig.fakes.sink.changeClientCount(0);
    rig.fakes.cameraWatcher.camerasChanged();
    rig.fakes.pipeline.deliverPreview(picture(0xff654321));
    rig.fakes.camera.reportFormat(QStringLiteral("again"), true);
    rig.fakes.cameraAuthorization.answer(Access::authorized);
    AppModelRig::runMainLoopHops();
    rig.advance(30);
    // An empty log means that no leftover callback or timer called a service.
    QCOMPARE(rig.fakes.log.entries(), QStringList());
    QCOMPARE(rig.fakes.camera.panelOpenings, 0);
}

QTEST_MAIN(TestAppModelOutput)
#include "tst_appmodeloutput.moc"
