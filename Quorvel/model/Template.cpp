/*
 * Collects the assets a template refers to and makes independent copies of it.
 */
#include "Quorvel/model/Template.h"

namespace quorvel {

QStringList Template::assetIDs() const
{
    QStringList ids;
    for (const Layer &layer : layers) {
        if (const auto *image = std::get_if<ImageContent>(&layer.content)) {
            if (image->assetID)
                ids << *image->assetID;
        } else if (const auto *video = std::get_if<VideoContent>(&layer.content)) {
            if (video->assetID)
                ids << *video->assetID;
        }
    }
    // An asset id can be present even when the background's kind does not show it.
    if (background && background->assetID)
        ids << *background->assetID;
    return ids;
}

Template Template::duplicated() const
{
    Template copy = *this;
    copy.id = QUuid::createUuid();
    copy.name = name + QStringLiteral(" Copy");
    copy.hotkey.reset();
    copy.libraryID.reset();
    // The copied layers still have the original's ids. This loop detaches the shared list, so the
    // original keeps its own.
    for (Layer &layer : copy.layers)
        layer.id = QUuid::createUuid();
    return copy;
}

} // namespace quorvel
