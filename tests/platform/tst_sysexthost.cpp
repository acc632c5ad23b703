/*
 * Runs SystemExtensionHost against a real extension program and checks what each request leaves
 * behind: records, copied builds, pid files, processes and the published camera. Session supplies
 * private XDG folders and bundles, and its startHost() stands for a restart of the application,
 * which a running extension survives. submit() only returns an id; the answer reaches
 * RecordingDelegate later through the event loop, so ask() keeps polling until one with that id
 * turns up. The environment must be set before the paths are read from it, and the host must be
 * gone before an extension is stopped from outside, or it would start it again.
 */
#include "platform/sysext/DetachedProcess.h"
#include "platform/sysext/SystemExtensionBundle.h"
#include "platform/sysext/SystemExtensionHost.h"
#include "platform/sysext/SystemExtensionInstaller.h"
#include "platform/sysext/SystemExtensionRecords.h"
#include "platform/sysext/SystemdUserUnit.h"
#include "platform/vcam/Registry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PollFor.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tools/fakes/ExtensionBundles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Bundles are written and requests are made with this same identifier; activation looks the bundle
// up by it.
const QString identifier = QStringLiteral("com.fenmoor.quorvel.Extension");
// Names the program inside the bundle and inside each copy, and begins the name of the pid file.
const QString executable = QStringLiteral("quorvel-camera-extension");
// Limits each wait for an answer, a restart or the camera.
constexpr int startTimeoutMs = 30000;

// Every answer the host gives, in order.
class RecordingDelegate final : public ISystemExtensionDelegate {
public:
    // One shape for all four kinds. Only the field that belongs to the kind means anything: a
    // failed answer still holds some value in result, so tests look at kind first.
    struct Answer {
        SystemExtensionRequestID id = 0;
        QString kind; // finished, failed, properties, approval
        SystemExtensionResult result = SystemExtensionResult::completed;
        SystemExtensionError error;
        QList<SystemExtensionProperties> properties;
    };

    // Given as the reply to every replacement question, so a test sets it before it submits the
    // request.
    SystemExtensionReplacementAction replacement = SystemExtensionReplacementAction::replace;
    // The installed extension comes first in each pair, the offered one second. startHost() does
    // not clear this list, so its size counts over the whole test.
    QList<QPair<SystemExtensionProperties, SystemExtensionProperties>> replacementsAsked;
    QList<Answer> answers;

    SystemExtensionReplacementAction actionForReplacingExtension(SystemExtensionRequestID,
                                                                 const SystemExtensionProperties &existing,
                                                                 const SystemExtensionProperties &extension) override
    {
        replacementsAsked.append({existing, extension});
        return replacement;
    }
    // Counts as an answer too, so a request that needed approval would make ask() return with kind
    // "approval" and fail the tests that expect "finished".
    void requestNeedsUserApproval(SystemExtensionRequestID id) override
    {
        answers.append(Answer{id, QStringLiteral("approval"), {}, {}, {}});
    }
    void requestDidFinish(SystemExtensionRequestID id, SystemExtensionResult result) override
    {
        answers.append(Answer{id, QStringLiteral("finished"), result, {}, {}});
    }
    void requestFoundProperties(SystemExtensionRequestID id, const QList<SystemExtensionProperties> &found) override
    {
        answers.append(Answer{id, QStringLiteral("properties"), {}, {}, found});
    }
    void requestDidFail(SystemExtensionRequestID id, const SystemExtensionError &error) override
    {
        answers.append(Answer{id, QStringLiteral("failed"), {}, error, {}});
    }

    // Gives the earliest answer to the request, as a copy that stays valid when the list is
    // cleared or grows.
    std::optional<Answer> answerFor(SystemExtensionRequestID id) const
    {
        for (const Answer &answer : answers)
            if (answer.id == id)
                return answer;
        return std::nullopt;
    }
};

