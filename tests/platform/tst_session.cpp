/*
 * Checks how a later start of the application finds the first one through SingleInstance, which
 * activation tokens pass between them, and how TerminationSignals turns stop signals into a Qt
 * signal. Where a second process is needed, peer() starts a helper program whose printed lines
 * tell the test how far it has got. init() gives each test an unused folder path, so no lock or
 * socket carries over. Signal handlers and the alarm belong to the whole process, so the tests
 * that touch them here depend on TerminationSignals putting both back.
 */
#include "platform/TerminationSignals.h"
#include "platform/session/ActivationToken.h"
#include "platform/session/SingleInstance.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PollFor.h"
#include "tests/support/ScopedEnvironment.h"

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
// An upper limit, not a delay: waits such as waitForFinished() return as soon as their condition
// holds.
constexpr int timeoutMs = 20000;

// States of m_folder that claim() has to refuse; foldersItCannotTrustAreRefused() builds each on
// disk.
enum class FolderSetup { openToOthers, link, file, anotherUsers };

// The first argument picks what the helper does: "instance" takes a folder and a name, "signals" a
// deadline and either "quit" or "hang".
std::unique_ptr<ChildProcess> peer(const QStringList &arguments)
{
    return std::make_unique<ChildProcess>(QStringLiteral(SESSION_PEER), arguments);
}

// With a null new action sigaction() only reads, so asking does not disturb the handler being
// checked.
bool handlerIsDefault(int signalNumber)
{
    struct sigaction current { };
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}
} // namespace

// Lets QVariant carry the enum, which addColumn() and QFETCH need. The macro has to stand outside
// any namespace.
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
    void activationTokens_data();
    void activationTokens();

    void stopRequestsReachTheMainLoop_data();
    void stopRequestsReachTheMainLoop();
    void oneHolderAtATime();
    void stopThatHangsEndsAtTheDeadline();
    void secondRequestEndsAtOnce();

private:
    // Replacing the pointer in init() destroys the previous QTemporaryDir, which deletes its
    // folder with all that a test left there.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
};

// Qt Test calls this before every test function and again before every data row.
void TestSession::init()
{
    // A Unix socket path must fit in about a hundred bytes, so the root is kept short and directly
    // under /tmp.
    m_root = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qvs-XXXXXX"));
    // Only the path is set. claim() has to make the folder itself, and the refusal tests put
    // something else in its place first.
    m_folder = m_root->filePath(QStringLiteral("quorvel"));
}

void TestSession::laterStartTellsTheFirst()
{
    SingleInstance first(m_folder, name);
    QCOMPARE(first.claim(1000), SingleInstance::Role::first);
    QVERIFY(first.isFirst());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    // The second start was given an activation token by its launcher.
    const QStringList tokens{QString(), QStringLiteral("kwin-42_ab.c/x:1")};
    // Counting from 1 lets start double as the expected number of activations: after start 1 (no
    // token) the spy holds one, after start 2 (with token) two.
    for (int start = 1; start <= 2; ++start) {
        // Filled before peer() runs, because a child process gets its environment at the moment it
        // starts.
        ScopedEnvironment environment;
        if (!tokens[start - 1].isEmpty())
            environment.set("XDG_ACTIVATION_TOKEN", tokens[start - 1].toLatin1());
        auto later = peer({QStringLiteral("instance"), m_folder, name});
        // The first answers from its event loop while the later one waits.
        QVERIFY(pollUntil([&] { return !later->running(); }, [](bool ended) { return ended; }, timeoutMs));
        QCOMPARE(later->finish().trimmed(), QByteArray("later"));
        QCOMPARE(later->process.exitCode(), 0);
        // Told before it left.
        QCOMPARE(activations.count(), start);
        QCOMPARE(activations.last().first().toString(), tokens[start - 1]);
    }
}

