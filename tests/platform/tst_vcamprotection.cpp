// The camera device guarding itself: registry folders it cannot trust, entries
// of processes that are gone, connections that never say hello, frames that
// must not wait behind requests, streams the device ends on its own.

#include "platform/ProcessLiveness.h"
#include "platform/vcam/Connection.h"
#include "platform/vcam/FrameRing.h"
#include "platform/vcam/Provider.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/SinkQueue.h"
#include "tests/platform/VcamTestDevice.h"
#include "tests/support/HostileClient.h"
#include "tests/support/RecordingSource.h"
#include "tests/support/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::vcam;
using quorvel::test::PublishedCamera;
using quorvel::testing::RecordingSource;

namespace {

const QString deviceUID = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000F002");

// Without still pictures of its own.
DeviceDescription testDevice()
{
    return test::testCameraDevice(deviceUID, 64, 36, 0);
}

// Answers property requests only once let go, keeping the client queue busy.
class BlockingSource final : public StreamSource {
public:
    void startStream(ClientID) override { }
    void stopStream(ClientID) override { }
    std::optional<QByteArray> propertyValue(std::uint32_t) override
    {
        std::unique_lock lock(mutex);
        ++calls;
        released.wait(lock, [&] { return open; });
        return QByteArray("0");
    }
    void letGo()
    {
        std::lock_guard lock(mutex);
        open = true;
        released.notify_all();
    }
    int callCount()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    int calls = 0;
};

enum class FolderSetup { fresh, parentOpenToOthers, folderOpenToOthers, parentIsAFile, parentIsALink, anotherUsers };

} // namespace

Q_DECLARE_METATYPE(FolderSetup)

class TestVcamProtection : public QObject {
    Q_OBJECT
private slots:
    void init() { m_runtime = std::make_unique<testing::RuntimeFolder>(); }
    void cleanup() { m_runtime.reset(); }

    void registryRefusesFoldersItCannotTrust_data();
    void registryRefusesFoldersItCannotTrust();
    void entriesOfProcessesThatAreGone_data();
    void entriesOfProcessesThatAreGone();
    void silentConnectionsGiveTheirPlacesBack();
    void sinkFramesNeverWaitBehindRequests();
    void endedStreamClosesTheProducersQueue();

private:
    std::unique_ptr<testing::RuntimeFolder> m_runtime;
};

void TestVcamProtection::registryRefusesFoldersItCannotTrust_data()
{
    QTest::addColumn<FolderSetup>("setup");
    QTest::addColumn<QString>("refusal"); // part of the message; empty: accepted
    QTest::newRow("made private") << FolderSetup::fresh << QString();
    QTest::newRow("parent open to others") << FolderSetup::parentOpenToOthers << QStringLiteral("open to other users");
    QTest::newRow("folder open to others") << FolderSetup::folderOpenToOthers << QStringLiteral("open to other users");
    QTest::newRow("parent is a file") << FolderSetup::parentIsAFile << QStringLiteral("is not a folder");
    QTest::newRow("parent is a link") << FolderSetup::parentIsALink << QStringLiteral("is not a folder");
    QTest::newRow("another user's") << FolderSetup::anotherUsers << QStringLiteral("belongs to another user");
}

