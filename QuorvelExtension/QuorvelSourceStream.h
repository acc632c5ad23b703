#pragma once

#include "platform/vcam/Provider.h"

namespace quorvel {

class QuorvelDeviceSource;

// The stream call applications read ("Quorvel.Video"). Its one custom
// property is the number of reading clients.
class QuorvelSourceStream final : public vcam::StreamSource {
public:
    QuorvelSourceStream(QuorvelDeviceSource &owner, vcam::Provider &provider, int index);

    void startStream(vcam::ClientID client) override;
    void stopStream(vcam::ClientID client) override;
    std::optional<QByteArray> propertyValue(std::uint32_t selector) override;

    // Announces a new client count to every listener of the property.
    void publishClientCount(long count);

    int index() const { return m_index; }

private:
    QuorvelDeviceSource &m_owner;
    vcam::Provider &m_provider;
    const int m_index;
};

} // namespace quorvel
