/*
 * Builds the one device source under the fixed camera name, then publishes it when started,
 * passing its error text through.
 */
#include "QuorvelExtension/ExtensionProvider.h"

#include "QuorvelExtension/QuorvelDeviceSource.h"

namespace quorvel {

QuorvelProviderSource::QuorvelProviderSource()
    : m_deviceSource(std::make_unique<QuorvelDeviceSource>(cameraIdentity::deviceName))
{ }

QuorvelProviderSource::~QuorvelProviderSource() = default;

bool QuorvelProviderSource::start(QString *error)
{
    return m_deviceSource->publish(error);
}

} // namespace quorvel
