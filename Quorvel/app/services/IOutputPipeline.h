#pragma once

#include "Quorvel/model/Template.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// What the application model needs of the live output. Main thread, except
// the two callbacks, which run on the video queue.
class IOutputPipeline {
public:
    using PreviewCallback = std::function<void(const QImage &preview)>;
    using SnapshotCallback = std::function<void(const std::optional<QImage> &snapshot)>;

    virtual ~IOutputPipeline() = default;

    // Puts a template live (none: the overlay goes off) with a cross-fade.
    virtual void setTemplate(const std::optional<Template> &tpl) = 0;
    // Changes the live template without a transition.
    virtual void updateTemplate(const Template &tpl) = 0;
    virtual void restartFades() = 0;
    virtual void setMirror(bool mirror) = 0;
    virtual void setWantsSnapshots(bool wants) = 0;
    // Starts (or moves) the output to that camera; none: overlays on black.
    virtual void start(const std::optional<QString> &cameraID) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Set before the output starts.
    virtual void setOnPreview(PreviewCallback callback) = 0;
    virtual void setOnCameraSnapshot(SnapshotCallback callback) = 0;
};

} // namespace quorvel
