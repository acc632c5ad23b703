#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/ExtensionManager.h"
#include "Quorvel/app/services/ProductionServices.h"
#include "platform/hotkeys/HotkeySession.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

// The production wiring in a temporary session: every service is there, and
// each writes below the session's folders. One session for the process: the
// template store is made once per process.
class TestProductionServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wiresEveryServiceToTheSession();
    void modelRunsOnTheProductionWiring();
    void syntheticCameraByEnvironment_data();
    void syntheticCameraByEnvironment();

private:
    QTemporaryDir m_home;
    ScopedEnvironment m_env;
};

void TestProductionServices::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env.set("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    m_env.set("XDG_STATE_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("state"))));
    m_env.set("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    m_env.set("QUORVEL_SYSEXT_MODE", "process");
}

void TestProductionServices::syntheticCameraByEnvironment_data()
{
    QTest::addColumn<QByteArray>("value"); // empty: unset
    QTest::addColumn<bool>("synthetic");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("synthetic") << QByteArray("synthetic") << true;
    QTest::newRow("another word") << QByteArray("fake") << false;
}

// For tests and demos on machines without a camera: the synthetic camera in
// place of the system's, and the output runs on its picture.
void TestProductionServices::syntheticCameraByEnvironment()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, synthetic);
    RuntimeFolder runtime;
    ScopedEnvironment env;
    if (value.isEmpty())
        env.unset("QUORVEL_CAMERA");
    else
        env.set("QUORVEL_CAMERA", value);

    ProductionServices production;
    AppServices services = production.services();
    const std::vector<CameraInfo> cameras = services.camera.availableCameras();
    const CameraInfo syntheticCamera{QStringLiteral("synthetic-camera"), QStringLiteral("Synthetic Camera")};
    if (!synthetic) {
        QVERIFY(std::find(cameras.cbegin(), cameras.cend(), syntheticCamera) == cameras.cend());
        return;
    }
    QCOMPARE(cameras, std::vector<CameraInfo>{syntheticCamera});
    services.pipeline.start(syntheticCamera.id);
    QTRY_VERIFY(services.camera.isRunning());
    services.pipeline.stop();
}

void TestProductionServices::wiresEveryServiceToTheSession()
{
    RuntimeFolder runtime;
    const QTemporaryDir &home = m_home;

    ProductionServices production;
    AppServices services = production.services();

    services.settings.setString(QStringLiteral("selectedCameraID"), QStringLiteral("__none__"));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("config/Quorvel/Quorvel.conf"))));
    QCOMPARE(services.settings.string(QStringLiteral("selectedCameraID")), QStringLiteral("__none__"));

    QVERIFY(services.systemExtensions.settingsLocations().contains(
        QUrl::fromLocalFile(home.filePath(QStringLiteral("data/quorvel/SystemExtensions"))).toString()));
    QCOMPARE(services.location.programPath, QCoreApplication::applicationFilePath());
    QVERIFY(!services.sink.findDevice());
    QVERIFY(!services.sink.connect());
    QVERIFY(!services.camera.defaultCameraID());
    QCOMPARE(services.cameraAuthorization.status(), CameraAuthorizationStatus::authorized);
    // Offscreen there is no display to grab keys on, and the reason says so.
    QCOMPARE(services.hotkeys.unavailableReason(), HotkeySession::noDisplayReason());
    QVERIFY(!services.hotkeys.registerHotkey({18, 0x100, 1}));

    // The output runs on black without a camera and stops again.
    services.pipeline.start(std::nullopt);
    QVERIFY(services.pipeline.isRunning());
    services.pipeline.stop();
    QVERIFY(!services.pipeline.isRunning());

    const double before = services.scheduler.now();
    bool ran = false;
    services.scheduler.schedule(0.01, [&] { ran = true; });
    QTRY_VERIFY(ran);
    QVERIFY(services.scheduler.now() > before);

    // A program in the build tree is not installed: nothing is activated.
    ExtensionManager manager(services);
    QVERIFY(!manager.isInApplicationsFolder());
    manager.install();
    QCOMPARE(manager.status().kind(), ExtensionStatus::Kind::wrongLocation);
}

void TestProductionServices::modelRunsOnTheProductionWiring()
{
    RuntimeFolder runtime;
    const QTemporaryDir &home = m_home;

    ProductionServices production;
    AppModel model(production.services());
    model.start();

    // The first launch registered the login item in the session's autostart
    // folder, and the settings went to the session's settings file.
    QVERIFY(model.launchAtLogin());
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("config/autostart/quorvel.desktop"))));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("config/Quorvel/Quorvel.conf"))));
    QVERIFY(!model.templates().isEmpty());
    QVERIFY(!model.sinkConnected());
    QVERIFY(!model.outputRunning());

    // A visible preview runs the output (on black: no camera here), and its
    // pictures reach the store on the main thread; a stop clears it for good.
    model.beginPreview(false);
    QVERIFY(model.outputRunning());
    QTRY_VERIFY_WITH_TIMEOUT(model.outputFrames().hasImage(), 10000);
    QCOMPARE(model.outputFrames().image().size(), QSize(640, 360));
    model.endPreview(false);
    QVERIFY(!model.outputRunning());
    QVERIFY(!model.outputFrames().hasImage());
    QTest::qWait(300);
    QVERIFY(!model.outputFrames().hasImage());
    production.services().store.waitForSaves();
}

QTEST_MAIN(TestProductionServices)
#include "tst_productionservices.moc"
