#pragma once

#include "Quorvel/model/Template.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorvel::bench {

// Gradient background, full-frame camera, a lower third with text and
// shadow, a logo picture, a ticker and a clock.
Template typicalTemplate();
// A full-frame transparent picture, a full-frame video and an animation,
// dissolving for as long as it runs.
Template heavyTemplate();
// Writes the pictures the templates name into `folder`.
void writePictures(const QString &folder);
// Finds assets in `folder`, then among the test data.
std::function<std::optional<QString>(const QString &assetID)> assetResolver(const QString &folder);

} // namespace quorvel::bench
