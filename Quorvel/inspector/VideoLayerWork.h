#pragma once

#include "Quorvel/app/LayerLens.h"
#include "Quorvel/editor/MediaServices.h"

#include <QFuture>
#include <QSize>

#include <functional>

namespace quorvel {

class TemplateEdits;

// The video inspector's two long actions. Both outlive the inspector (the
// editor may close meanwhile): they keep the model weakly and the layer by
// id, and write nothing when the layer is gone or no longer a video, so a
// late result never lands on another layer.
class VideoLayerWork {
public:
    // The size a video asset is shown at; fails when its file is missing or
    // holds no video.
    using SizeLookup = std::function<QFuture<QSize>(const QString &assetID)>;
    // The shared store's asset files, probed off the main thread.
    static SizeLookup standardSizes();

    // Asks for a video and imports it (a WebM or Matroska file is
    // converted), showing "Adding “name”…" and then the conversion's
    // percentage in the model's busy text, which other imports running at
    // once share. Success puts the new asset in the layer (frame, fit,
    // corner radius and looping stay); failure shows the import's message.
    // The busy text ends in every case.
    static void replaceVideo(TemplateEdits &model, const LayerLens &layer, const MediaServices &services);

    // Gives the layer its video's size around its centre; does nothing when
    // the probe fails or the layer meanwhile shows another video.
    static void resetToOriginalSize(TemplateEdits &model, const LayerLens &layer, const SizeLookup &sizes);
};

} // namespace quorvel
