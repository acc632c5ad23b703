#include "platform/TerminationSignals.h"
#include "platform/session/SingleInstance.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PollFor.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {
const QString name = QStringLiteral("quorvel");
constexpr int timeoutMs = 20000;

enum class FolderSetup { openToOthers, link, file, anotherUsers };

std::unique_ptr<ChildProcess> peer(const QStringList &arguments)
{
    return std::make_unique<ChildProcess>(QStringLiteral(SESSION_PEER), arguments);
}

bool handlerIsDefault(int signalNumber)
{
    struct sigaction current { };
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}
} // namespace

Q_DECLARE_METATYPE(FolderSetup)

// One instance per user through a lock file and a socket in a private
// folder, and the stop requests that reach the main loop, across processes.
class TestSession : public QObject {
    Q_OBJECT
private slots:
    void init();

    void laterStartTellsTheFirst();
    void firstInAnotherProcessIsTold();
    void deadInstanceIsTakenOver();
    void foldersItCannotTrustAreRefused_data();
    void foldersItCannotTrustAreRefused();
    void strangersAreNotActivations();

    void stopRequestsReachTheMainLoop_data();
    void stopRequestsReachTheMainLoop();
    void oneHolderAtATime();
    void stopThatHangsEndsAtTheDeadline();
    void secondRequestEndsAtOnce();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
};

void TestSession::init()
{
    m_root = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qvs-XXXXXX"));
    m_folder = m_root->filePath(QStringLiteral("quorvel"));
}

void TestSession::laterStartTellsTheFirst()
{
    SingleInstance first(m_folder, name);
    QCOMPARE(first.claim(1000), SingleInstance::Role::first);
    QVERIFY(first.isFirst());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    for (int start = 1; start <= 2; ++start) {
        auto later = peer({QStringLiteral("instance"), m_folder, name});
        // The first answers from its event loop while the later one waits.
        QVERIFY(pollUntil([&] { return !later->running(); }, [](bool ended) { return ended; }, timeoutMs));
        QCOMPARE(later->finish().trimmed(), QByteArray("later"));
        QCOMPARE(later->process.exitCode(), 0);
        // Told before it left.
        QCOMPARE(activations.count(), start);
    }
}

void TestSession::firstInAnotherProcessIsTold()
{
    auto first = peer({QStringLiteral("instance"), m_folder, name});
    QVERIFY(first->waitForLine("first\n"));
    SingleInstance later(m_folder, name);
    QCOMPARE(later.claim(timeoutMs), SingleInstance::Role::later);
    QVERIFY(!later.isFirst());
    QVERIFY(first->waitForLine("activated\n"));
    QTest::qWait(100);
    QCOMPARE(first->poll().count("activated"), 1);
}

void TestSession::deadInstanceIsTakenOver()
{
    SingleInstance probe(m_folder, name);
    {
        auto first = peer({QStringLiteral("instance"), m_folder, name});
        QVERIFY(first->waitForLine("first\n"));
        first->kill(); // leaves its lock and its socket behind
    }
    QVERIFY(QFileInfo::exists(probe.lockPath()));
    QVERIFY(QFileInfo::exists(probe.socketPath()));

    SingleInstance next(m_folder, name);
    QCOMPARE(next.claim(1000), SingleInstance::Role::first);
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    auto later = peer({QStringLiteral("instance"), m_folder, name});
    QVERIFY(pollUntil([&] { return !later->running(); }, [](bool ended) { return ended; }, timeoutMs));
    QCOMPARE(later->finish().trimmed(), QByteArray("later"));
    QCOMPARE(activations.count(), 1);
}

void TestSession::foldersItCannotTrustAreRefused_data()
{
    QTest::addColumn<FolderSetup>("setup");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("open to others") << FolderSetup::openToOthers << QStringLiteral("open to other users");
    QTest::newRow("a link") << FolderSetup::link << QStringLiteral("is not a folder");
    QTest::newRow("a file") << FolderSetup::file << QStringLiteral("is not a folder");
    QTest::newRow("another user's") << FolderSetup::anotherUsers << QStringLiteral("belongs to another user");
}

