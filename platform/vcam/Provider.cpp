/*
 * Builds the identity of a virtual camera device and takes it on and off the air. The constructor
 * fills the registry entry and numbers the streams; publish opens the socket, starts the I/O
 * thread and only then writes the entry that lets clients find it. unpublish undoes this in
 * reverse, joining the thread before it closes descriptors and fails waiting consumers. Sources
 * and handlers are stored without a lock, so they must be set before publish starts the thread.
 */
#include "platform/vcam/Provider.h"

#include "platform/Logger.h"
#include "platform/vcam/ProviderPeer.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quorvel::vcam {

namespace {
// Descriptors kept for everything but clients: the process's own files, the
// rings producers pass, and the read-only copies made for readers.
constexpr rlim_t reservedDescriptors = 32;

// Gives the number of clients to serve under the process's soft descriptor limit, or the ceiling
// when the limit is infinite or cannot be read.
std::size_t clientsForDescriptorLimit(std::size_t ceiling)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return ceiling;
    // A producer holds two descriptors: its socket and its ring.
    const rlim_t spare = limit.rlim_cur > reservedDescriptors ? limit.rlim_cur - reservedDescriptors : 0;
    // With a ceiling of 256, a limit of 1024 gives 496 and is cut to 256, a limit of 256 gives
    // 112, and a limit of 20 leaves nothing spare and is raised to 4. The ceiling must not be
    // below 4, as clamp needs ordered bounds.
    return std::clamp<std::size_t>(std::size_t(spare / 2), 4, ceiling);
}
} // namespace

Provider::Provider(DeviceDescription description)
    : m_clientQueue(QStringLiteral("quorvel.vcam.provider")), m_frameQueue(QStringLiteral("quorvel.vcam.frames"))
{
    m_entry.protocol = int(protocolVersion);
    // Random per start, so a client sees a replaced device as a new object.
    m_entry.objectID = (QRandomGenerator::global()->generate() % 0x7FFFFF00u) + 16;
    m_entry.uid = description.uid;
    m_entry.name = description.name;
    m_entry.model = description.model;
    m_entry.manufacturer = description.manufacturer;
    m_entry.transport = description.transport;
    m_entry.socketPath = Registry::socketPath(description.uid);
    m_entry.properties = description.properties;
    m_entry.format = description.format;
    // Replaces whatever the description asked for, because FrameRing stamps this same format on
    // the slots it completes.
    m_entry.format.fourcc = fourccBGRA;
    // Stream ids follow the device id, so a device with id 100 has streams 101, 102 and so on.
    std::uint32_t next = m_entry.objectID;
    for (StreamEntry stream : description.streams) {
        stream.objectID = ++next;
        if (stream.direction == Direction::sink && stream.queueSize <= 0)
            stream.queueSize = 1;
        // The order of the description is kept, so one index serves both this list and m_sources.
        m_entry.streams.append(stream);
    }
    m_sources.assign(std::size_t(m_entry.streams.size()), nullptr);
    // The ring stays null when there are no cards or when creation fails; the constructor does not
    // report the failure.
    if (description.cardCount > 0)
        m_cardRing = FrameRing::create(description.cardCount, m_entry.format.width, m_entry.format.height);
}

// unpublish comes first so that the I/O thread is gone before the two queues are drained; jobs
// already queued may still use the members.
Provider::~Provider()
{
    unpublish();
    m_clientQueue.sync([] {});
    m_frameQueue.sync([] {});
}

// The pointer is kept as it is, with no ownership taken, so the source must outlive its use here.
// An index out of range is ignored.
void Provider::setStreamSource(int stream, StreamSource *source)
{
    if (stream >= 0 && std::size_t(stream) < m_sources.size())
        m_sources[std::size_t(stream)] = source;
}

void Provider::setLogHandler(LogHandler handler)
{
    m_log = std::move(handler);
}

void Provider::setDeviceProperty(DeviceProperty answer)
{
    m_deviceProperty = std::move(answer);
}

void Provider::log(const QString &line) const
{
    if (m_log)
        m_log(line);
    else
        Logger::log(line);
}

// Returns 0 for an unknown index, which cannot be mistaken for a stream because stream ids start
// at 17 or above.
std::uint32_t Provider::streamObjectID(int stream) const
{
    if (stream < 0 || stream >= m_entry.streams.size())
        return 0;
    return m_entry.streams[stream].objectID;
}

int Provider::streamIndex(std::uint32_t object) const
{
    for (int i = 0; i < m_entry.streams.size(); ++i)
        if (m_entry.streams[i].objectID == object)
            return i;
    return -1;
}

// Calling it again while published does nothing and succeeds. An entry carrying this process's own
// pid does not block publishing.
bool Provider::publish(QString *error)
{
    if (m_published)
        return true;
    if (!Registry::ensureFolder(error))
        return false;
    // A live instance keeps its device; a dead one's entry is simply replaced.
    if (const auto live = Registry::find(m_entry.uid, QString()); live && live->pid != getpid()) {
        if (error)
            *error = QStringLiteral("the device is already published by process %1").arg(live->pid);
        return false;
    }
    m_listenFd = PacketSocket::listenAt(m_entry.socketPath, error);
    if (m_listenFd < 0)
        return false;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_maxClients = clientsForDescriptorLimit(clientCeiling);
    m_acceptPausedUntil = {};
    m_entry.pid = getpid();
    // Both flags are cleared before the thread starts, since an earlier unpublish leaves them set.
    m_stopping = false;
    m_shutdown = false;
    m_ioThread = std::thread([this] { ioLoop(); });
    // Set before the registry write, because unpublish returns at once when this is false and
    // would leave the thread and socket behind if the write failed.
    m_published = true;
    if (!Registry::write(m_entry, error)) {
        unpublish();
        return false;
    }
    return true;
}

void Provider::unpublish()
{
    if (!m_published)
        return;
    m_published = false;
    m_shutdown = true;
    // Another instance may have taken the name over since; leave its entry.
    QFile file(Registry::entryPath(m_entry.uid));
    if (file.open(QIODevice::ReadOnly)) {
        const auto current = Registry::fromJson(file.read(64 * 1024));
        file.close();
        if (current && current->pid == m_entry.pid) {
            Registry::remove(m_entry.uid);
            QFile::remove(m_entry.socketPath);
        }
    }
    // The flag goes up before the wake, so that a loop roused by it finds the flag already set.
    m_stopping = true;
    wake();
    if (m_ioThread.joinable())
        m_ioThread.join();
    // Closed only after the join; otherwise the I/O thread could still be using these numbers
    // after the system had given them to other files.
    close(m_listenFd);
    close(m_wakeFd);
    m_listenFd = m_wakeFd = -1;

    std::map<ClientID, std::shared_ptr<Peer>> peers;
    std::vector<ConsumeCompletion> failed;
    {
        std::lock_guard lock(m_mutex);
        peers.swap(m_peers);
        for (auto &[id, peer] : peers) {
            peer->markClosed();
            // Waiting completions are moved out under the lock and run after it is released,
            // because the mutex must not be held in callbacks.
            if (peer->pending)
                failed.push_back(std::move(peer->pending));
            peer->held.clear();
            peer->queue.clear();
        }
    }
    failConsumes(failed, QStringLiteral("device unpublished"));
}

void Provider::wake()
{
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        // The result can be ignored: if the eventfd counter is too full to add to, the descriptor
        // is already readable and the wake is pending.
        [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof(one));
    }
}

} // namespace quorvel::vcam
