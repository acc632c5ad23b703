#pragma once

#include <QString>

#include <memory>

namespace quorvel {

class QuorvelDeviceSource;

// The virtual camera's fixed identity; the application holds the same device
// identifier, names and client-count property.
namespace cameraIdentity {
inline const QString deviceID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001");
inline const QString sourceStreamUUID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F002");
inline const QString sinkStreamUUID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F003");
inline const QString deviceName = QStringLiteral("Quorvel");
inline const QString deviceModel = QStringLiteral("Quorvel Virtual Camera");
inline const QString manufacturer = QStringLiteral("Quorvel");
inline const QString transport = QStringLiteral("virt");
inline const QString sourceStreamName = QStringLiteral("Quorvel.Video");
inline const QString sinkStreamName = QStringLiteral("Quorvel.Sink");
inline const QString clientCountProperty = QStringLiteral("cocn");
inline const QString bridgesProperty = QStringLiteral("brdg");
constexpr int frameWidth = 2560;
constexpr int frameHeight = 1440;
} // namespace cameraIdentity

// The extension's provider: builds the one device with its two streams and
// publishes it; every client that connects is accepted.
class QuorvelProviderSource {
public:
    QuorvelProviderSource();
    ~QuorvelProviderSource();

    // Publishes the device; on failure the message says why.
    bool start(QString *error);
    QuorvelDeviceSource &deviceSource() { return *m_deviceSource; }

private:
    std::unique_ptr<QuorvelDeviceSource> m_deviceSource;
};

} // namespace quorvel