void TestSession::foldersItCannotTrustAreRefused()
{
    QFETCH(FolderSetup, setup);
    QFETCH(QString, refusal);
    const QByteArray path = QFile::encodeName(m_folder);
    switch (setup) {
    case FolderSetup::openToOthers:
        QCOMPARE(mkdir(path.constData(), 0700), 0);
        QCOMPARE(chmod(path.constData(), 0755), 0);
        break;
    case FolderSetup::link: {
        const QString elsewhere = m_root->filePath(QStringLiteral("elsewhere"));
        QCOMPARE(mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
        QVERIFY(QFile::link(elsewhere, m_folder));
        break;
    }
    case FolderSetup::file: {
        QFile file(m_folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    case FolderSetup::anotherUsers:
        if (getuid() != 0)
            QSKIP("only the superuser can give a folder away");
        QCOMPARE(mkdir(path.constData(), 0700), 0);
        QCOMPARE(chown(path.constData(), 65534, 65534), 0);
        break;
    }
    SingleInstance instance(m_folder, name);
    QString error;
    QCOMPARE(instance.claim(1000, &error), SingleInstance::Role::failed);
    QVERIFY2(error.contains(refusal), qPrintable(error));
    QVERIFY(!instance.isFirst());
    QVERIFY(!QFileInfo::exists(instance.lockPath()));
}

void TestSession::strangersAreNotActivations()
{
    SingleInstance first(m_folder, name);
    QCOMPARE(first.claim(1000), SingleInstance::Role::first);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    QFileInfo socketFile(first.socketPath());
    QCOMPARE(socketFile.ownerId(), getuid());

    for (const QByteArray &message : {QByteArray("hello\n"), QByteArray(200, 'a')}) {
        QLocalSocket stranger;
        stranger.connectToServer(first.socketPath());
        QVERIFY(stranger.waitForConnected(timeoutMs));
        stranger.write(message);
        QVERIFY(stranger.waitForBytesWritten(timeoutMs));
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, timeoutMs);
        QVERIFY(!stranger.canReadLine());
    }
    QCOMPARE(activations.count(), 0);
}

void TestSession::stopRequestsReachTheMainLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestSession::stopRequestsReachTheMainLoop()
{
    QFETCH(int, signalNumber);
    {
        TerminationSignals stopRequests(30);
        QVERIFY(stopRequests.isInstalled());
        QSignalSpy requests(&stopRequests, &TerminationSignals::requested);
        QCOMPARE(raise(signalNumber), 0);
        QVERIFY(requests.isEmpty()); // not inside the handler
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toInt(), signalNumber);
        // The next one would end the process, and the deadline runs.
        QVERIFY(handlerIsDefault(signalNumber));
        const unsigned left = alarm(0);
        QVERIFY(left > 0 && left <= 30);
        alarm(left);
    }
    // Gone: the default handlers again, and no deadline left running.
    for (int handled : {SIGTERM, SIGINT, SIGHUP})
        QVERIFY(handlerIsDefault(handled));
    QCOMPARE(alarm(0), 0u);
}

void TestSession::oneHolderAtATime()
{
    TerminationSignals first(30);
    TerminationSignals second(30);
    QVERIFY(first.isInstalled());
    QVERIFY(!second.isInstalled());
}

void TestSession::stopThatHangsEndsAtTheDeadline()
{
    for (const QString &mode : {QStringLiteral("quit"), QStringLiteral("hang")}) {
        auto process = peer({QStringLiteral("signals"), QStringLiteral("1"), mode});
        QVERIFY(process->waitForLine("ready\n"));
        process->process.terminate();
        QVERIFY(process->waitForLine("requested 15\n"));
        QVERIFY(process->process.waitForFinished(timeoutMs));
        if (mode == QLatin1String("quit")) {
            QCOMPARE(process->process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->process.exitCode(), 0);
        } else {
            QCOMPARE(process->process.exitStatus(), QProcess::CrashExit);
        }
    }
}

void TestSession::secondRequestEndsAtOnce()
{
    auto process = peer({QStringLiteral("signals"), QStringLiteral("600"), QStringLiteral("hang")});
    QVERIFY(process->waitForLine("ready\n"));
    process->process.terminate();
    QVERIFY(process->waitForLine("requested 15\n"));
    process->process.terminate();
    QVERIFY(process->process.waitForFinished(timeoutMs));
    QCOMPARE(process->process.exitStatus(), QProcess::CrashExit);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
