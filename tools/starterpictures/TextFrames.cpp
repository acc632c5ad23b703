/*
 * Walks the built-in templates, builds each one and, where it uses the given asset, collects the
 * frames of its layers that hold something other than an image; an asset no template uses gives an
 * empty list.
 */
#include "tools/starterpictures/TextFrames.h"

#include "Quorvel/model/LibraryEntry.h"

namespace quorvel::starterpictures {

QList<QRectF> textFramesOver(const QString &assetID)
{
    QList<QRectF> frames;
    for (const LibraryEntry &row : LibraryEntry::all()) {
        const Template t = row.build();
        if (!t.assetIDs().contains(assetID))
            continue;
        for (const Layer &layer : t.layers) {
            if (!std::holds_alternative<ImageContent>(layer.content))
                frames << QRectF(layer.frame.x, layer.frame.y, layer.frame.width, layer.frame.height);
        }
    }
    return frames;
}

} // namespace quorvel::starterpictures