void TestSession::firstInAnotherProcessIsTold()
{
    auto first = peer({QStringLiteral("instance"), m_folder, name});
    // Without this wait the claim below could win the race and become the first itself.
    QVERIFY(first->waitForLine("first\n"));
    SingleInstance later(m_folder, name);
    later.setActivationToken(QStringLiteral("gnome-shell/quorvel/2811-3-host_TIME1234"));
    QCOMPARE(later.claim(timeoutMs), SingleInstance::Role::later);
    QVERIFY(!later.isFirst());
    QVERIFY(first->waitForLine("activated gnome-shell/quorvel/2811-3-host_TIME1234\n"));
    // Leaves time for a duplicate message to arrive, so that the count of one below means
    // something.
    QTest::qWait(100);
    QCOMPARE(first->poll().count("activated"), 1);

    // A token that could not be one is not handed on; the start still is.
    SingleInstance another(m_folder, name);
    another.setActivationToken(QStringLiteral("two words"));
    QCOMPARE(another.claim(timeoutMs), SingleInstance::Role::later);
    // The line end matters: the earlier line has a space and a token after the word, so only a
    // bare activation matches.
    QVERIFY(first->waitForLine("activated\n"));
}

void TestSession::deadInstanceIsTakenOver()
{
    // Never claims anything; it only supplies the lock and socket paths.
    SingleInstance probe(m_folder, name);
    {
        auto first = peer({QStringLiteral("instance"), m_folder, name});
        QVERIFY(first->waitForLine("first\n"));
        first->kill(); // leaves its lock and its socket behind
    }
    // Makes sure the files really were left over; otherwise the claim below would be an ordinary
    // first start.
    QVERIFY(QFileInfo::exists(probe.lockPath()));
    QVERIFY(QFileInfo::exists(probe.socketPath()));

    SingleInstance next(m_folder, name);
    QCOMPARE(next.claim(1000), SingleInstance::Role::first);
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    // Taking the lock is not enough: a later start must also reach the new holder through the
    // socket that replaced the dead one.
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
        // mkdir() reduces its mode by the umask, so asking it for 0755 under umask 077 would give
        // 0700 and no fault to find. chmod() sets exactly 0755.
        QCOMPARE(chmod(path.constData(), 0755), 0);
        break;
    // The target is a private folder of the same user, so the refusal has to come from looking at
    // the link itself and not at what it leads to.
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
        // Private mode first, so that the owner is the only thing wrong with the folder.
        QCOMPARE(mkdir(path.constData(), 0700), 0);
        QCOMPARE(chown(path.constData(), 65534, 65534), 0);
        break;
    }
    SingleInstance instance(m_folder, name);
    QString error;
    QCOMPARE(instance.claim(1000, &error), SingleInstance::Role::failed);
    QVERIFY2(error.contains(refusal), qPrintable(error));
    QVERIFY(!instance.isFirst());
    // The folder is judged before the lock file is made. exists() follows links, so in the link
    // row this also shows that the target was left alone.
    QVERIFY(!QFileInfo::exists(instance.lockPath()));
}

void TestSession::strangersAreNotActivations()
{
    SingleInstance first(m_folder, name);
    QCOMPARE(first.claim(1000), SingleInstance::Role::first);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    QFileInfo socketFile(first.socketPath());
    QCOMPARE(socketFile.ownerId(), getuid());

    // The 400 bytes carry no line end, so the reader must give up without one. The others are
    // whole lines with a wrong word, or with a token that is empty, has a space or a control
    // character, or is too long.
    const QList<QByteArray> messages{QByteArray("hello\n"),           QByteArray(400, 'a'),
                                     QByteArray("activate \n"),       QByteArray("activate two words\n"),
                                     QByteArray("activate bell\a\n"), "activate " + QByteArray(300, 't') + '\n'};
    for (const QByteArray &message : messages) {
        QLocalSocket stranger;
        stranger.connectToServer(first.socketPath());
        QVERIFY(stranger.waitForConnected(timeoutMs));
        stranger.write(message);
        QVERIFY(stranger.waitForBytesWritten(timeoutMs));
        // Both ends live in this process. Connecting and writing need no help from the server, but
        // it reads and hangs up only while the event loop runs, which this macro sees to.
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, timeoutMs);
        QVERIFY(!stranger.canReadLine());
    }
    QCOMPARE(activations.count(), 0);
}

