/*
 * Passes each start and stop of the sink stream, with the client's ID, to the owning device, which
 * keeps the producer state; no custom property is answered.
 */
#include "QuorvelExtension/QuorvelSinkStream.h"

#include "QuorvelExtension/QuorvelDeviceSource.h"

namespace quorvel {

QuorvelSinkStream::QuorvelSinkStream(QuorvelDeviceSource &owner, int index) : m_owner(owner), m_index(index)
{ }

void QuorvelSinkStream::startStream(vcam::ClientID client)
{
    m_owner.sinkStarted(client);
}

void QuorvelSinkStream::stopStream(vcam::ClientID client)
{
    m_owner.sinkStopped(client);
}

std::optional<QByteArray> QuorvelSinkStream::propertyValue(std::uint32_t)
{
    return std::nullopt;
}

} // namespace quorvel
