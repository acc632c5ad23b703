#pragma once

#include "platform/vcam/Provider.h"

namespace quorvel {

class QuorvelDeviceSource;

// The stream the application feeds ("Quorvel.Sink"). Starting it authorises
// the starting client as the one frames are consumed from.
class QuorvelSinkStream final : public vcam::StreamSource {
public:
    QuorvelSinkStream(QuorvelDeviceSource &owner, int index);

    void startStream(vcam::ClientID client) override;
    void stopStream(vcam::ClientID client) override;
    std::optional<QByteArray> propertyValue(std::uint32_t selector) override;

    int index() const { return m_index; }

private:
    QuorvelDeviceSource &m_owner;
    const int m_index;
};

} // namespace quorvel
