/*
 * Runs the installed program from start to removal, once per data row, against a temporary home
 * and a private X display. Control passes through one long test body in which each stage needs the
 * one before: install, display, optional tray, program, camera reader, second start, SIGTERM,
 * removal of the extension. Child processes are wrapped so that their output lands in files, and
 * the test learns about progress by polling those files, the device registry and the file system.
 * A failed check returns early, so cleanup sits in scope guards and destructors, which run in
 * reverse order of declaration.
 */
#include "platform/sysext/ISystemExtensionDelegate.h"
#include "platform/sysext/SystemExtensionHost.h"
#include "platform/sysext/SystemExtensionInstaller.h"
#include "platform/vcam/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PollFor.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString identifier = QStringLiteral("com.fenmoor.quorvel.Extension");
// Compared with the program's log byte for byte, so a change of wording there has to be made here
// as well.
const QByteArray fallbackLine = "no system tray: the panel opens as a window";

// Deadlines the program must keep; sanitizers slow everything down.
#if defined(__SANITIZE_ADDRESS__)
constexpr int slowdown = 3;
#else
// With a factor of 3, startMs becomes 30000 and quitMs 15000. setupMs is not scaled.
constexpr int slowdown = 1;
#endif
constexpr int startMs = 10000 * slowdown;
constexpr int quitMs = 5000 * slowdown;
// Waits for our own helpers (install, X server, tray), not for the program.
constexpr int setupMs = 120000;
// Counted as lines of the reader's output that contain " app ", see appFrames below.
constexpr int appFramesWanted = 30;

// Keeps the outcome of one removal request for the test to poll: either finished turns true or
// failure gets a text. The other callbacks need no answer here.
class Delegate final : public ISystemExtensionDelegate {
public:
    SystemExtensionReplacementAction actionForReplacingExtension(SystemExtensionRequestID,
                                                                 const SystemExtensionProperties &,
                                                                 const SystemExtensionProperties &) override
    {
        return SystemExtensionReplacementAction::replace;
    }
    void requestNeedsUserApproval(SystemExtensionRequestID) override { }
    // Set for whichever result value arrives; the test checks the effects of the removal itself
    // afterwards.
    void requestDidFinish(SystemExtensionRequestID, SystemExtensionResult) override { finished = true; }
    void requestFoundProperties(SystemExtensionRequestID, const QList<SystemExtensionProperties> &) override { }
    void requestDidFail(SystemExtensionRequestID, const SystemExtensionError &error) override
    {
        failure = error.localizedDescription;
    }
    bool finished = false;
    QString failure;
};

