/*
 * Builds the frame in the output's own buffer in three steps: clear it and copy the colour pixels,
 * set the alpha bytes, then premultiply. The order matters, because the copy overwrites the alpha
 * bytes and the multiplication reads them. After the clear, only the area shared by frame and
 * picture is written.
 */
#include "Quorvel/media/AlphaMerge.h"

#include <libyuv.h>

#include <algorithm>
#include <vector>

namespace quorvel {

void mergeAlphaPlane(const QImage &colour, const QImage *alpha, QImage &output)
{
    // The caller chooses the frame size by allocating output, so a null one is left as it is.
    if (output.isNull())
        return;
    if (output.format() != QImage::Format_ARGB32_Premultiplied && output.format() != QImage::Format_ARGB32)
        output = output.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A picture smaller than the frame, or none, must not leave the last
    // frame's pixels behind.
    output.fill(Qt::transparent);

    const int rows = std::min(output.height(), colour.height());
    const int cols = std::min(output.width(), colour.width());
    if (rows <= 0 || cols <= 0)
        return;

    // The copy below moves four bytes a pixel, so pictures of another depth are converted first.
    const QImage source = colour.depth() == 32 ? colour : colour.convertToFormat(QImage::Format_ARGB32);
    std::uint8_t *out = output.bits();
    const int outStride = int(output.bytesPerLine());
    libyuv::ARGBCopy(source.constBits(), int(source.bytesPerLine()), out, outStride, cols, rows);

    QImage plane;
    if (alpha && !alpha->isNull())
        plane
            = alpha->format() == QImage::Format_Grayscale8 ? *alpha : alpha->convertToFormat(QImage::Format_Grayscale8);
    const int alphaWidth = plane.width();
    const int alphaHeight = plane.height();

    // The plane covers the whole colour picture, so a picture cropped to the
    // frame keeps the alpha of the part that is shown.
    const int colourWidth = colour.width();
    const int colourHeight = colour.height();
    if (plane.isNull() || alphaWidth < 1 || alphaHeight < 1) {
        for (int r = 0; r < rows; ++r) {
            std::uint8_t *row = out + std::ptrdiff_t(r) * outStride;
            for (int c = 0; c < cols; ++c)
                row[c * 4 + 3] = 255;
        }
    } else if (alphaWidth == colourWidth && alphaHeight == colourHeight) {
        libyuv::ARGBCopyYToAlpha(plane.constBits(), int(plane.bytesPerLine()), out, outStride, cols, rows);
    } else {
        // The source column for each output column, worked out once for all rows. With a plane 50
        // wide over a colour picture 100 wide, column 7 reads 7 * 50 / 100 = 3.
        std::vector<int> column(std::size_t(cols), 0);
        for (int c = 0; c < cols; ++c)
            column[std::size_t(c)] = std::min(int(std::int64_t(c) * alphaWidth / colourWidth), alphaWidth - 1);
        for (int r = 0; r < rows; ++r) {
            const int alphaRow = std::min(int(std::int64_t(r) * alphaHeight / colourHeight), alphaHeight - 1);
            const std::uint8_t *source = plane.constScanLine(alphaRow);
            std::uint8_t *row = out + std::ptrdiff_t(r) * outStride;
            for (int c = 0; c < cols; ++c)
                row[c * 4 + 3] = source[column[std::size_t(c)]];
        }
    }

    // Without an alpha pointer every copied pixel has alpha 255, and multiplying would change
    // nothing.
    if (alpha && output.format() == QImage::Format_ARGB32_Premultiplied)
        libyuv::ARGBAttenuate(out, outStride, out, outStride, cols, rows);
}

} // namespace quorvel