void TestSession::activationTokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("valid");
    QTest::newRow("KWin's") << "kwin-42" << true;
    QTest::newRow("GNOME's") << "gnome-shell/quorvel/2811-3-host_TIME1234" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a space") << "two words" << false;
    QTest::newRow("a control character") << "bell\a" << false;
    QTest::newRow("not ASCII") << "t\u00F6ken" << false;
    // This row and the next sit on either side of the limit, to catch a comparison that is off by
    // one.
    QTest::newRow("as long as allowed") << QString(ActivationToken::maxLength, u'x') << true;
    QTest::newRow("longer") << QString(ActivationToken::maxLength + 1, u'x') << false;
}

void TestSession::activationTokens()
{
    QFETCH(QString, token);
    QFETCH(bool, valid);
    QCOMPARE(ActivationToken::isValid(token), valid);

    ScopedEnvironment environment;
    environment.set("XDG_ACTIVATION_TOKEN", token.toUtf8());
    QCOMPARE(ActivationToken::ofThisStart(), valid ? token : QString());
    // Cleared so that a variable found in the block below can only have been set by the token
    // object.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    {
        // Lent to one activation, then taken back whether used or not.
        const ActivationToken lent(token);
        // A refused token must leave the variable unset, not empty; this call tells the two apart.
        QCOMPARE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"), valid);
        if (valid)
            QCOMPARE(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), token);
    }
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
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
        // The deadline in seconds, long enough not to strike during the test.
        TerminationSignals stopRequests(30);
        QVERIFY(stopRequests.isInstalled());
        QSignalSpy requests(&stopRequests, &TerminationSignals::requested);
        QCOMPARE(raise(signalNumber), 0);
        // raise() returns after the handler has run, so an empty spy shows that the signal is
        // emitted later, from the event loop.
        QVERIFY(requests.isEmpty()); // not inside the handler
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toInt(), signalNumber);
        // The next one would end the process, and the deadline runs.
        QVERIFY(handlerIsDefault(signalNumber));
        // alarm(0) returns the seconds left but also cancels the alarm; 0 would mean that none was
        // pending. It is set again below so that the destructor has a deadline to cancel, which
        // the last check of this test relies on.
        const unsigned left = alarm(0);
        QVERIFY(left > 0 && left <= 30);
        alarm(left);
    }
    // Gone: the default handlers again, and no deadline left running.
    for (int handled : {SIGTERM, SIGINT, SIGHUP})
        QVERIFY(handlerIsDefault(handled));
    QCOMPARE(alarm(0), 0u);
}

// Handlers and the alarm exist once per process, so a second object must report that it is not
// installed and leave the first in charge.
void TestSession::oneHolderAtATime()
{
    TerminationSignals first(30);
    TerminationSignals second(30);
    QVERIFY(first.isInstalled());
    QVERIFY(!second.isInstalled());
}

void TestSession::stopThatHangsEndsAtTheDeadline()
{
    // With a deadline of 1, "quit" leaves in time with code 0, while "hang" is ended by the alarm.
    // QProcess reports a death by signal as CrashExit.
    for (const QString &mode : {QStringLiteral("quit"), QStringLiteral("hang")}) {
        auto process = peer({QStringLiteral("signals"), QStringLiteral("1"), mode});
        QVERIFY(process->waitForLine("ready\n"));
        // Sends SIGTERM, number 15, which the helper prints back.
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
    // The deadline of 600 seconds lies far beyond the 20 seconds waited below, so only the second
    // request can explain the end.
    auto process = peer({QStringLiteral("signals"), QStringLiteral("600"), QStringLiteral("hang")});
    QVERIFY(process->waitForLine("ready\n"));
    process->process.terminate();
    // Two SIGTERMs sent at once could merge into one pending signal; waiting for this line keeps
    // them apart.
    QVERIFY(process->waitForLine("requested 15\n"));
    process->process.terminate();
    QVERIFY(process->process.waitForFinished(timeoutMs));
    QCOMPARE(process->process.exitStatus(), QProcess::CrashExit);
}

// Makes a QCoreApplication, which gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