// A program run for the smoke test, its output going to a file in the logs.
class Logged {
public:
    // Returns without waiting for the start, so a program that cannot be started shows up in the
    // caller's first wait. Because the output goes straight to a file, the child cannot block on a
    // full pipe while the test is busy elsewhere.
    Logged(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
           const QString &logFile)
        : m_logFile(logFile)
    {
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(logFile);
        process.start();
    }
    ~Logged() { stop(); }
    // Kills at once, without a chance to clean up, and waits up to 10 seconds so that no zombie is
    // left. Calling it again after the process has ended does nothing, which lets the destructor
    // follow an explicit stop.
    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Reads the whole file anew on each call, so it can be polled while the child is still
    // writing. A file that cannot be opened gives empty bytes.
    QByteArray log() const
    {
        QFile file(m_logFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // state() changes only once QProcess has noticed the exit, and no event loop runs between the
    // checks of the test. The wait of 0 ms makes it look now, so a program that has just died does
    // not count as running.
    bool running() { return process.state() != QProcess::NotRunning && !process.waitForFinished(0); }

    QProcess process;

private:
    QString m_logFile;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first published camera, or nothing when the list is empty. Its pid is what the test later
// uses to tell one extension process from another.
std::optional<vcam::DeviceEntry> device()
{
    const auto devices = vcam::Registry::devices();
    return devices.isEmpty() ? std::nullopt : std::optional(devices.first());
}

} // namespace

// The installed program under a virtual X server, end to end: installed
// into ~/.local of a temporary home, started with the real camera extension
// in process mode, read by the camera reader like a call application, then
// stopped by SIGTERM. Once with a system tray (trayer), once without. The
// logs of a run that fails are kept beside the test.
class TestTraySmoke : public QObject {
    Q_OBJECT
private slots:
    void installedProgramRunsAndQuits_data();
    void installedProgramRunsAndQuits();
};

// The flag decides three things: whether a tray is started, which log folder is used, and whether
// the fallback line is expected.
void TestTraySmoke::installedProgramRunsAndQuits_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

void TestTraySmoke::installedProgramRunsAndQuits()
{
    QFETCH(bool, tray);
    const QString logs
        = QStringLiteral(QUORVEL_SMOKE_LOGS "/") + (tray ? QStringLiteral("tray") : QStringLiteral("window"));
    // Leftovers of an earlier failed run must go first: they could be mistaken for this run's
    // logs, and QFile::copy, used at the end, does not overwrite an existing file.
    QDir(logs).removeRecursively();
    QVERIFY(QDir().mkpath(logs));
    // Turns true only on the last line of the test. A failing QVERIFY or QCOMPARE returns before
    // that, and the guard then keeps the folder.
    bool passed = false;
    auto keepLogs = qScopeGuard([&] {
        if (passed)
            QDir(logs).removeRecursively();
        else
            qWarning("the logs of this run are kept in %s", qPrintable(logs));
    });

    // A home of its own, with the session's folders inside.
    QTemporaryDir home(QStringLiteral("/tmp/qvsmoke-XXXXXX"));
    QVERIFY(home.isValid());
    const QString local = home.filePath(QStringLiteral(".local"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // The XDG specification asks for a runtime folder that only its owner can enter.
    QCOMPARE(chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    // These must be set before the paths are taken from the environment and before
    // systemEnvironment() is copied for the children below, or they would point at the real home.
    ScopedEnvironment env;
    env.set("HOME", QFile::encodeName(home.path()));
    env.set("XDG_DATA_HOME", QFile::encodeName(local + QStringLiteral("/share")));
    env.set("XDG_STATE_HOME", QFile::encodeName(local + QStringLiteral("/state")));
    env.set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    env.set("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".cache"))));
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    env.set("QUORVEL_SYSEXT_MODE", "process");
    const QString program = local + QStringLiteral("/bin/quorvel");
    const SystemExtensionPaths paths = SystemExtensionPaths::fromEnvironment(program);
    // Whatever happens, no extension is left running.
    auto removeExtension = qScopeGuard([&] {
        // Runs on success too, after the program and the servers have been stopped by the later
        // declarations, and while the temporary home still exists.
        SystemExtensionInstaller(paths).deactivate(identifier);
        for (const QString &name :
             {QStringLiteral("state/quorvel/camera-extension.log"), QStringLiteral("state/quorvel/sysext.json"),
              QStringLiteral("share/Quorvel/templates.json")}) {
            // The files are copied out before the home is deleted and before keepLogs decides
            // about the folder. One that was not written yet is skipped, since the result of the
            // copy is ignored.
            const QString path = local + u'/' + name;
            QFile::copy(path, logs + u'/' + QFileInfo(path).fileName());
        }
    });

    // Installed as ./run.sh installs, so the program counts as installed.
    {
        Logged install(
            QStringLiteral(QUORVEL_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(QUORVEL_BINARY_DIR), QStringLiteral("--prefix"), local},
            QProcessEnvironment::systemEnvironment(), logs + QStringLiteral("/install.log"));
        // False when cmake could not be started at all, as well as when it takes longer than two
        // minutes.
        QVERIFY(install.process.waitForFinished(setupMs));
        QVERIFY2(install.process.exitCode() == 0, install.log().constData());
    }
    QVERIFY(QFileInfo(program).isExecutable());
    const QByteArray desktopEntry = readFile(local + QStringLiteral("/share/applications/quorvel.desktop"));
    // The entry has to carry the absolute, quoted path below the temporary prefix, not a path
    // fixed at build time.
    QVERIFY2(desktopEntry.contains("Exec=\"" + QFile::encodeName(program) + "\""), desktopEntry.constData());
    QVERIFY(QFileInfo::exists(local + QStringLiteral("/share/icons/hicolor/scalable/apps/quorvel.svg")));

    // A virtual X server; it names its display when it is ready.
    ChildProcess xserver(QStringLiteral("Xvfb"),
                         {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset")});
    // Declared before the guard that uses it, and left empty in the run without a tray.
    std::unique_ptr<Logged> trayHost;
    // Stopped gently, so the server leaves no lock or socket behind.
    auto stopServers = qScopeGuard([&] {
        // The tray goes first because it is a client of the X server.
        if (trayHost) {
            trayHost->process.terminate();
            trayHost->process.waitForFinished(10000);
        }
        xserver.process.terminate();
        xserver.process.waitForFinished(10000);
    });
    QVERIFY2(xserver.waitForLine("\n", setupMs), "Xvfb did not start (tools/deps.sh installs it)");
    // With -displayfd the server picks a free display itself and prints its number, so runs side
    // by side do not collide. An output of "99" and a line break becomes ":99".
    const QByteArray display = ':' + xserver.output.trimmed();
    QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    session.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    // Forces the X11 platform plugin, so that windows open on the virtual server whatever the
    // machine's session uses.
    session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Trays and settings of the machine's own session stay out.
    session.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    session.remove(QStringLiteral("WAYLAND_DISPLAY"));

    if (tray) {
        trayHost = std::make_unique<Logged>(QStringLiteral("trayer"),
                                            QStringList{QStringLiteral("--edge"), QStringLiteral("top"),
                                                        QStringLiteral("--align"), QStringLiteral("right")},
                                            session, logs + QStringLiteral("/trayer.log"));
        // The program may look for a tray right at its start, so it has to wait until the probe
        // has found one. The probe is handed 120000 ms and the test waits 130000 ms, which leaves
        // the probe time to report through its exit code.
        Logged probe(QStringLiteral(TRAY_PROBE), {QString::number(setupMs)}, session,
                     logs + QStringLiteral("/tray-probe.log"));
        QVERIFY(probe.process.waitForFinished(setupMs + 10000));
        QVERIFY2(probe.process.exitCode() == 0, "trayer did not become the tray (tools/deps.sh installs it)");
    }

    // The first start: the extension is installed from the bundle.
    Logged quorvel(program, {}, session, logs + QStringLiteral("/quorvel.log"));
    QVERIFY(quorvel.process.waitForStarted());
    QElapsedTimer started;
    started.start();
    const QString templates = local + QStringLiteral("/share/Quorvel/templates.json");
    // This wait and the one for the camera each get the full startMs, so both together may take up
    // to 20 seconds without a sanitizer. The elapsed times are only printed.
    QVERIFY2(pollUntil([&] { return QFileInfo::exists(templates); }, [](bool b) { return b; }, startMs),
             quorvel.log().constData());
    const auto published = pollUntil([] { return device(); }, [](const auto &d) { return d.has_value(); }, startMs);
    QVERIFY2(published, quorvel.log().constData());
    // Where the installed extension is expected: in a folder named after the build number, inside
    // the folder for copies.
    const QString copy = paths.copiesFolder + QStringLiteral("/") + QStringLiteral(QUORVEL_BUILD_NUMBER)
        + QStringLiteral("/quorvel-camera-extension");
    // The kernel's link shows which binary the camera process really runs. It must be the
    // installed copy, not the one inside the program's bundle.
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(published->pid)).symLinkTarget(), copy);
    qInfo("templates and the installed extension's camera after %lld ms", qint64(started.elapsed()));
    QVERIFY(quorvel.running());
    // The line must be there without a tray and absent with one. It is checked after the camera is
    // up, when the program has had time to decide.
    QCOMPARE(quorvel.log().contains(fallbackLine), !tray);

    // A call application: the output starts because it reads.
    Logged reader(local + QStringLiteral("/bin/quorvel-camera-reader"),
                  {QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"), QStringLiteral("60"),
                   QStringLiteral("--wait"), QStringLiteral("20000"), QStringLiteral("--print")},
                  session, logs + QStringLiteral("/reader.log"));
    const auto appFrames = [&] { return int(reader.log().count(" app ")); };
    // The 20 seconds on top match the --wait value given to the reader. The deadline is then 30
    // seconds, or 50 with a sanitizer, both below the 60 seconds the reader is asked to run.
    QVERIFY2(pollUntil(
                 appFrames, [](int n) { return n >= appFramesWanted; }, startMs + 20000)
                 >= appFramesWanted,
             reader.log().right(2000).constData());
    qInfo("%d application frames after %lld ms", appFrames(), qint64(started.elapsed()));
    reader.stop();

    // A second start tells this one and leaves; it opens nothing.
    {
        Logged second(program, {}, session, logs + QStringLiteral("/quorvel-second.log"));
        // The second process has to end by itself with code 0, while the first one is checked to
        // be still running afterwards.
        QVERIFY(second.process.waitForFinished(startMs));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.process.exitCode() == 0, second.log().constData());
    }
    QVERIFY(quorvel.running());

    // SIGTERM: the program writes what is pending and leaves.
    const QByteArray before = readFile(templates);
    // An unreadable file gives empty bytes, and two empty results would compare equal below.
    // Requiring valid JSON here gives that comparison a meaning.
    QVERIFY(QJsonDocument::fromJson(before).isArray() || QJsonDocument::fromJson(before).isObject());
    QElapsedTimer quitting;
    quitting.start();
    quorvel.process.terminate();
    QVERIFY2(quorvel.process.waitForFinished(quitMs), "no exit within the deadline after SIGTERM");
    qInfo("left %lld ms after SIGTERM", qint64(quitting.elapsed()));
    // QProcess reports a process that dies from a signal as a crash. A normal exit with code 0
    // therefore shows that the program handled SIGTERM and left through its own shutdown.
    QCOMPARE(quorvel.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(quorvel.process.exitCode() == 0, quorvel.log().right(4000).constData());
    QCOMPARE(readFile(templates), before);

    // The extension keeps running without the application.
    const auto stillThere = device();
    QVERIFY(stillThere);
    // An equal pid means the same process has survived, not that a new one was started in its
    // place.
    QCOMPARE(stillThere->pid, published->pid);

    // Removed through the host, as the settings window's Uninstall does.
    {
        SystemExtensionHost host(paths);
        Delegate delegate;
        host.submit(host.makeRequest(SystemExtensionRequestKind::deactivation, identifier), &delegate);
        // The outcome arrives through the delegate, not from submit(). Waiting for either result
        // lets a failure end the wait early and show its text.
        QVERIFY(pollUntil([&] { return delegate.finished || !delegate.failure.isEmpty(); }, [](bool b) { return b; },
                          setupMs));
        QVERIFY2(delegate.finished, qPrintable(delegate.failure));
    }
    QVERIFY(pollUntil([] { return !device().has_value(); }, [](bool b) { return b; }, setupMs));
    // Removal has to delete the installed binary too, not just end its process.
    QVERIFY(!QFileInfo::exists(copy));
    passed = true;
}

// The test process itself needs no display; only its children connect to the virtual one.
QTEST_GUILESS_MAIN(TestTraySmoke)
#include "tst_traysmoke.moc"
