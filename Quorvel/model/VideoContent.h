/*
 * Settings of a video as a comparable, hashable value, where an unset assetID means that no asset
 * has been chosen.
 */
#pragma once

#include "Quorvel/model/DocumentEnums.h"
#include "Quorvel/model/Hashing.h"

namespace quorvel {

// A muted video.
struct VideoContent {
    std::optional<QString> assetID;
    ImageFit fit = ImageFit::fit;
    double cornerRadius = 0;
    bool loop = true;

    bool operator==(const VideoContent &) const = default;
    void hashInto(Hasher &h) const { h.addAll(assetID, fit, cornerRadius, loop); }
};

} // namespace quorvel
