/*
 * Describes how a picture is fitted and rounded; the asset it shows is optional and may be absent.
 */
#pragma once

#include "Quorvel/model/DocumentEnums.h"
#include "Quorvel/model/Hashing.h"

namespace quorvel {

struct ImageContent {
    std::optional<QString> assetID;
    ImageFit fit = ImageFit::fit;
    double cornerRadius = 0;

    bool operator==(const ImageContent &) const = default;
    void hashInto(Hasher &h) const { h.addAll(assetID, fit, cornerRadius); }
};

} // namespace quorvel
