#pragma once

#include "platform/camera/CameraFormat.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// What a camera list shows of a device before it is opened.
struct CameraDeviceInfo {
    QString uniqueID;
    QString localizedName;

    bool operator==(const CameraDeviceInfo &) const = default;
};

// One camera as the capture sees it. All calls but the frame handler come from
// one thread (the capture's session queue).
class CameraDevice {
public:
    // Called on the device's own thread with each frame: 32-bit BGRA
    // (QImage::Format_ARGB32_Premultiplied, opaque) and its media time.
    using FrameHandler = std::function<void(const QImage &frame, double time)>;

    virtual ~CameraDevice() = default;

    virtual QString uniqueID() const = 0;
    virtual QString localizedName() const = 0;

    // Opens the device for capture; on failure `error` gets a one-line reason.
    virtual bool open(QString *error) = 0;
    // Whether an open device offers anything this build can capture.
    virtual bool isUsable() const = 0;
    // The capture modes, in the device's order.
    virtual std::vector<CameraFormat> formats() const = 0;
    // Makes `format` the active one and, when given, fixes the frame rate.
    virtual bool setActiveFormat(const CameraFormat &format, std::optional<double> frameRate, QString *error) = 0;
    virtual CameraFormat activeFormat() const = 0;

    virtual bool startStreaming(FrameHandler handler, QString *error) = 0;
    // Returns once no frame handler call is running or will follow.
    virtual void stopStreaming() = 0;
    virtual bool isStreaming() const = 0;
    // Whether the device went away after it was opened (unplugged, or its
    // node vanished): it will never stream again, and the camera has to be
    // opened afresh once it is back.
    virtual bool isLost() const = 0;
};

} // namespace quorvel
