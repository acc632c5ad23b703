#pragma once

#include "Quorvel/model/Template.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorvel::bench {

// Gradient background, full-frame camera, a lower third with text and
// shadow, a logo picture, a ticker and a clock.
Template typicalTemplate();
// The typical template with a looping video of asset `videoAsset` over the
// whole canvas on top.
Template videoTemplate(const QString &videoAsset);
// A full-frame transparent picture, a full-frame video and an animation,
// dissolving for as long as it runs.
Template heavyTemplate(const QString &videoAsset = QStringLiteral("alpha-10frames.mov"));
// The folder of the benchmark clips: $QUORVEL_BENCH_MEDIA, else
// "convert-media". bench/make_convert_media.sh makes the WebM sources there
// and `convert` the movies our converter makes of them (<name>-converted.webm
// or .mov).
QString mediaFolder();
// The heavy template's clip: the full-frame particle effect as converted,
// else (with a note on stderr) the small clip of the tests.
QString heavyVideo();
// Writes the pictures the templates name into `folder`.
void writePictures(const QString &folder);
// Finds assets in `folder`, then among the benchmark clips and the test data.
std::function<std::optional<QString>(const QString &assetID)> assetResolver(const QString &folder);

} // namespace quorvel::bench
