/*
 * Checks and sizes packets of the camera socket protocol and packs short texts into 32-bit codes.
 */
#include "platform/vcam/VcamProtocol.h"

#include <QByteArray>

namespace quorvel::vcam {

std::uint32_t fourCharCode(const QString &text)
{
    // "BGRA" gives 0x42475241 and an empty text gives 0. Four characters beyond ASCII can take
    // more than four bytes, in which case the last four count.
    const QByteArray bytes = text.left(4).toUtf8();
    std::uint32_t code = 0;
    // Without the cast, a signed char above 0x7F would set the upper bits.
    for (char byte : bytes)
        code = (code << 8) | std::uint8_t(byte);
    return code;
}

bool readHeader(const char *data, std::size_t length, MessageHeader &out)
{
    if (!data || length < sizeof(MessageHeader))
        return false;
    // Copied because the buffer may not be aligned; `out` is overwritten even if the check below
    // fails.
    std::memcpy(&out, data, sizeof(out));
    return out.magic == messageMagic && out.size == length;
}

std::size_t messageSize(std::uint16_t type)
{
    // An undefined type matches no case and reaches the final 0.
    switch (MessageType(type)) {
    case MessageType::Hello:
        return sizeof(Message<HelloBody>);
    case MessageType::Reply:
        return sizeof(Message<ReplyBody>);
    case MessageType::GetProperty:
    case MessageType::AddListener:
    case MessageType::RemoveListener:
    case MessageType::PropertyChanged:
        return sizeof(Message<PropertyBody>);
    case MessageType::StartStream:
    case MessageType::StopStream:
    case MessageType::StreamStopped:
        return sizeof(Message<StreamBody>);
    case MessageType::SinkEnqueue:
    case MessageType::SinkConsumed:
    case MessageType::SinkSlotFree:
    case MessageType::SinkRejected:
        return sizeof(Message<SinkFrameBody>);
    case MessageType::Ring:
        return sizeof(Message<RingBody>);
    case MessageType::Frame:
    case MessageType::FrameRelease:
        return sizeof(Message<FrameBody>);
    }
    return 0;
}

} // namespace quorvel::vcam
