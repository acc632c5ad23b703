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
// each writes below the session's folders.
class TestProductionServices : public QObject {
    Q_OBJECT
private slots:
    void wiresEveryServiceToTheSession();
};

void TestProductionServices::wiresEveryServiceToTheSession()
{
    RuntimeFolder runtime;
    QTemporaryDir home;
    ScopedEnvironment env;
    env.set("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    env.set("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral("state"))));
    env.set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    env.set("QUORVEL_SYSEXT_MODE", "process");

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
    QVERIFY(!services.hotkeys.registerHotkey(18, 0x100, 1));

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

QTEST_MAIN(TestProductionServices)
#include "tst_productionservices.moc"
