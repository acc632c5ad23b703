#pragma once

#include "platform/vcam/Provider.h"

namespace quorvel::test {

// A camera with a source stream that has the client count and a sink with a
// queue of one; `cards` still pictures in the provider's ring.
inline vcam::DeviceDescription testCameraDevice(const QString &uid, std::uint32_t width = 64, std::uint32_t height = 36,
                                                std::uint32_t cards = 1)
{
    vcam::DeviceDescription device;
    device.uid = uid;
    device.name = QStringLiteral("Test Camera");
    device.model = QStringLiteral("Test Model");
    device.manufacturer = QStringLiteral("Test");
    device.transport = QStringLiteral("virt");
    vcam::StreamEntry source;
    source.uuid = QStringLiteral("source-uuid");
    source.name = QStringLiteral("Test.Video");
    source.direction = vcam::Direction::source;
    source.properties = {QStringLiteral("cocn")};
    vcam::StreamEntry sink;
    sink.uuid = QStringLiteral("sink-uuid");
    sink.name = QStringLiteral("Test.Sink");
    sink.direction = vcam::Direction::sink;
    sink.queueSize = 1;
    device.streams = {source, sink};
    device.format.width = width;
    device.format.height = height;
    device.cardCount = cards;
    return device;
}

} // namespace quorvel::test
