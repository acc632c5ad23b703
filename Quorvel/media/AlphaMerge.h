#pragma once

#include <QImage>

namespace quorvel {

// Writes one output frame of its own size: the colour picture's pixels from
// the top-left corner, with the alpha plane's luma values as their alpha,
// then premultiplied unless the output is QImage::Format_ARGB32 (straight
// alpha; any other format becomes QImage::Format_ARGB32_Premultiplied). The
// alpha plane is stretched over the colour picture (nearest sample) when
// their sizes differ. Without an alpha plane every pixel is opaque. A colour
// picture larger than the frame is cropped; pixels that a smaller one does
// not cover are transparent black.
void mergeAlphaPlane(const QImage &colour, const QImage *alpha, QImage &output);

} // namespace quorvel
