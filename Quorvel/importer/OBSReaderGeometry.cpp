#include "Quorvel/importer/OBSReader.h"

#include "Quorvel/importer/PackJSON.h"
#include "Quorvel/importer/PackScan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// Alignment bits of "align" and "bounds_align".
constexpr std::int64_t alignLeft = 1;
constexpr std::int64_t alignRight = 2;
constexpr std::int64_t alignTop = 4;
constexpr std::int64_t alignBottom = 8;

double numberOr(const QJsonObject &object, const char *key, double fallback)
{
    return jsonDouble(object.value(QLatin1String(key))).value_or(fallback);
}

// A whole number out of a finite value in the 64-bit range; anything else
// (a string that is no number, 1e300) takes the key's default.
std::int64_t wholeOr(const QJsonObject &object, const char *key, std::int64_t fallback)
{
    return jsonWholeNumber(object.value(QLatin1String(key))).value_or(fallback);
}

QPointF pairOr(const QJsonObject &object, const char *key, QPointF fallback)
{
    const QJsonObject pair = object.value(QLatin1String(key)).toObject();
    return QPointF(numberOr(pair, "x", fallback.x()), numberOr(pair, "y", fallback.y()));
}

// Where along a length the alignment bits put the anchor: 0 for the low
// bit, the whole length for the high bit, else the middle. Low wins.
double along(std::int64_t bits, std::int64_t low, std::int64_t high, double length)
{
    if (bits & low)
        return 0;
    if (bits & high)
        return length;
    return length / 2;
}

QTransform rotation(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return QTransform(c, s, -s, c, 0, 0);
}

} // namespace

std::optional<OBSReader::ItemTransform> OBSReader::transform(const QJsonObject &item, QSizeF sourceSize)
{
    const double cropLeft = numberOr(item, "crop_left", 0), cropTop = numberOr(item, "crop_top", 0);
    const double cropRight = numberOr(item, "crop_right", 0), cropBottom = numberOr(item, "crop_bottom", 0);
    // max() with 0 first keeps a result that is not a number at 0.
    const double w = std::max(0.0, sourceSize.width() - cropLeft - cropRight);
    const double h = std::max(0.0, sourceSize.height() - cropTop - cropBottom);
    if (!(w > 0) || !(h > 0))
        return std::nullopt;

    const QPointF position = pairOr(item, "pos", QPointF(0, 0));
    const QPointF scale = pairOr(item, "scale", QPointF(1, 1));
    const double sx = scale.x(), sy = scale.y();
    const bool flipX = sx < 0, flipY = sy < 0;
    const double radians = numberOr(item, "rot", 0) * std::numbers::pi / 180;
    const std::int64_t align = wholeOr(item, "align", alignLeft | alignTop);
    const std::int64_t boundsType = wholeOr(item, "bounds_type", 0);

    double boxWidth, boxHeight, factorX, factorY, innerX = 0, innerY = 0;
    if (boundsType == 0) {
        // Signed: a flipped item's anchor lies on the other side of its
        // picture, so the picture extends the other way from its position.
        boxWidth = sx * w;
        boxHeight = sy * h;
        factorX = sx;
        factorY = sy;
    } else {
        const QPointF bounds = pairOr(item, "bounds", QPointF(w, h));
        const double bx = bounds.x(), by = bounds.y();
        const double rx = bx / w, ry = by / h;
        double fw, fh;
        switch (boundsType) {
        case 2:
            fw = std::min(ry, rx) * w, fh = std::min(ry, rx) * h;
            break;
        case 3:
            fw = std::max(rx, ry) * w, fh = std::max(rx, ry) * h;
            break;
        case 4:
            fw = bx, fh = rx * h;
            break;
        case 5:
            fw = ry * w, fh = by;
            break;
        case 6:
            fw = std::min({ry, rx, 1.0}) * w, fh = std::min({ry, rx, 1.0}) * h;
            break;
        default:
            fw = bx, fh = by;
            break;
        }
        boxWidth = bx;
        boxHeight = by;
        factorX = (flipX ? -fw : fw) / w;
        factorY = (flipY ? -fh : fh) / h;
        // A flipped item stays where the box puts it.
        const std::int64_t boundsAlign = wholeOr(item, "bounds_align", 0);
        innerX = along(boundsAlign, alignLeft, alignRight, bx - fw) + (flipX ? fw : 0);
        innerY = along(boundsAlign, alignTop, alignBottom, by - fh) + (flipY ? fh : 0);
    }
    const double anchorX = along(align, alignLeft, alignRight, boxWidth);
    const double anchorY = along(align, alignTop, alignBottom, boxHeight);

    ItemTransform result;
    result.matrix = QTransform::fromScale(factorX, factorY)
        * QTransform::fromTranslate(innerX - anchorX, innerY - anchorY) * rotation(radians)
        * QTransform::fromTranslate(position.x(), position.y());
    result.cropOrigin = QPointF(cropLeft, cropTop);
    result.croppedSize = QSizeF(w, h);
    result.flipsVertically = flipY && !flipX;
    return result;
}

