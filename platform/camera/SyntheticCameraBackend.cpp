/*
 * Keeps a list of made-up cameras and builds a new SyntheticCamera for each successful lookup. The
 * latest device for an identifier is remembered, so that removing the camera can mark it lost and
 * callers can inspect it. One mutex guards the list, the devices and the lookup counts.
 */
#include "platform/camera/SyntheticCameraBackend.h"

#include <algorithm>

namespace quorvel {

void SyntheticCameraBackend::addCamera(const QString &uniqueID, const QString &name,
                                       const SyntheticCameraBehaviour &behaviour)
{
    std::lock_guard lock(m_mutex);
    // Duplicates are not refused: both are listed, a lookup takes the first, and removal drops
    // both.
    m_entries.push_back({{uniqueID, name}, behaviour});
}

void SyntheticCameraBackend::removeCamera(const QString &uniqueID)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [&](const Entry &entry) { return entry.info.uniqueID == uniqueID; });
    // The device stays in the map, so lastDevice still returns it after the removal.
    if (const auto found = m_lastDevices.find(uniqueID); found != m_lastDevices.end())
        found->second->markLost();
}

std::vector<CameraDeviceInfo> SyntheticCameraBackend::devices()
{
    std::lock_guard lock(m_mutex);
    std::vector<CameraDeviceInfo> infos;
    for (const Entry &entry : m_entries)
        infos.push_back(entry.info);
    return infos;
}

std::shared_ptr<CameraDevice> SyntheticCameraBackend::deviceWithUniqueID(const QString &uniqueID)
{
    std::lock_guard lock(m_mutex);
    // Counted before the search, so lookups that find nothing count as well.
    ++m_lookups[uniqueID];
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry &entry) { return entry.info.uniqueID == uniqueID; });
    if (found == m_entries.end())
        return nullptr;
    auto device = std::make_shared<SyntheticCamera>(found->info.uniqueID, found->info.localizedName, found->behaviour);
    // Replaces the earlier device, which lives on with its holders but is no longer reached by
    // removeCamera.
    m_lastDevices[uniqueID] = device;
    return device;
}

std::shared_ptr<SyntheticCamera> SyntheticCameraBackend::lastDevice(const QString &uniqueID) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_lastDevices.find(uniqueID);
    return found == m_lastDevices.end() ? nullptr : found->second;
}

int SyntheticCameraBackend::lookups(const QString &uniqueID) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_lookups.find(uniqueID);
    return found == m_lookups.end() ? 0 : found->second;
}

} // namespace quorvel
