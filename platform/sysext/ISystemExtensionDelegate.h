#pragma once

#include "platform/sysext/SystemExtensionTypes.h"

namespace quorvel {

// Receives the answers to system-extension requests, on the main thread.
// Answers name the request by id only; the receiver knows what it asked.
class ISystemExtensionDelegate {
public:
    virtual ~ISystemExtensionDelegate() = default;

    virtual SystemExtensionReplacementAction actionForReplacingExtension(SystemExtensionRequestID request,
                                                                         const SystemExtensionProperties &existing,
                                                                         const SystemExtensionProperties &extension)
        = 0;
    virtual void requestNeedsUserApproval(SystemExtensionRequestID request) = 0;
    virtual void requestDidFinish(SystemExtensionRequestID request, SystemExtensionResult result) = 0;
    virtual void requestFoundProperties(SystemExtensionRequestID request,
                                        const QList<SystemExtensionProperties> &properties)
        = 0;
    virtual void requestDidFail(SystemExtensionRequestID request, const SystemExtensionError &error) = 0;
};

} // namespace quorvel