OBSReader::ItemGeometry OBSReader::geometry(const ItemTransform &item, const QTransform &parent, QSizeF sourceSize,
                                            bool keepCrop)
{
    const QTransform t = item.matrix * parent;
    const double w = item.croppedSize.width(), h = item.croppedSize.height();
    ItemGeometry result;
    result.center = t.map(QPointF(w / 2, h / 2));
    result.size = QSizeF(std::hypot(t.m11(), t.m12()) * w, std::hypot(t.m21(), t.m22()) * h);
    // Mirrored, the picture is shown unmirrored: the flipped axis of the
    // source is turned back before the angle is read.
    result.mirrored = t.m11() * t.m22() - t.m12() * t.m21() < 0;
    const bool unflipX = result.mirrored && !item.flipsVertically;
    result.rotation = std::atan2(unflipX ? -t.m12() : t.m12(), unflipX ? -t.m11() : t.m11()) * 180 / std::numbers::pi;
    const QRectF crop(item.cropOrigin, item.croppedSize);
    if (keepCrop && crop != QRectF(QPointF(0, 0), sourceSize))
        result.crop = crop;
    return result;
}

namespace {

// The first unrotated item that fills one of sizes (tried from the last to
// the first), else the first of candidates that holds every item with 5 % to
// spare.
std::optional<QSizeF> canvasOf(const QList<PackScene> &scenes, const QList<QSizeF> &sizes,
                               std::initializer_list<QSizeF> candidates)
{
    for (const PackScene &scene : scenes) {
        for (const PackItem &item : scene.items) {
            if (item.rotation != 0)
                continue;
            for (auto size = sizes.crbegin(); size != sizes.crend(); ++size) {
                const double W = size->width(), H = size->height();
                if (std::abs(item.size.width() - W) < 2 && std::abs(item.size.height() - H) < 2
                    && std::abs(item.center.x() - W / 2) < 2 && std::abs(item.center.y() - H / 2) < 2)
                    return *size;
            }
        }
    }

    double right = 0, bottom = 0;
    for (const PackScene &scene : scenes) {
        for (const PackItem &item : scene.items) {
            right = std::max(right, item.center.x() + item.size.width() / 2);
            bottom = std::max(bottom, item.center.y() + item.size.height() / 2);
        }
    }
    for (const QSizeF candidate : candidates) {
        if (right <= 1.05 * candidate.width() && bottom <= 1.05 * candidate.height())
            return candidate;
    }
    return std::nullopt;
}

} // namespace

QSizeF OBSReader::guessCanvas(const QList<PackScene> &scenes)
{
    return canvasOf(scenes, standardCanvasSizes(), {QSizeF(1920, 1080), QSizeF(2560, 1440), QSizeF(3840, 2160)})
        .value_or(QSizeF(1920, 1080));
}

std::optional<QSizeF> OBSReader::guessSecondCanvas(const QList<PackScene> &scenes)
{
    // Tried from the largest down, as for the main canvas.
    static const QList<QSizeF> sizes{{720, 1280},  {1280, 720},  {1080, 1920}, {1920, 1080},
                                     {1440, 2560}, {2560, 1440}, {2160, 3840}, {3840, 2160}};
    return canvasOf(scenes, sizes,
                    {QSizeF(1920, 1080), QSizeF(1080, 1920), QSizeF(2560, 1440), QSizeF(1440, 2560), QSizeF(3840, 2160),
                     QSizeF(2160, 3840)});
}

} // namespace quorvel
