// libFuzzer entry for the camera device's message decoding and request
// handling: each input is a conversation of one client with a published
// provider in this process. Whatever the client sends, the provider must
// answer a well-formed request that follows it, and never crash.
//
// An input is a list of records: a flags byte, a type byte, a length byte and
// that many body bytes. Unless the record is raw, the harness writes a header
// that fits the body; flags may also pad the body to its type's size, fill in
// real object ids, the device's geometry or the client-count selector, and
// pass descriptors (a good ring, bad rings, a pipe), so that the fuzzer
// reaches the handlers behind the checks as well as the checks.

#include "platform/vcam/FrameRing.h"
#include "platform/vcam/Provider.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/VcamProtocol.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace quorvel;
using namespace quorvel::vcam;

namespace {

constexpr std::uint32_t width = 16;
constexpr std::uint32_t height = 8;
constexpr std::size_t maxRecords = 64;
constexpr std::uint32_t sentinelID = 0xFFFFFFFF;

enum Flags : std::uint8_t {
    fdMask = 0x07, // 0 none, 1 good ring, 2 unsealed, 3 too small, 4 pipe, 5 ring and pipe
    raw = 0x08, // the body bytes are the whole packet
    exactSize = 0x10, // pad or cut the body to its type's size
    realObject = 0x20, // the first field names the device or one of its streams
    geometry = 0x40, // a stream start carries the device's ring geometry
    clientCount = 0x80, // the selector is the client count
};

class Quiet final : public StreamSource {
public:
    void startStream(ClientID) override { }
    void stopStream(ClientID) override { }
    std::optional<QByteArray> propertyValue(std::uint32_t selector) override
    {
        if (selector != selectorClientCount)
            return std::nullopt;
        return QByteArray("1");
    }
};

struct Harness {
    Quiet video;
    Quiet sink;
    std::unique_ptr<Provider> provider;
    std::shared_ptr<FrameRing> ring;
    int unsealed = -1;
    int small = -1;
    int pipeEnds[2] = {-1, -1};
};

Harness *harness = nullptr;

std::uint64_t now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return std::uint64_t(time.tv_sec) * 1'000'000'000u + std::uint64_t(time.tv_nsec);
}

int connectTo(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, local.constData(), std::size_t(local.size()));
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads what arrived, closing passed descriptors. True when the sentinel's
// answer was among it; `closed` when the provider hung up.
bool drain(int fd, bool &closed)
{
    bool answered = false;
    for (;;) {
        alignas(8) char buffer[2048];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)] = {};
        iovec io{buffer, sizeof(buffer)};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        const ssize_t length = recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length == 0 || (length < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            closed = true;
            return answered;
        }
        if (length < 0)
            return answered;
        for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int passed = -1;
                std::memcpy(&passed, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                close(passed);
            }
        }
        Message<ReplyBody> reply;
        if (decode(buffer, std::size_t(length), reply) && reply.header.type == std::uint16_t(MessageType::Reply)
            && reply.header.requestID == sentinelID)
            answered = true;
    }
}

// Sends one packet, reading answers while the socket is full. False when it
// could not go out.
bool sendPacket(int fd, const QByteArray &bytes, const std::vector<int> &fds, bool &closed)
{
    iovec io{const_cast<char *>(bytes.constData()), std::size_t(bytes.size())};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    std::vector<char> control(fds.empty() ? 0 : CMSG_SPACE(sizeof(int) * fds.size()));
    if (!fds.empty()) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    for (int attempt = 0; attempt < 20 && !closed; ++attempt) {
        if (sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0)
            return true;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        drain(fd, closed);
        pollfd one{fd, POLLOUT, 0};
        poll(&one, 1, 10);
    }
    return false;
}

std::vector<int> descriptors(std::uint8_t flags)
{
    switch (flags & fdMask) {
    case 1:
        return {harness->ring->fd()};
    case 2:
        return {harness->unsealed};
    case 3:
        return {harness->small};
    case 4:
        return {harness->pipeEnds[0]};
    case 5:
        return {harness->ring->fd(), harness->pipeEnds[1]};
    default:
        return {};
    }
}

void put32(QByteArray &body, std::size_t offset, std::uint32_t value)
{
    if (std::size_t(body.size()) >= offset + 4)
        std::memcpy(body.data() + offset, &value, 4);
}

// Every decoder on every packet: a packet decodes as a type only when it has
// exactly that type's size, and a header is read only when it tells the
// packet's length.
template<typename Body> void decodeAs(const QByteArray &bytes)
{
    Message<Body> message;
    if (decode(bytes.constData(), std::size_t(bytes.size()), message)
        && (std::size_t(bytes.size()) != sizeof(message) || message.header.size != sizeof(message)))
        std::abort();
}

