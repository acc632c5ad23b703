#pragma once

#include <QHashFunctions>
#include <QString>

namespace quorvel {

// A camera the user can choose: the device's unique identifier and its name.
struct CameraInfo {
    QString id;
    QString name;

    // The choice "no camera" (overlays on black). No device has this
    // identifier, so it never appears in a camera list.
    static QString noCameraID() { return QStringLiteral("__none__"); }

    bool operator==(const CameraInfo &) const = default;
};

inline size_t qHash(const CameraInfo &camera, size_t seed = 0)
{
    return qHashMulti(seed, camera.id, camera.name);
}

} // namespace quorvel
