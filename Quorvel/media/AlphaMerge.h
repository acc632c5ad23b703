#pragma once

#include <QImage>

namespace quorvel {

// Writes one output frame (QImage::Format_ARGB32_Premultiplied, its own
// size): the colour picture's pixels with the alpha plane's luma values as
// their alpha, nearest sample when the plane has another size, then
// premultiplied. Without an alpha plane every pixel is opaque; pixels the
// colour picture does not cover are transparent black.
void mergeAlphaPlane(const QImage &colour, const QImage *alpha, QImage &output);

} // namespace quorvel
