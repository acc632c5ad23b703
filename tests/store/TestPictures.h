#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// Small picture files made in the tests, so that each case shows what it holds.
namespace testpictures {

// The four colours of every test GIF, by index.
QRgb gifColour(int index);

// An animated GIF whose frames each fill the canvas with one palette colour.
// A delay in hundredths of a second, or none for a frame without timing.
QByteArray gif(QSize size, const std::vector<int> &colours, const std::vector<std::optional<int>> &delays);

struct ApngFrame {
    QImage image;
    int x = 0, y = 0;
    quint16 delayNum = 1, delayDen = 10;
    quint8 dispose = 0; // 0 none, 1 background, 2 previous
    quint8 blend = 0; // 0 source, 1 over
};

// An animated PNG. With a default image, that image is shown by viewers that
// know no animation and is not one of the frames.
QByteArray apng(QSize canvas, const std::vector<ApngFrame> &frames, const QImage &defaultImage = QImage());

// The chunks of a PNG file, to take apart and put together again (with
// fresh lengths and checksums).
struct PngChunk {
    QByteArray type;
    QByteArray data;
};
std::vector<PngChunk> pngChunks(const QByteArray &png);
QByteArray pngFromChunks(const std::vector<PngChunk> &chunks);

// A JPEG whose EXIF data asks viewers to turn it by the given orientation.
QByteArray jpegWithOrientation(const QImage &image, int orientation);

// A HEIC file of the picture, or nothing when libheif has no HEVC encoder here.
QByteArray heic(const QImage &image);
// A HEIF file with the file-type box rewritten as other writers make it: the
// major brand, and with `compatibleHeic` false no "heic" among the
// compatible brands (which then are "mif1" and "miaf" only).
QByteArray withBrands(QByteArray heif, const char *majorBrand, bool compatibleHeic);

// Only a PNG header and an image header announcing the given size.
QByteArray pngHeaderOnly(QSize size);

QImage solid(QSize size, QColor colour);
QByteArray encoded(const QImage &image, const char *format);
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace testpictures