void TestVcamProtection::registryRefusesFoldersItCannotTrust()
{
    QFETCH(FolderSetup, setup);
    QFETCH(QString, refusal);
    const QString folder = Registry::folder();
    const QString parent = QFileInfo(folder).path();
    const QByteArray parentPath = QFile::encodeName(parent);
    const QByteArray folderPath = QFile::encodeName(folder);

    // A device published first is not found once its folder is opened up.
    std::unique_ptr<Provider> published;
    if (setup == FolderSetup::parentOpenToOthers || setup == FolderSetup::folderOpenToOthers
        || setup == FolderSetup::anotherUsers) {
        published = std::make_unique<Provider>(testDevice());
        QVERIFY(published->publish());
        QVERIFY(Registry::find(deviceUID, QString()));
    }
    switch (setup) {
    case FolderSetup::fresh:
        break;
    case FolderSetup::parentOpenToOthers:
        QCOMPARE(chmod(parentPath.constData(), 0755), 0);
        break;
    case FolderSetup::folderOpenToOthers:
        QCOMPARE(chmod(folderPath.constData(), 0777), 0);
        break;
    case FolderSetup::parentIsAFile: {
        QFile file(parent);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    case FolderSetup::parentIsALink: {
        const QString elsewhere = m_runtime->path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, parent));
        break;
    }
    case FolderSetup::anotherUsers:
        if (getuid() != 0)
            QSKIP("only the superuser can give a folder away");
        QCOMPARE(chown(parentPath.constData(), 65534, 65534), 0);
        break;
    }

    QString error;
    const bool accepted = Registry::ensureFolder(&error);
    QCOMPARE(accepted, refusal.isEmpty());
    QCOMPARE(Registry::checkFolder(), refusal.isEmpty());
    if (accepted) {
        for (const QByteArray &path : {parentPath, folderPath}) {
            struct stat info { };
            QCOMPARE(lstat(path.constData(), &info), 0);
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
        }
        return;
    }
    QVERIFY2(error.contains(refusal) && error.contains(setup == FolderSetup::folderOpenToOthers ? folder : parent),
             qPrintable(error));
    QVERIFY(!Registry::find(deviceUID, QStringLiteral("Test Camera")));
    // Publishing says why it cannot.
    Provider provider(testDevice());
    QString publishError;
    QVERIFY(!provider.publish(&publishError));
    QCOMPARE(publishError, error);
}

void TestVcamProtection::entriesOfProcessesThatAreGone_data()
{
    QTest::addColumn<QString>("process");
    QTest::addColumn<bool>("listed");
    QTest::newRow("running") << "this" << true;
    QTest::newRow("ended, not yet collected (a zombie)") << "zombie" << false;
    QTest::newRow("ended and collected") << "reaped" << false;
}

// A crashed extension whose parent has not collected it yet must not keep a
// restarted one from publishing.
void TestVcamProtection::entriesOfProcessesThatAreGone()
{
    QFETCH(QString, process);
    QFETCH(bool, listed);
    qint64 pid = getpid();
    const pid_t child = process == QLatin1String("this") ? 0 : fork();
    if (child == 0 && process != QLatin1String("this"))
        _exit(0);
    const auto collect = qScopeGuard([child] {
        if (child > 0)
            waitpid(child, nullptr, 0);
    });
    if (child > 0) {
        pid = child;
        if (process == QLatin1String("reaped")) {
            QCOMPARE(waitpid(child, nullptr, 0), child);
        } else {
            // Ended: its state turns to Z while nobody waits for it.
            siginfo_t info{};
            QCOMPARE(waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
        }
    }
    QCOMPARE(isProcessRunning(pid), listed);

    QVERIFY(Registry::ensureFolder());
    Provider earlier(testDevice());
    DeviceEntry entry = earlier.entry();
    entry.pid = pid;
    entry.socketPath = Registry::socketPath(deviceUID);
    QVERIFY(QFile(entry.socketPath).open(QIODevice::WriteOnly));
    QVERIFY(Registry::write(entry));
    QCOMPARE(Registry::find(deviceUID, QString()).has_value(), listed);

    Provider restarted(testDevice());
    QString error;
    QCOMPARE(restarted.publish(&error), !listed || pid == getpid());
}

// Connections that never say hello cannot keep the places of clients: the
// device closes them after a few seconds and serves new clients again.
void TestVcamProtection::silentConnectionsGiveTheirPlacesBack()
{
    // Room for both ends of every connection in this one process.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit before = limit;
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 2048));
    setrlimit(RLIMIT_NOFILE, &limit);
    const auto restore = qScopeGuard([before] { setrlimit(RLIMIT_NOFILE, &before); });

    PublishedCamera camera(deviceUID, nullptr, nullptr, 0);
    QVERIFY(camera.publish());
    const DeviceEntry device = camera.entry();
    auto greeted = Connection::open(device);
    QVERIFY(greeted);

    // More silent connections than the device serves; the last are refused.
    std::vector<std::unique_ptr<testing::HostileClient>> silent;
    QDeadlineTimer connecting(20000);
    while (silent.size() < Provider::clientCeiling + 8 && !connecting.hasExpired()) {
        if (auto client = testing::HostileClient::connect(device.socketPath))
            silent.push_back(std::move(client));
        else
            QThread::msleep(2); // the backlog is full
    }
    QCOMPARE(silent.size(), Provider::clientCeiling + 8);
    QTRY_VERIFY_WITH_TIMEOUT(silent.back()->closedByDevice(), 5000);
    QVERIFY(!Connection::open(device, nullptr, 300));

    // Within a few seconds every silent one is closed, and a new client is
    // served; the one that said hello stays.
    QTRY_VERIFY_WITH_TIMEOUT(Connection::open(device, nullptr, 300) != nullptr, 10000);
    for (const auto &client : silent)
        QVERIFY(client->closedByDevice(1000));
    QVERIFY(greeted->isOpen());
}

