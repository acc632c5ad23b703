/*
 * Turns starts and stops of the source stream into the owner's client count and hands that count
 * out, on request or as a change notice.
 */
#include "QuorvelExtension/QuorvelSourceStream.h"

#include "QuorvelExtension/QuorvelDeviceSource.h"

namespace quorvel {

QuorvelSourceStream::QuorvelSourceStream(QuorvelDeviceSource &owner, vcam::Provider &provider, int index)
    : m_owner(owner), m_provider(provider), m_index(index)
{ }

void QuorvelSourceStream::startStream(vcam::ClientID)
{
    m_owner.sourceStreamStarted();
}

void QuorvelSourceStream::stopStream(vcam::ClientID)
{
    m_owner.sourceStreamStopped();
}

std::optional<QByteArray> QuorvelSourceStream::propertyValue(std::uint32_t selector)
{
    if (selector != vcam::selectorClientCount)
        return std::nullopt;
    // Decimal text, as in publishClientCount, so a reader and a listener parse the same form: two
    // clients give "2".
    return QByteArray::number(qlonglong(m_owner.sourceClientCount()));
}

void QuorvelSourceStream::publishClientCount(long count)
{
    m_provider.notifyPropertyChanged(m_index, vcam::selectorClientCount, QByteArray::number(qlonglong(count)));
}

} // namespace quorvel
