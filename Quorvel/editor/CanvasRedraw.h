#pragma once

#include "Quorvel/model/Template.h"

#include <functional>

namespace quorvel {

// Whether the canvas's picture changes by itself and so must be rendered
// again and again, rather than only when the template or the view changes.
class CanvasRedraw {
public:
    // Frames in a picture asset; above 1 is an animation.
    using FrameCount = std::function<int(const QString &assetID)>;

    // Never during a drag (the picture follows the drag's writes); always
    // with the camera shown; else while a visible layer moves by itself
    // (ticker, clock, video, webcam, animated picture) or is still fading in
    // since `activatedAt`.
    static bool needsRedraw(const Template &tpl, bool dragging, bool showCamera, double activatedAt, double now,
                            const FrameCount &frameCount);

    // A layer that changes over time by itself.
    static bool isLive(const Layer &layer, const FrameCount &frameCount);
};

} // namespace quorvel
