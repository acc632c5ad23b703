#pragma once

#include "platform/sysext/ISystemExtensionDelegate.h"

#include <QStringList>

namespace quorvel {

// Installs, removes and describes the application's system extensions (the
// camera extension). Used on the main thread.
class ISystemExtensionService {
public:
    virtual ~ISystemExtensionService() = default;

    // A request for the extension with that bundle identifier, not yet
    // submitted.
    virtual SystemExtensionRequest makeRequest(SystemExtensionRequestKind kind, const QString &identifier) = 0;
    // Answers come later on the main thread, never inside this call.
    virtual void submit(const SystemExtensionRequest &request, ISystemExtensionDelegate *delegate) = 0;
    // Drops every answer still owed to the delegate; call before it goes away.
    virtual void forgetDelegate(ISystemExtensionDelegate *delegate) = 0;
    // Where the user can look at the installed extension and its log, as URL
    // texts, best first.
    virtual QStringList settingsLocations() const = 0;
};

} // namespace quorvel
