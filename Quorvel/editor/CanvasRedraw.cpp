/*
 * Decides from the layers' content and fade times whether the picture must keep being rendered.
 * The checks run from cheapest to dearest, and the first that applies settles the answer.
 */
#include "Quorvel/editor/CanvasRedraw.h"

namespace quorvel {

bool CanvasRedraw::isLive(const Layer &layer, const FrameCount &frameCount)
{
    return std::visit(
        [&](const auto &content) {
            using Content = std::decay_t<decltype(content)>;
            // The branch is picked at compile time for each content type, so `assetID` is only
            // looked up on images. An image without an asset, or an empty `frameCount`, counts as
            // still.
            if constexpr (
                std::is_same_v<
                    Content,
                    TickerContent> || std::is_same_v<Content, ClockContent> || std::is_same_v<Content, VideoContent> || std::is_same_v<Content, CameraContent>)
                return true;
            else if constexpr (std::is_same_v<Content, ImageContent>)
                return content.assetID && frameCount && frameCount(*content.assetID) > 1;
            else
                return false;
        },
        layer.content);
}

bool CanvasRedraw::needsRedraw(const Template &tpl, bool dragging, bool showCamera, double activatedAt, double now,
                               const FrameCount &frameCount)
{
    if (dragging)
        return false;
    if (showCamera)
        return true;
    for (const Layer &layer : tpl.layers) {
        if (!layer.isHidden && isLive(layer, frameCount))
            return true;
    }
    for (const Layer &layer : tpl.layers) {
        // A delay of 1 and a fade of 2 keep this true until 3 after activation; at exactly 3 it
        // ends.
        if (!layer.isHidden && layer.fadeDelay + layer.fadeIn > now - activatedAt)
            return true;
    }
    return false;
}

} // namespace quorvel
