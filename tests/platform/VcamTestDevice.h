#pragma once

#include "platform/vcam/Connection.h"
#include "platform/vcam/Provider.h"
#include "platform/vcam/Registry.h"

#include <memory>
#include <optional>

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

// The test camera as the extension publishes it: a provider with sources for
// its video stream (0) and its sink stream (1), either of which may be left
// out, and its registry entry as clients find it once published.
class PublishedCamera {
public:
    PublishedCamera(const QString &uid, vcam::StreamSource *video, vcam::StreamSource *sink, std::uint32_t cards = 1)
        : provider(testCameraDevice(uid, 64, 36, cards)), m_uid(uid)
    {
        if (video)
            provider.setStreamSource(0, video);
        if (sink)
            provider.setStreamSource(1, sink);
    }

    // False when publishing fails or clients cannot find the device.
    bool publish()
    {
        if (!provider.publish())
            return false;
        m_entry = vcam::Registry::find(m_uid, QString());
        return m_entry.has_value();
    }

    const vcam::DeviceEntry &entry() const { return *m_entry; }
    std::uint32_t videoStream() const { return provider.streamObjectID(0); }
    std::uint32_t sinkStream() const { return provider.streamObjectID(1); }
    // A client's connection, as a call application or the application opens it.
    std::shared_ptr<vcam::Connection> connect() const { return vcam::Connection::open(*m_entry); }

    vcam::Provider provider;

private:
    QString m_uid;
    std::optional<vcam::DeviceEntry> m_entry;
};

} // namespace quorvel::test
