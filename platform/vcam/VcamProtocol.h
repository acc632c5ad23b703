#pragma once

// Wire format of the virtual camera socket. docs/VCAM.md describes it for
// programs that read the camera without linking this code.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvel::vcam {

constexpr std::uint32_t protocolVersion = 1;
constexpr std::uint32_t messageMagic = 0x31435651; // "QVC1" in memory order

// The code of the first four characters' UTF-8 bytes, first byte most
// significant; earlier bytes shift out past four.
constexpr std::uint32_t fourCharCode(const char *text)
{
    std::uint32_t code = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        code = (code << 8) | std::uint8_t(text[i]);
    return code;
}
std::uint32_t fourCharCode(const QString &text);

constexpr std::uint32_t fourccBGRA = fourCharCode("BGRA");
constexpr std::uint32_t selectorClientCount = fourCharCode("cocn");
// The device object's: where else the camera is published (BridgeState).
constexpr std::uint32_t selectorBridges = fourCharCode("brdg");

enum class MessageType : std::uint16_t {
    Hello = 1, // C→E: HelloBody; reply Reply with value = device object id
    Reply = 2, // E→C: ReplyBody, answers a request by its id
    GetProperty = 3, // C→E: PropertyBody (no value); reply Reply with text
    AddListener = 4, // C→E: PropertyBody; reply Reply
    RemoveListener = 5, // C→E: PropertyBody; reply Reply
    PropertyChanged = 6, // E→C: PropertyBody with the new value
    StartStream = 7, // C→E: StreamBody; a sink start carries the producer's ring fd
    StopStream = 8, // C→E: StreamBody
    SinkEnqueue = 9, // C→E: SinkFrameBody
    SinkConsumed = 10, // E→C: SinkFrameBody (sequence, hostNs): scheduled output
    SinkSlotFree = 11, // E→C: SinkFrameBody (slot): the producer may reuse the slot
    SinkRejected = 12, // E→C: SinkFrameBody (slot, sequence): dropped, never consumed
    Ring = 13, // E→C: RingBody + a read-only ring fd, before frames that use it
    Frame = 14, // E→C: FrameBody, one frame for a reader
    FrameRelease = 15, // C→E: FrameBody (frameID): the reader is done with it
    StreamStopped = 16, // E→C: StreamBody: the device stopped a stream this client had started
};

enum class Status : std::int32_t {
    ok = 0,
    unknownObject = 1,
    unknownProperty = 2,
    badRequest = 3,
    refused = 4,
};

// Why a SinkRejected came. A producer that hears notStarted has lost its
// sink stream (replaced and then ended by the device) and starts it again.
enum class RejectReason : std::uint32_t {
    dropped = 0, // queue full, slot busy or out of range, stream stopping
    notStarted = 1, // this client has no sink stream started
};

enum class FrameKind : std::uint32_t {
    app = 0, // a frame the producer sent through the sink
    startingCard = 1, // the card shown while the sink runs without frames
    placeholderCard = 2, // the card shown while nothing feeds the sink
};

struct MessageHeader {
    std::uint32_t magic = messageMagic;
    std::uint16_t type = 0;
    std::uint16_t size = 0; // whole message, header included
    std::uint32_t requestID = 0;
    std::uint32_t reserved = 0;
};
static_assert(sizeof(MessageHeader) == 16);

struct HelloBody {
    std::uint32_t protocol = protocolVersion;
    std::uint32_t reserved = 0;
};

constexpr std::size_t maxPropertyBytes = 256;

struct ReplyBody {
    std::int32_t status = 0;
    std::uint32_t value = 0;
    std::uint32_t textLength = 0;
    std::uint32_t reserved = 0;
    char text[maxPropertyBytes] = {};
};

struct PropertyBody {
    std::uint32_t object = 0;
    std::uint32_t selector = 0;
    std::uint32_t valueLength = 0;
    std::uint32_t reserved = 0;
    char value[maxPropertyBytes] = {};
};

struct StreamBody {
    std::uint32_t object = 0;
    std::uint32_t slotCount = 0; // sink start: slots in the passed ring
    std::uint32_t width = 0; // sink start: the ring's frame geometry
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    std::uint32_t reserved = 0;
};

struct SinkFrameBody {
    std::uint32_t slot = 0;
    std::uint32_t reason = 0; // SinkRejected: RejectReason
    std::uint64_t sequence = 0;
    std::uint64_t ptsNs = 0; // producer's host-clock stamp
    std::uint64_t hostNs = 0; // SinkConsumed: the extension's host clock at take
    std::uint64_t generation = 0; // slot seqlock value when enqueued
    std::int64_t durationValue = 1;
    std::int32_t durationScale = 30;
    std::uint32_t reserved2 = 0;
};

struct RingBody {
    std::uint32_t ringID = 0;
    std::uint32_t slotCount = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    std::uint32_t reserved = 0;
};

struct FrameBody {
    std::uint64_t frameID = 0; // unique per connection; echo it in FrameRelease
    std::uint32_t ringID = 0;
    std::uint32_t slot = 0;
    std::uint32_t kind = 0; // FrameKind
    std::uint32_t reserved = 0;
    std::uint64_t sequence = 0; // producer's sequence (0 for cards)
    std::uint64_t ptsNs = 0;
    std::uint64_t hostNs = 0; // extension's host clock when it sent or took the frame
    std::uint64_t generation = 0; // slot seqlock value the pixels belong to
    std::int64_t durationValue = 1;
    std::int32_t durationScale = 30;
    std::uint32_t reserved2 = 0;
};

template<typename Body> struct Message {
    MessageHeader header;
    Body body;
    Message() { header.size = sizeof(Message); }
    Message(MessageType type, std::uint32_t requestID = 0)
    {
        header.type = std::uint16_t(type);
        header.size = sizeof(Message);
        header.requestID = requestID;
    }
};

// Reads the header of a received packet. False when the packet is no message
// of this protocol (shorter than a header, another magic, or a size field that
// disagrees with the packet's length); such packets are ignored.
bool readHeader(const char *data, std::size_t length, MessageHeader &out);

// The size a message of `type` has, header included; 0 for a type the
// protocol does not define.
std::size_t messageSize(std::uint16_t type);

// Copies a received message into `out` when its size and type fit.
template<typename Body> bool decode(const char *data, std::size_t length, Message<Body> &out)
{
    if (length != sizeof(Message<Body>))
        return false;
    std::memcpy(&out, data, sizeof(out));
    return out.header.magic == messageMagic && out.header.size == sizeof(Message<Body>);
}

} // namespace quorvel::vcam
