#pragma once

#include "platform/camera/CameraBackend.h"

#include <QString>

namespace quorvel {

// The V4L2 capture nodes under a device folder (/dev), in node order. Nodes
// that cannot capture (UVC metadata nodes, output-only devices) are left out.
class V4l2Backend final : public CameraBackend {
public:
    explicit V4l2Backend(const QString &deviceFolder = QStringLiteral("/dev"));

    std::vector<CameraDeviceInfo> devices() override;
    std::shared_ptr<CameraDevice> deviceWithUniqueID(const QString &uniqueID) override;

private:
    struct Node {
        QString path;
        CameraDeviceInfo info;
    };
    std::vector<Node> scan() const;

    QString m_deviceFolder;
};

} // namespace quorvel