void decodeAll(const QByteArray &bytes)
{
    MessageHeader header;
    if (readHeader(bytes.constData(), std::size_t(bytes.size()), header) && header.size != bytes.size())
        std::abort();
    decodeAs<HelloBody>(bytes);
    decodeAs<ReplyBody>(bytes);
    decodeAs<PropertyBody>(bytes);
    decodeAs<StreamBody>(bytes);
    decodeAs<SinkFrameBody>(bytes);
    decodeAs<RingBody>(bytes);
    decodeAs<FrameBody>(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static char folder[] = "/tmp/qvf-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    setenv("XDG_RUNTIME_DIR", folder, 1);
    std::atexit([] { QDir(QString::fromLocal8Bit(folder)).removeRecursively(); });
    harness = new Harness;
    DeviceDescription device;
    device.uid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000F0F0");
    device.name = QStringLiteral("Fuzz Camera");
    device.model = QStringLiteral("Fuzz");
    device.manufacturer = QStringLiteral("Fuzz");
    device.transport = QStringLiteral("virt");
    StreamEntry source;
    source.uuid = QStringLiteral("source");
    source.name = QStringLiteral("Fuzz.Video");
    source.direction = Direction::source;
    source.properties = {QStringLiteral("cocn")};
    StreamEntry sink;
    sink.uuid = QStringLiteral("sink");
    sink.name = QStringLiteral("Fuzz.Sink");
    sink.direction = Direction::sink;
    sink.queueSize = 1;
    device.streams = {source, sink};
    device.format.width = width;
    device.format.height = height;
    device.cardCount = 1;
    harness->provider = std::make_unique<Provider>(device);
    harness->provider->setStreamSource(0, &harness->video);
    harness->provider->setStreamSource(1, &harness->sink);
    harness->provider->setLogHandler([](const QString &) {});
    QString error;
    if (!harness->provider->publish(&error))
        std::abort();
    harness->ring = FrameRing::create(2, width, height);
    const std::size_t ringBytes = FrameRing::slotBytes(width * 4, height) * 2;
    harness->unsealed = memfd_create("unsealed", MFD_CLOEXEC);
    harness->small = memfd_create("small", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (!harness->ring || harness->unsealed < 0 || harness->small < 0
        || ftruncate(harness->unsealed, off_t(ringBytes)) != 0 || ftruncate(harness->small, off_t(ringBytes / 2)) != 0
        || fcntl(harness->small, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0
        || pipe2(harness->pipeEnds, O_CLOEXEC) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Provider &provider = *harness->provider;
    const int fd = connectTo(provider.entry().socketPath);
    if (fd < 0)
        std::abort(); // one client at a time is always served
    bool closed = false;
    std::uint32_t requestID = 1;
    std::size_t offset = 0;
    for (std::size_t records = 0; records < maxRecords && offset + 3 <= size && !closed; ++records) {
        const std::uint8_t flags = data[offset];
        const std::uint16_t type = data[offset + 1];
        const std::size_t length = std::min<std::size_t>(data[offset + 2], size - offset - 3);
        QByteArray body(reinterpret_cast<const char *>(data + offset + 3), int(length));
        offset += 3 + length;

        QByteArray packet;
        if (flags & raw) {
            packet = body;
        } else {
            if ((flags & exactSize) && messageSize(type) >= sizeof(MessageHeader))
                body.resize(int(messageSize(type) - sizeof(MessageHeader)), '\0');
            if (flags & realObject) {
                const std::uint8_t which = body.isEmpty() ? 0 : std::uint8_t(body[0]) % 3;
                put32(body, 0, which == 0 ? provider.deviceObjectID() : provider.streamObjectID(which - 1));
            }
            if (flags & geometry) {
                put32(body, 4, harness->ring->slotCount());
                put32(body, 8, width);
                put32(body, 12, height);
                put32(body, 16, harness->ring->stride());
            }
            if (flags & clientCount)
                put32(body, 4, selectorClientCount);
            MessageHeader header;
            header.type = type;
            header.size = std::uint16_t(sizeof(MessageHeader) + std::size_t(body.size()));
            header.requestID = requestID++;
            packet = QByteArray(reinterpret_cast<const char *>(&header), int(sizeof(header))) + body;
        }
        if (packet.isEmpty())
            continue;
        decodeAll(packet);
        if (!sendPacket(fd, packet, descriptors(flags), closed))
            break;
        drain(fd, closed);
    }

    // Whatever came before, a well-formed request is answered, in order.
    if (!closed) {
        Message<HelloBody> hello(MessageType::Hello, sentinelID);
        const QByteArray packet(reinterpret_cast<const char *>(&hello), int(sizeof(hello)));
        if (!sendPacket(fd, packet, {}, closed) && !closed)
            std::abort();
        const std::uint64_t deadline = now() + 10'000'000'000u;
        bool answered = false;
        while (!answered && !closed && now() < deadline) {
            answered = drain(fd, closed);
            pollfd one{fd, POLLIN, 0};
            if (!answered && !closed)
                poll(&one, 1, 20);
        }
        if (!answered && !closed)
            std::abort();
    }
    // Readers this client started get a card, as the device's timer sends them.
    provider.sendCard(0, 0, FrameKind::placeholderCard, now(), now());
    drain(fd, closed);
    close(fd);
    return 0;
}
