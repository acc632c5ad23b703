#pragma once

#include "platform/camera/CameraBackend.h"
#include "platform/camera/SyntheticCamera.h"

#include <map>
#include <mutex>

namespace quorvel {

// A camera list of synthetic cameras, for tests and benchmarks.
class SyntheticCameraBackend final : public CameraBackend {
public:
    void addCamera(const QString &uniqueID, const QString &name, const SyntheticCameraBehaviour &behaviour = {});
    // Unplugs the camera: it leaves the list, and the device last handed out
    // for it is lost.
    void removeCamera(const QString &uniqueID);

    std::vector<CameraDeviceInfo> devices() override;
    std::shared_ptr<CameraDevice> deviceWithUniqueID(const QString &uniqueID) override;

    // The device last handed out for that identifier, and how often one was asked for.
    std::shared_ptr<SyntheticCamera> lastDevice(const QString &uniqueID) const;
    int lookups(const QString &uniqueID) const;

private:
    struct Entry {
        CameraDeviceInfo info;
        SyntheticCameraBehaviour behaviour;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::map<QString, std::shared_ptr<SyntheticCamera>> m_lastDevices;
    std::map<QString, int> m_lookups;
};

} // namespace quorvel