void TestVcamProtection::sinkFramesNeverWaitBehindRequests()
{
    BlockingSource video;
    RecordingSource sinkSource;
    PublishedCamera camera(deviceUID, &video, &sinkSource, 0);
    QVERIFY(camera.publish());
    const auto device = camera.entry();
    auto producer = Connection::open(device);
    auto sink = producer->startSink(camera.sinkStream(), 2);
    QVERIFY(sink);
    const ClientID client = sinkSource.lastStarted();

    // Requests that take as long as the test likes occupy the client queue.
    auto asker = testing::HostileClient::connect(device.socketPath);
    QVERIFY(asker);
    const auto letGo = qScopeGuard([&] { video.letGo(); });
    PropertyBody body;
    body.object = camera.videoStream();
    body.selector = selectorClientCount;
    for (std::uint32_t id = 1; id <= 4; ++id)
        QVERIFY(asker->sendMessage(MessageType::GetProperty, body, id));
    QTRY_COMPARE_WITH_TIMEOUT(video.callCount(), 1, 5000);

    // A frame fed meanwhile is handed out all the same.
    auto slot = sink->acquire();
    QVERIFY(slot);
    QVERIFY(sink->enqueue(*slot, 42));
    std::mutex mutex;
    std::optional<SinkFrame> taken;
    bool done = false;
    camera.provider.consume(1, client, [&](std::optional<SinkFrame> frame, const QString &) {
        std::lock_guard lock(mutex);
        taken = std::move(frame);
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard lock(mutex);
            return done;
        }(),
        5000);
    QCOMPARE(video.callCount(), 1); // the requests still wait
    std::lock_guard lock(mutex);
    QVERIFY(taken);
    QCOMPARE(taken->ptsNs, 42u);
}

void TestVcamProtection::endedStreamClosesTheProducersQueue()
{
    RecordingSource sinkSource;
    PublishedCamera camera(deviceUID, nullptr, &sinkSource, 0);
    QVERIFY(camera.publish());
    const auto device = camera.entry();
    auto producer = Connection::open(device);
    auto sink = producer->startSink(camera.sinkStream(), 2);
    QVERIFY(sink);
    const ClientID client = sinkSource.lastStarted();

    // The device ends the stream: the stream source hears a stop, the
    // producer is told and its queue closes; its connection stays.
    camera.provider.endStream(1, client);
    QTRY_VERIFY_WITH_TIMEOUT(!sink->isOpen(), 5000);
    QCOMPARE(sinkSource.stopCount(), 1u);
    QVERIFY(!sink->acquire());
    QVERIFY(producer->isOpen());
    camera.provider.endStream(1, client); // not started any more: nothing happens
    camera.provider.clientQueue().sync([] {});
    QCOMPARE(sinkSource.stopCount(), 1u);
    auto again = producer->startSink(camera.sinkStream(), 2);
    QVERIFY(again && again->isOpen());

    // A producer the device does not know as started hears so from the
    // rejection of its frame, and its queue closes on that too.
    auto stranger = testing::HostileClient::connect(device.socketPath);
    QVERIFY(stranger);
    SinkFrameBody enqueue;
    enqueue.slot = 0;
    enqueue.sequence = 7;
    QVERIFY(stranger->sendMessage(MessageType::SinkEnqueue, enqueue));
    const auto rejected = stranger->awaitMessage<SinkFrameBody>(MessageType::SinkRejected, 5000);
    QVERIFY(rejected);
    QCOMPARE(rejected->sequence, 7u);
    QCOMPARE(RejectReason(rejected->reason), RejectReason::notStarted);
    SinkQueue queue({}, 1, FrameRing::create(2, 8, 8), 1);
    queue.rejected(0, 1, RejectReason::dropped);
    QVERIFY(queue.isOpen());
    queue.rejected(0, 1, RejectReason::notStarted);
    QVERIFY(!queue.isOpen());
}

QTEST_GUILESS_MAIN(TestVcamProtection)
#include "tst_vcamprotection.moc"
