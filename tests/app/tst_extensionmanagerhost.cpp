/*
 * Takes one extension through install, replacement by a higher build and removal, with a real
 * SystemExtensionHost behind the manager and FakeServices supplying the rest. The phases share the
 * same folders and the same running device, so each depends on the one before it. The test itself
 * plays the part of the camera watcher: it finds the device's pid in the registry, then tells the
 * manager through cameraPresenceChanged.
 */
#include "Quorvel/app/ExtensionManager.h"
#include "platform/sysext/SystemExtensionHost.h"
#include "platform/sysext/SystemExtensionInstaller.h"
#include "platform/vcam/Registry.h"
#include "tests/support/PollFor.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tools/fakes/ExtensionBundles.h"
#include "tools/fakes/FakeServices.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
using Kind = ExtensionStatus::Kind;

namespace {
// Applies to each poll separately, so a slow run can take several times this long in total.
constexpr int timeoutMs = 30000;

// Zero stands for no registered device. Only the first entry is read, so the test counts on there
// being no second device.
qint64 devicePid()
{
    const auto devices = vcam::Registry::devices();
    return devices.isEmpty() ? 0 : devices.first().pid;
}
} // namespace

// The manager on the real host, in a temporary home where the application is
// installed under ~/.local: the user's first start, an upgrade, a removal.
class TestExtensionManagerHost : public QObject {
    Q_OBJECT
private slots:
    void installUpgradeAndRemove();
};

void TestExtensionManagerHost::installUpgradeAndRemove()
{
    RuntimeFolder runtime;
    QTemporaryDir home;
    ScopedEnvironment env;
    env.set("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    env.set("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/state"))));
    env.set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    env.set("QUORVEL_SYSEXT_MODE", "process");
    const QString program = home.filePath(QStringLiteral(".local/bin/quorvel"));
    const SystemExtensionPaths paths = SystemExtensionPaths::fromEnvironment(program);
    const QString identifier = QString::fromLatin1(FakeServices::extensionIdentifier);
    // A failed QVERIFY or QCOMPARE returns from the function, and this guard still deactivates the
    // extension then. It is declared after the environment and folders, so it runs before they are
    // torn down.
    auto cleanup = qScopeGuard([&] { SystemExtensionInstaller(paths).deactivate(identifier); });
    writeExtensionBundle(paths.bundlesFolder, QStringLiteral("3"), identifier, QStringLiteral(QUORVEL_EXTENSION_BIN));

    // First start: nothing installed, the device absent, so it installs.
    {
        // The host is declared before the manager that uses it, so it is destroyed after it.
        SystemExtensionHost host(paths);
        FakeServices fakes;
        fakes.location = ApplicationLocation::forProgram(program, home.path());
        fakes.systemExtensionsOverride = &host;
        ExtensionManager manager(fakes.services());
        QVERIFY(manager.isInApplicationsFolder());
        manager.cameraPresenceChanged(false);
        QCOMPARE(manager.status(), ExtensionStatus(Kind::notInstalled));
        manager.install();
        QCOMPARE(manager.status(), ExtensionStatus(Kind::installing));
        QVERIFY(
            pollUntil([&] { return manager.awaitingDeviceSince().has_value(); }, [](bool b) { return b; }, timeoutMs));
        const qint64 pid = pollUntil([] { return devicePid(); }, [](qint64 p) { return p != 0; }, timeoutMs);
        QVERIFY(pid != 0);
        // Seeing the pid in the registry is not enough for the manager; the status is expected to
        // be installed once presence is reported.
        manager.cameraPresenceChanged(true);
        QCOMPARE(manager.status(), ExtensionStatus(Kind::installed));
        QCOMPARE(pollFor([&] { return manager.systemInfo(); },
                         std::optional<QString>(QStringLiteral("Build 3 \u00B7 switched on")), timeoutMs),
                 QStringLiteral("Build 3 \u00B7 switched on"));
    }

    // An upgraded installation with build 4: the first properties answer of
    // the run replaces the running build 3.
    writeExtensionBundle(paths.bundlesFolder, QStringLiteral("4"), identifier, QStringLiteral(QUORVEL_EXTENSION_BIN));
    // Taken before the second manager exists, as the baseline for the swap. A nonzero value also
    // shows that the device outlived the first host.
    const qint64 oldPid = devicePid();
    QVERIFY(oldPid != 0);
    SystemExtensionHost host(paths);
    FakeServices fakes;
    fakes.location = ApplicationLocation::forProgram(program, home.path());
    fakes.systemExtensionsOverride = &host;
    ExtensionManager manager(fakes.services());
    manager.cameraPresenceChanged(true);
    manager.checkProperties(false);
    QVERIFY(pollUntil([&] { return manager.didRequestUpdate(); }, [](bool b) { return b; }, timeoutMs));
    QCOMPARE(manager.status(), ExtensionStatus(Kind::installing));
    const QString upgraded = QStringLiteral("Build 4 \u00B7 switched on");
    QCOMPARE(pollFor([&] { return manager.systemInfo(); }, std::optional<QString>(upgraded), timeoutMs), upgraded);
    // Both the gap and the old process must be skipped: with oldPid 500, readings of 500 and 0
    // keep the poll going and 612 ends it.
    const qint64 newPid
        = pollUntil([] { return devicePid(); }, [oldPid](qint64 p) { return p != 0 && p != oldPid; }, timeoutMs);
    QVERIFY(newPid != 0 && newPid != oldPid);
    manager.cameraPresenceChanged(true);
    QCOMPARE(manager.status(), ExtensionStatus(Kind::installed));

    // Removal.
    manager.uninstall();
    QCOMPARE(pollFor([&] { return manager.status(); }, ExtensionStatus(Kind::notInstalled), timeoutMs),
             ExtensionStatus(Kind::notInstalled));
    // Read once without polling, so the device must already be unregistered when the status turns
    // to notInstalled.
    QCOMPARE(devicePid(), 0);
    QCOMPARE(pollFor([&] { return manager.systemInfo(); }, std::optional<QString>(QStringLiteral("Not installed")),
                     timeoutMs),
             QStringLiteral("Not installed"));
}

QTEST_GUILESS_MAIN(TestExtensionManagerHost)
#include "tst_extensionmanagerhost.moc"