// A temporary session: its own XDG folders, an application prefix with
// extension bundles, and the host in process mode.
class Session {
public:
    // All members are constructed before this body runs, so m_root already has its path. The
    // variables come first because fromEnvironment() reads them.
    Session()
    {
        m_env.set("XDG_DATA_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("data"))));
        m_env.set("XDG_STATE_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("state"))));
        m_env.set("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        m_env.set("QUORVEL_SYSEXT_MODE", "process");
        // A session that names a display platform: the extension must not follow it.
        m_env.set("QT_QPA_PLATFORM", "xcb");
        paths = SystemExtensionPaths::fromEnvironment(program(QStringLiteral("app")));
    }
    ~Session()
    {
        // Must come first. Otherwise the host would still be watching during the removal, and as a
        // member declared before m_root and m_env it would outlive the folders and variables it
        // works with. Both are still in place when the installer runs below.
        host.reset();
        // Leave no extension running: remove whatever is installed.
        SystemExtensionInstaller(paths).deactivate(identifier);
    }

    // Nothing needs to exist at this path; it serves to derive the bundles folder. "app" gives
    // bin/quorvel below app in the temporary root.
    QString program(const QString &prefixName) const
    {
        return m_root.filePath(prefixName + QStringLiteral("/bin/quorvel"));
    }
    // An application prefix whose extension bundle has this build.
    QString makePrefix(const QString &prefixName, const QString &build)
    {
        const QString bundles = SystemExtensionPaths::bundlesFolderFor(program(prefixName));
        // The build goes in unchecked, which lets failures() write one that is no folder name.
        writeExtensionBundle(bundles, build, identifier, QStringLiteral(QUORVEL_EXTENSION_BIN));
        return bundles;
    }
    void startHost(const QString &bundlesFolder)
    {
        // The old host goes before the new one is made, so two never work on the same records at
        // once.
        host.reset();
        delegate.answers.clear(); // a new host counts its request ids afresh
        // Set before the host is constructed, as the paths are handed over there.
        paths.bundlesFolder = bundlesFolder;
        host = std::make_unique<SystemExtensionHost>(paths);
    }

    // Returns before any answer exists. The host is given a plain pointer to the delegate, which
    // is declared before the host and so outlives it.
    SystemExtensionRequestID submit(SystemExtensionRequestKind kind)
    {
        const SystemExtensionRequest request = host->makeRequest(kind, identifier);
        host->submit(request, &delegate);
        return request.id;
    }
    // Submits and waits for the final answer.
    std::optional<RecordingDelegate::Answer> ask(SystemExtensionRequestKind kind)
    {
        // Polling can run out of time, which is why the result is an optional that callers test.
        const auto id = submit(kind);
        return pollUntil([&] { return delegate.answerFor(id); }, [](const auto &answer) { return answer.has_value(); },
                         startTimeoutMs);
    }

    QList<SystemExtensionRecords::Copy> records() const
    {
        // A missing or unreadable record looks like an empty one here. Tests that must tell them
        // apart check the file or call read() themselves.
        return SystemExtensionRecords(paths.recordsPath()).read().value_or(QList<SystemExtensionRecords::Copy>());
    }
    // Build 5 gives 5/quorvel-camera-extension below the copies folder.
    QString copyProgram(const QString &build) const { return paths.copiesFolder + u'/' + build + u'/' + executable; }
    // Reads the pid file, for build 5 quorvel-camera-extension-5.pid. Gives 0 when the file cannot
    // be opened or holds no number.
    qint64 pid(const QString &build) const
    {
        QFile file(paths.runtimeFolder + u'/' + executable + u'-' + build + QStringLiteral(".pid"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return file.readAll().trimmed().toLongLong();
    }
    // The program's path goes along with the pid, because the system can give the number of a dead
    // process to another program.
    bool running(const QString &build) const { return DetachedProcess::isRunning(pid(build), copyProgram(build)); }
    // The pid that publishes the virtual camera, 0 when none does.
    static qint64 devicePid()
    {
        const auto devices = vcam::Registry::devices();
        return devices.isEmpty() ? 0 : devices.first().pid;
    }
    // An extension publishes its camera some time after it starts, so a single look could come too
    // early. Returning the pid instead of a bool lets QCOMPARE print both numbers when they
    // differ.
    static qint64 waitForDevice(qint64 pid)
    {
        return pollFor([] { return devicePid(); }, pid, startTimeoutMs);
    }

    SystemExtensionPaths paths;
    RecordingDelegate delegate;
    std::unique_ptr<SystemExtensionHost> host;

private:
    RuntimeFolder m_runtime;
    QTemporaryDir m_root;
    ScopedEnvironment m_env;
};

// Tells whether a path still names the same file: one made anew and moved over the old has another
// inode number. Gives 0 when stat() fails.
ino_t inode(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// The tests share no members. Each one that needs a host builds its own Session, whose destructor
// also stops the extension when a check fails halfway.
class TestSystemExtensionHost : public QObject {
    Q_OBJECT
private slots:
    void installedBundleActivatesOnce();
    void newerBuildReplacesTheOlderCopy_data();
    void newerBuildReplacesTheOlderCopy();
    void deactivationLeavesNothing();
    void killedExtensionComesBackAtMostThreeTimesAMinute();
    void corruptRecordIsLoggedAndRewritten();
    void failures_data();
    void failures();
    void runtimeFolderMustBePrivate();
    void newerRequestSupersedesAWaitingOne();
    void unitFileRunsTheCopyAsWritten();
};

void TestSystemExtensionHost::installedBundleActivatesOnce()
{
    Session session;
    // The bundle as `cmake --install` lays it out, with the build's number.
    const QString prefix = QFileInfo(session.program(QStringLiteral("installed"))).path() + QStringLiteral("/..");
    QProcess install;
    // The prefix is built as the bin folder plus "/..", and cleanPath() reduces it to the folder
    // named installed, next to which no other test prefix lies.
    install.start(QStringLiteral(QUORVEL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QUORVEL_BINARY_DIR), QStringLiteral("--component"),
                   QStringLiteral("CameraExtension"), QStringLiteral("--prefix"), QDir::cleanPath(prefix)});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    const QString bundles = SystemExtensionPaths::bundlesFolderFor(session.program(QStringLiteral("installed")));
    const auto bundle = SystemExtensionBundle::first(bundles);
    QVERIFY(bundle);
    QCOMPARE(QFileInfo(bundle->path).fileName(), QStringLiteral("quorvel-camera-extension.systemextension"));
    QCOMPARE(bundle->identifier, identifier);
    // The version written by the install step has to be the build number this test was compiled
    // with.
    QCOMPARE(bundle->version, QStringLiteral(QUORVEL_BUILD_NUMBER));
    QVERIFY(bundle->hasProgram());
    const QString build = *bundle->version;

    session.startHost(bundles);
    const auto id = session.submit(SystemExtensionRequestKind::activation);
    QVERIFY(session.delegate.answers.isEmpty()); // never inside submit
    // Written out instead of calling ask(), because the check above has to run between submitting
    // and the first turn of the event loop.
    const auto answer = pollUntil([&] { return session.delegate.answerFor(id); },
                                  [](const auto &a) { return a.has_value(); }, startTimeoutMs);
    QVERIFY(answer);
    QCOMPARE(answer->kind, QStringLiteral("finished"));
    QCOMPARE(answer->result, SystemExtensionResult::completed);

    const auto records = session.records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().build, build);
    QCOMPARE(records.first().identifier, identifier);
    // Process mode was chosen through the environment in Session, so no systemd unit may be noted.
    QVERIFY(!records.first().systemd);
    QVERIFY(session.running(build));
    const qint64 pid = session.pid(build);
    QCOMPARE(Session::waitForDevice(pid), pid);
    QVERIFY(QFileInfo::exists(session.paths.logPath()));
    // Holds the environment the process was started with, as entries separated by zero bytes.
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    QVERIFY(environment.open(QIODevice::ReadOnly));
    const QList<QByteArray> variables = environment.readAll().split('\0');
    QVERIFY(variables.contains("QT_QPA_PLATFORM=offscreen"));
    // Checked as well because an environment can hold the same name twice, and the first check
    // would still pass.
    QVERIFY(!variables.contains("QT_QPA_PLATFORM=xcb"));

    const auto properties = session.ask(SystemExtensionRequestKind::properties);
    QVERIFY(properties);
    QCOMPARE(properties->properties, (QList<SystemExtensionProperties>{{build, true, false, false}}));

    // Activating the same build again finishes without copying or restarting.
    const ino_t before = inode(session.copyProgram(build));
    const auto again = session.ask(SystemExtensionRequestKind::activation);
    QVERIFY(again);
    QCOMPARE(again->kind, QStringLiteral("finished"));
    // The same pid shows that nothing was restarted, the same inode that the program was not
    // copied again.
    QCOMPARE(session.pid(build), pid);
    QCOMPARE(inode(session.copyProgram(build)), before);
    QVERIFY(session.delegate.replacementsAsked.isEmpty());
}

void TestSystemExtensionHost::newerBuildReplacesTheOlderCopy_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replaced") << true;
    QTest::newRow("replacement declined") << false;
}

void TestSystemExtensionHost::newerBuildReplacesTheOlderCopy()
{
    QFETCH(bool, replace);
    Session session;
    // Nothing is installed yet, so this first activation raises no replacement question.
    session.startHost(session.makePrefix(QStringLiteral("old"), QStringLiteral("6")));
    QCOMPARE(session.ask(SystemExtensionRequestKind::activation)->kind, QStringLiteral("finished"));
    const qint64 oldPid = session.pid(QStringLiteral("6"));
    QCOMPARE(Session::waitForDevice(oldPid), oldPid);

    // The upgraded application brings build 7.
    session.startHost(session.makePrefix(QStringLiteral("new"), QStringLiteral("7")));
    session.delegate.replacement
        = replace ? SystemExtensionReplacementAction::replace : SystemExtensionReplacementAction::cancel;
    const auto answer = session.ask(SystemExtensionRequestKind::activation);
    QVERIFY(answer);
    // One question over both activations, put with the installed build first and the offered one
    // second.
    QCOMPARE(session.delegate.replacementsAsked.size(), 1);
    QCOMPARE(session.delegate.replacementsAsked.first().first.bundleVersion, QStringLiteral("6"));
    QCOMPARE(session.delegate.replacementsAsked.first().second.bundleVersion, QStringLiteral("7"));

    // Declining must leave build 6 recorded and running, and no folder of build 7 behind.
    if (!replace) {
        QCOMPARE(answer->kind, QStringLiteral("failed"));
        QCOMPARE(answer->error.code, SystemExtensionErrorCode::requestCanceled);
        QCOMPARE(session.records().size(), 1);
        QCOMPARE(session.records().first().build, QStringLiteral("6"));
        QVERIFY(session.running(QStringLiteral("6")));
        QVERIFY(!QFileInfo::exists(session.paths.copiesFolder + QStringLiteral("/7")));
        return;
    }
    QCOMPARE(answer->kind, QStringLiteral("finished"));
    QCOMPARE(answer->result, SystemExtensionResult::completed);
    const auto records = session.records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().build, QStringLiteral("7"));
    // Uses the pid noted earlier. running() would read the pid file of build 6, and once that is
    // gone its answer would say nothing about the old process.
    QVERIFY(!DetachedProcess::isRunning(oldPid, session.copyProgram(QStringLiteral("6"))));
    QVERIFY(!QFileInfo::exists(session.paths.copiesFolder + QStringLiteral("/6")));
    // Hidden folders are listed too, so a half-made copy under a name with a leading dot would
    // also show up.
    QCOMPARE(QDir(session.paths.copiesFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("7")});
    const qint64 newPid = session.pid(QStringLiteral("7"));
    QVERIFY(session.running(QStringLiteral("7")));
    // The camera has to pass from the old process to the new one.
    QCOMPARE(Session::waitForDevice(newPid), newPid);
}

void TestSystemExtensionHost::deactivationLeavesNothing()
{
    Session session;
    session.startHost(session.makePrefix(QStringLiteral("app"), QStringLiteral("5")));
    QCOMPARE(session.ask(SystemExtensionRequestKind::activation)->kind, QStringLiteral("finished"));
    // Noted now because deactivation removes the pid file.
    const qint64 pid = session.pid(QStringLiteral("5"));
    QCOMPARE(Session::waitForDevice(pid), pid);

    const auto answer = session.ask(SystemExtensionRequestKind::deactivation);
    QVERIFY(answer);
    QCOMPARE(answer->kind, QStringLiteral("finished"));
    QCOMPARE(answer->result, SystemExtensionResult::completed);
    QVERIFY(!DetachedProcess::isRunning(pid, session.copyProgram(QStringLiteral("5"))));
    QVERIFY(session.records().isEmpty());
    // records() is also empty when the file is missing. This shows that the record was kept and
    // rewritten with no copies in it.
    QVERIFY(QFileInfo::exists(session.paths.recordsPath()));
    // Lists files as well as folders, hidden ones included, so any leftover fails the comparison.
    QCOMPARE(QDir(session.paths.copiesFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(session.paths.runtimeFolder).entryList({QStringLiteral("*.pid")}, QDir::Files), QStringList());
    // Looked up without waiting: once the answer has come, the camera must already be gone.
    QCOMPARE(Session::devicePid(), 0);
    QCOMPARE(session.ask(SystemExtensionRequestKind::properties)->properties, QList<SystemExtensionProperties>());

    // Removing what is not installed finishes too.
    QCOMPARE(session.ask(SystemExtensionRequestKind::deactivation)->kind, QStringLiteral("finished"));
}

void TestSystemExtensionHost::killedExtensionComesBackAtMostThreeTimesAMinute()
{
    Session session;
    session.startHost(session.makePrefix(QStringLiteral("app"), QStringLiteral("5")));
    QCOMPARE(session.ask(SystemExtensionRequestKind::activation)->kind, QStringLiteral("finished"));
    const QString build = QStringLiteral("5");
    qint64 pid = session.pid(build);
    QCOMPARE(Session::waitForDevice(pid), pid);

    // Starts after the activation, so the lines counted below all come from the kills.
    LogCapture log;
    // The limit applies to restarts within a minute, so the kills follow one another closely and
    // the camera is awaited only after the last restart.
    for (int restart = 1; restart <= SystemExtensionInstaller::restartsPerMinute; ++restart) {
        ::kill(pid_t(pid), SIGKILL);
        const qint64 killed = pid;
        // For a moment the pid file may still name the killed process. The poll therefore gives 0
        // until the program runs, and accepts only a pid other than the one just killed.
        pid = pollUntil([&] { return session.running(build) ? session.pid(build) : 0; },
                        [killed](qint64 next) { return next != 0 && next != killed; }, startTimeoutMs);
        QVERIFY2(pid != 0 && pid != killed, "the killed extension was started again");
    }
    // It publishes the camera again.
    QCOMPARE(Session::waitForDevice(pid), pid);
    // Exactly one line for each restart, neither missing nor repeated.
    QCOMPARE(log.lines().filter(QStringLiteral("stopped; started it again")).size(),
             SystemExtensionInstaller::restartsPerMinute);

    // A fourth death within the minute is left alone, and said once.
    ::kill(pid_t(pid), SIGKILL);
    const auto given = pollUntil([&] { return log.lines().filter(QStringLiteral("not starting it again")).size(); },
                                 [](qsizetype n) { return n > 0; }, startTimeoutMs);
    QCOMPARE(given, 1);
    // Leaves time for a late restart or a repeated message, which the three checks below would
    // then catch.
    QTest::qWait(2500);
    QVERIFY(!session.running(build));
    QCOMPARE(log.lines().filter(QStringLiteral("not starting it again")).size(), 1);
    QCOMPARE(log.lines().filter(QStringLiteral("stopped; started it again")).size(),
             SystemExtensionInstaller::restartsPerMinute);
}

void TestSystemExtensionHost::corruptRecordIsLoggedAndRewritten()
{
    Session session;
    session.startHost(session.makePrefix(QStringLiteral("app"), QStringLiteral("5")));
    QCOMPARE(session.ask(SystemExtensionRequestKind::activation)->kind, QStringLiteral("finished"));
    const qint64 pid = session.pid(QStringLiteral("5"));
    // The host has to go first, or it would take the stop below for a crash and start the copy
    // again.
    session.host.reset();
    // The copy stopped while no application ran, and its record was damaged.
    QVERIFY(DetachedProcess::stop(pid, session.copyProgram(QStringLiteral("5"))));
    QFile record(session.paths.recordsPath());
    QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON cut off in the middle, with a build that would lead out of the copies folder. The build
    // 5 expected below therefore cannot have come from this text.
    record.write("{\"copies\": [ {\"build\": \"../../etc\"");
    record.close();

    // Must exist before the host does, since the record is read while the host starts up.
    LogCapture log;
    session.startHost(session.paths.bundlesFolder);
    // Start-up work goes on after the constructor returns; the checks need it finished.
    session.host->waitForIdle();
    const QStringList lines = log.lines().filter(QStringLiteral("is unreadable"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("Quorvel: system extension record ")));
    // Reads the file directly, because session.records() would hide a record that is still
    // unreadable behind an empty list.
    const auto records = SystemExtensionRecords(session.paths.recordsPath()).read();
    QVERIFY(records);
    QCOMPARE(records->size(), 1);
    QCOMPARE(records->first().build, QStringLiteral("5"));
    QCOMPARE(records->first().identifier, identifier);
    // Start-up started the installed copy that was not running.
    QVERIFY(session.running(QStringLiteral("5")));
    // A new pid shows that the copy was started again, not merely that the old number was still on
    // file.
    QVERIFY(session.pid(QStringLiteral("5")) != pid);
    QCOMPARE(Session::waitForDevice(session.pid(QStringLiteral("5"))), session.pid(QStringLiteral("5")));
}

// The setup word picks a branch in failures(); "none" matches none of them, so no bundle is
// written. The text is a fragment looked for in the error message, needed because three rows share
// one code.
void TestSystemExtensionHost::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("no bundle") << "none" << SystemExtensionErrorCode::extensionNotFound
                               << QStringLiteral("No extension bundle with the identifier");
    QTest::newRow("bundle without program")
        << "no program" << SystemExtensionErrorCode::extensionNotFound << QStringLiteral("holds no program");
    QTest::newRow("build that is no folder name")
        << "bad build" << SystemExtensionErrorCode::extensionNotFound << QStringLiteral("no usable build number");
    QTest::newRow("copies folder cannot be made")
        << "blocked" << SystemExtensionErrorCode::unknown << QStringLiteral("Cannot create");
}

void TestSystemExtensionHost::failures()
{
    QFETCH(QString, setup);
    QFETCH(qint64, code);
    QFETCH(QString, text);
    Session session;
    QString bundles = SystemExtensionPaths::bundlesFolderFor(session.program(QStringLiteral("app")));
    if (setup == QLatin1String("no program")) {
        bundles = session.makePrefix(QStringLiteral("app"), QStringLiteral("5"));
        // The rest of the bundle stays, so the bundle is found and only its program is missing.
        QFile::remove(bundles + QStringLiteral("/quorvel-camera-extension.systemextension/") + executable);
    } else if (setup == QLatin1String("bad build")) {
        // Joined to the copies folder, "../5" would name a folder beside it, so the build has to
        // be refused before it becomes part of a path.
        bundles = session.makePrefix(QStringLiteral("app"), QStringLiteral("../5"));
    } else if (setup == QLatin1String("blocked")) {
        bundles = session.makePrefix(QStringLiteral("app"), QStringLiteral("5"));
        // A file where the copies folder belongs.
        QDir().mkpath(QFileInfo(session.paths.copiesFolder).path());
        QFile blocker(session.paths.copiesFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    session.startHost(bundles);
    const auto answer = session.ask(SystemExtensionRequestKind::activation);
    QVERIFY(answer);
    QCOMPARE(answer->kind, QStringLiteral("failed"));
    QCOMPARE(answer->error.domain, SystemExtensionError::systemExtensionDomain());
    QCOMPARE(answer->error.code, code);
    QVERIFY2(answer->error.localizedDescription.contains(text), qPrintable(answer->error.localizedDescription));
    // A failed activation leaves no record and no camera, whichever step it failed at.
    QVERIFY(session.records().isEmpty());
    QCOMPARE(Session::devicePid(), 0);
}

void TestSystemExtensionHost::runtimeFolderMustBePrivate()
{
    // The pid files go where the device registry lives, under the same rule.
    Session session;
    const QByteArray runtime = QFile::encodeName(session.paths.runtimeFolder);
    // The folder has to exist before its mode can be opened up; chmod() then sets 0755 whatever
    // the umask is.
    QVERIFY(QDir().mkpath(session.paths.runtimeFolder));
    QCOMPARE(chmod(runtime.constData(), 0755), 0);
    session.startHost(session.makePrefix(QStringLiteral("app"), QStringLiteral("5")));
    auto answer = session.ask(SystemExtensionRequestKind::activation);
    QVERIFY(answer);
    QCOMPARE(answer->kind, QStringLiteral("failed"));
    // The code is the general one, so only the message shows that the folder's mode was the cause.
    QCOMPARE(answer->error.code, SystemExtensionErrorCode::unknown);
    QVERIFY2(answer->error.localizedDescription.contains(QStringLiteral("open to other users")),
             qPrintable(answer->error.localizedDescription));
    QVERIFY(!session.running(QStringLiteral("5")));
    QCOMPARE(Session::devicePid(), 0);

    // The same host is asked again without a restart, so the refusal must not be remembered: the
    // folder is examined at each activation.
    QCOMPARE(chmod(runtime.constData(), 0700), 0);
    answer = session.ask(SystemExtensionRequestKind::activation);
    QVERIFY(answer);
    QCOMPARE(answer->kind, QStringLiteral("finished"));
    QVERIFY(session.running(QStringLiteral("5")));
}

void TestSystemExtensionHost::newerRequestSupersedesAWaitingOne()
{
    Session session;
    session.startHost(session.makePrefix(QStringLiteral("app"), QStringLiteral("5")));
    // Lets start-up work finish, so that the requests below are all the worker has to do when it
    // meets the lock.
    session.host->waitForIdle();
    // Declared outside the block because the lock must be released at its end, while the ids are
    // needed afterwards.
    std::optional<SystemExtensionRequestID> first;
    std::optional<SystemExtensionRequestID> second;
    SystemExtensionRequestID properties = 0;
    {
        // While another process holds the record, the worker waits in the
        // properties request and the two activations queue up behind it.
        SystemExtensionRecords::Lock held(session.paths.lockPath());
        QVERIFY(held.isHeld());
        properties = session.submit(SystemExtensionRequestKind::properties);
        first = session.submit(SystemExtensionRequestKind::activation);
        second = session.submit(SystemExtensionRequestKind::activation);
        // Runs the event loop while the lock is held. No answer may come yet, not even the failure
        // of the activation that has been overtaken.
        QTest::qWait(100);
        QVERIFY(session.delegate.answers.isEmpty());
    }
    // Stops at three or more; the comparison after it then requires exactly three, one for each
    // request.
    const auto done = pollUntil([&] { return session.delegate.answers.size(); }, [](qsizetype n) { return n >= 3; },
                                startTimeoutMs);
    QCOMPARE(done, 3);
    QCOMPARE(session.delegate.answers[0].id, properties);
    // Of the two waiting activations the older fails as superseded and the newer does the work.
    // Both ask for the same thing, so the extension ends up running either way.
    QCOMPARE(session.delegate.answerFor(*first)->kind, QStringLiteral("failed"));
    QCOMPARE(session.delegate.answerFor(*first)->error.code, SystemExtensionErrorCode::requestSuperseded);
    QCOMPARE(session.delegate.answerFor(*second)->kind, QStringLiteral("finished"));
    QVERIFY(session.running(QStringLiteral("5")));

    // A delegate that has gone hears nothing more.
    const auto late = session.submit(SystemExtensionRequestKind::properties);
    // Called before the event loop turns again, so the answer cannot have been delivered yet.
    session.host->forgetDelegate(&session.delegate);
    // Lets the request run to its end; the wait after it would deliver a call still queued for the
    // delegate.
    session.host->waitForIdle();
    QTest::qWait(100);
    QVERIFY(!session.delegate.answerFor(late));
}

void TestSystemExtensionHost::unitFileRunsTheCopyAsWritten()
{
    // A home folder with a space, a quote, a percent and a dollar sign stays
    // one word, and no systemd specifier or variable expands in it.
    const QString text = SystemdUserUnit::unitText(QStringLiteral("/home/a b/\"x\"/100%$HOME/quorvel-camera-extension"),
                                                   QStringLiteral("Quorvel camera extension (build 7)"));
    // The line breaks around the expected text make it match a whole line. The path is put in
    // double quotes for the space, the inner quotes get a backslash, and % and $ are doubled,
    // which is how systemd writes a literal one.
    QVERIFY2(
        text.contains(QStringLiteral("\nExecStart=\"/home/a b/\\\"x\\\"/100%%$$HOME/quorvel-camera-extension\"\n")),
        qPrintable(text));
    // systemd restarts the program after a failure but not after a clean exit.
    QVERIFY(text.contains(QStringLiteral("\nRestart=on-failure\n")));
    // The same platform that the extension gets in process mode, so neither way of starting it
    // needs a display.
    QVERIFY(text.contains(QStringLiteral("\nEnvironment=QT_QPA_PLATFORM=offscreen\n")));
    // default.target is what a user's systemd instance starts by default, so an enabled unit comes
    // up with it.
    QVERIFY(text.contains(QStringLiteral("\n[Install]\nWantedBy=default.target\n")));
    QVERIFY(text.contains(QStringLiteral("Description=Quorvel camera extension (build 7)\n")));
}

// The host's answers arrive through the event loop, so a QCoreApplication is needed, but no
// display.
QTEST_GUILESS_MAIN(TestSystemExtensionHost)
#include "tst_sysexthost.moc"
