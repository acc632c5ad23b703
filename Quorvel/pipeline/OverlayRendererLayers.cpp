// The layer kinds that change from frame to frame: animated pictures, the
// ticker, videos and the camera.
#include "Quorvel/pipeline/OverlayRenderer.h"

#include "Quorvel/pipeline/ImageScaler.h"
#include "Quorvel/pipeline/LayerPainter.h"
#include "Quorvel/pipeline/PixelRows.h"
#include "Quorvel/pipeline/ShadowBlur.h"

#include "Quorvel/store/AnimatedImage.h"

#include <QLinearGradient>

#include <cmath>

namespace quorvel {

namespace {

constexpr int kMaxAnimationFrames = 120;
constexpr int kMaxTickerCopies = 200;

QRectF frameRect(const Layer &layer)
{
    return QRectF(layer.frame.x, layer.frame.y, layer.frame.width, layer.frame.height);
}

QRectF scaled(const QRectF &rect, double scale)
{
    return QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale);
}

// Turns output pixels clockwise by `degrees` about `centre`.
QTransform turnAbout(const QPointF &centre, double degrees)
{
    QTransform t;
    if (degrees == 0)
        return t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
    return t;
}

// `source`'s part `from` scaled into a new `size` image: bilinear where no
// source pixel is skipped, area-averaged by Qt beyond that. Both keep solid
// colours exact, so opaque pictures stay opaque (libyuv's filtered scaling
// turns 255 into 253).
QImage scaledPart(const QImage &source, QRect from, QSize size)
{
    from &= source.rect();
    if (from.isEmpty() || size.isEmpty())
        return QImage();
    const QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (ImageScaler::suits(from.size(), size)) {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        if (!out.isNull())
            ImageScaler(from, size, false).scale(src, out, nullptr);
        return out;
    }
    // A view of the part, without copying it.
    const QImage part(src.constBits() + qsizetype(from.top()) * src.bytesPerLine() + qsizetype(from.left()) * 4,
                      from.width(), from.height(), src.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    if (from.size() == size)
        return part.copy();
    return part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A picture placed by its fit in `target` (output pixels), cropped to it: the
// returned image covers `area` (whole pixels), its placed part.
struct Placed {
    QImage image;
    QRect area;
};

// Where a picture of `size` lands: the part of the target it covers, and the
// source pixels that land there.
struct Placement {
    QRect area;
    QRect from;
};
std::optional<Placement> placement(QSize size, ImageFit fit, const QRectF &target)
{
    const QRectF placed = OverlayRenderer::placeRect(QSizeF(size), fit, target);
    if (placed.isEmpty())
        return std::nullopt;
    const QRect area = placed.intersected(target).toAlignedRect();
    if (area.isEmpty())
        return std::nullopt;
    const double kx = size.width() / placed.width(), ky = size.height() / placed.height();
    const QRectF source((area.left() - placed.left()) * kx, (area.top() - placed.top()) * ky, area.width() * kx,
                        area.height() * ky);
    const QRect from = source.toAlignedRect() & QRect(QPoint(0, 0), size);
    if (from.isEmpty())
        return std::nullopt;
    return Placement{area, from};
}

std::optional<Placed> place(const QImage &picture, ImageFit fit, const QRectF &target)
{
    const std::optional<Placement> where = placement(picture.size(), fit, target);
    if (!where)
        return std::nullopt;
    QImage image = scaledPart(picture, where->from, where->area.size());
    if (image.isNull())
        return std::nullopt;
    return Placed{std::move(image), where->area};
}

// The rows of the part of a video frame that shows, premultiplied, as a
// scaler reads them; a frame as the decoders hold it is converted row by
// row as it is read.
ImageScaler::PartRows rowsOf(const VideoFrameSource::Picture &picture)
{
    if (!picture.planes) {
        return [image = picture.image](int y, int x, int, std::uint32_t *) {
            return reinterpret_cast<const std::uint32_t *>(image.constScanLine(y)) + x;
        };
    }
    return [planes = *picture.planes](int y, int x, int count, std::uint32_t *scratch) {
        const QPoint at = planes.shown().topLeft() + QPoint(x, y);
        planes.writePremultiplied(QRect(at, QSize(count, 1)), reinterpret_cast<std::uint8_t *>(scratch), count * 4);
        return static_cast<const std::uint32_t *>(scratch);
    };
}

// Clears what lies outside `keep` (output pixels) from an image that covers
// `area`, with antialiased edges; touches only the pixels outside.
void clearOutside(QImage &image, const QRect &area, const QPainterPath &keep)
{
    QPainterPath outside;
    outside.addRect(QRectF(area).adjusted(-1, -1, 1, 1));
    outside = outside.subtracted(keep);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.translate(-area.topLeft());
    p.fillPath(outside, Qt::black);
}

} // namespace

std::optional<OverlayRenderer::Picture>
OverlayRenderer::animatedImageLayer(const Layer &layer, const AnimatedImage &animation, double now, double scale)
{
    // Runs on the media clock: layers showing the same picture are in step.
    const int index = animation.frameIndex(now);
    auto it = m_animations.find(layer.id);
    AnimationEntry fresh;
    AnimationEntry *entry = nullptr;
    if (it != m_animations.end() && it->layer == layer && it->scale == scale) {
        entry = &*it;
    } else {
        fresh = AnimationEntry{layer, scale, {}, now};
        entry = &fresh;
    }
    const auto cached = entry->frames.find(index);
    if (cached != entry->frames.end()) {
        entry->lastUsed = now;
        const LayerBitmap bitmap = cached->second;
        if (entry == &fresh)
            m_animations.insert(layer.id, std::move(fresh));
        return Picture{Piece{bitmap.image, QTransform::fromTranslate(bitmap.origin.x(), bitmap.origin.y())}};
    }
    const QImage frame = animation.frame(index);
    std::optional<LayerBitmap> bitmap = rasterize(LayerPainter::paddedBounds(layer, 0), scale, [&](QPainter &p) {
        LayerPainter::draw(p, layer, std::nullopt, frame.isNull() ? std::optional<QImage>() : frame, scale);
    });
    if (!bitmap)
        return std::nullopt;
    entry->lastUsed = now;
    // Later frames beyond the limit are drawn afresh every time they show.
    if (int(entry->frames.size()) < kMaxAnimationFrames)
        entry->frames.emplace(index, *bitmap);
    if (entry == &fresh)
        m_animations.insert(layer.id, std::move(fresh));
    return Picture{Piece{bitmap->image, QTransform::fromTranslate(bitmap->origin.x(), bitmap->origin.y())}};
}

double OverlayRenderer::tickerOffset(double now, double speed, double stripWidth)
{
    double offset = std::fmod(now * speed, stripWidth);
    if (offset < 0)
        offset += stripWidth;
    return offset;
}

Layer OverlayRenderer::levelled(const Layer &layer)
{
    Layer level = layer;
    level.rotation = 0;
    return level;
}

std::optional<OverlayRenderer::TickerEntry> OverlayRenderer::drawTicker(const Layer &level, const TickerContent &ticker,
                                                                        double scale)
{
    std::optional<LayerPainter::TextStrip> strip = LayerPainter::textStrip(level, ticker, scale);
    if (!strip)
        return std::nullopt;
    ++m_drawCount;
    const QRectF inner = frameRect(level).adjusted(ticker.padding, 0, -ticker.padding, 0);
    std::optional<LayerBitmap> mask;
    if (ticker.edgeFade > 0 && inner.width() > 0) {
        mask = rasterize(inner, scale, [&](QPainter &p) {
            const double fade = std::min(inner.width() * 0.5, ticker.edgeFade);
            if (!(fade > 0)) {
                p.fillRect(inner, Qt::white);
                return;
            }
            p.fillRect(QRectF(inner.left() + fade, inner.top(), inner.width() - 2 * fade, inner.height()), Qt::white);
            QLinearGradient left(inner.left(), 0, inner.left() + fade, 0);
            left.setColorAt(0, QColor(255, 255, 255, 0));
            left.setColorAt(1, Qt::white);
            p.fillRect(QRectF(inner.left(), inner.top(), fade, inner.height()), left);
            QLinearGradient right(inner.right(), 0, inner.right() - fade, 0);
            right.setColorAt(0, QColor(255, 255, 255, 0));
            right.setColorAt(1, Qt::white);
            p.fillRect(QRectF(inner.right() - fade, inner.top(), fade, inner.height()), right);
        });
    }
    return TickerEntry{level,    scale, strip->bitmap.image, strip->width, strip->bitmap.origin.y(), std::move(mask), 0,
                       QImage(), {}};
}

std::optional<OverlayRenderer::Picture> OverlayRenderer::tickerLayer(const Layer &layer, const TickerContent &ticker,
                                                                     double scale, double now)
{
    const Layer level = levelled(layer);
    std::optional<Picture> box = staticLayer(level, scale, now);

    const QRectF frame = frameRect(level);
    const QRectF inner = frame.adjusted(ticker.padding, 0, -ticker.padding, 0);
    auto it = m_tickers.find(layer.id);
    if (it == m_tickers.end() || !(it->layer == level) || it->scale != scale) {
        std::optional<TickerEntry> entry = takePrepared(
            &Prepared::tickers, layer.id, [&](const TickerEntry &e) { return e.layer == level && e.scale == scale; });
        if (!entry)
            entry = drawTicker(level, ticker, scale);
        if (!entry)
            return box;
        it = m_tickers.insert(layer.id, std::move(*entry));
    }
    it->lastUsed = now;

    if (!(inner.width() > 0) || !(it->stripWidth > 0))
        return box;
    const std::optional<QRect> innerPixels = LayerBitmap::pixelRect(inner, scale);
    if (!innerPixels)
        return box;

    const double offset = tickerOffset(now, ticker.speed, it->stripWidth);
    // The strip's copies, clipped to the inner box and faded at its ends by
    // the mask, in a buffer kept with the entry.
    if (it->tiles.size() != innerPixels->size() || !it->tiles.isDetached())
        it->tiles = QImage(innerPixels->size(), QImage::Format_ARGB32_Premultiplied);
    QImage &tiles = it->tiles;
    if (tiles.isNull())
        return box;
    const QRectF clip = scaled(inner, scale).translated(-innerPixels->topLeft());
    // Pixels whose centres lie in the clip, as the painter fills a rectangle.
    const int clipLeft = std::max(0, int(std::floor(clip.left() - 0.5)) + 1);
    const int clipRight = std::min(tiles.width() - 1, int(std::floor(clip.right() - 0.5)));
    const int clipTop = std::max(0, int(std::floor(clip.top() - 0.5)) + 1);
    const int clipBottom = std::min(tiles.height() - 1, int(std::floor(clip.bottom() - 0.5)));
    // Where each copy starts in the buffer: the painter rounds positions.
    std::vector<int> &starts = it->copyStarts;
    starts.clear();
    {
        const double end = inner.right() * scale;
        const double step = it->stripWidth * scale;
        double x = (inner.left() - offset) * scale;
        for (int copies = 0; x < end && copies < kMaxTickerCopies; ++copies, x += step)
            starts.push_back(qRound(x - innerPixels->left()));
    }
    const QImage &strip = it->strip;
    const int stripTop = it->stripY - innerPixels->top();
    const QImage *mask = it->mask ? &it->mask->image : nullptr;
    const QPoint maskAt = it->mask ? it->mask->origin - innerPixels->topLeft() : QPoint();
    for (int y = 0; y < tiles.height(); ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(tiles.scanLine(y));
        std::fill(row, row + tiles.width(), 0u);
        const int stripRow = y - stripTop;
        if (y >= clipTop && y <= clipBottom && stripRow >= 0 && stripRow < strip.height()) {
            const auto *line = reinterpret_cast<const std::uint32_t *>(strip.constScanLine(stripRow));
            for (const int start : starts) {
                const int from = std::max(start, clipLeft), to = std::min(start + strip.width() - 1, clipRight);
                if (from <= to)
                    pixelrows::over(line + (from - start), row + from, to - from + 1, 255);
            }
        }
        const int maskRow = y - maskAt.y();
        if (mask && maskRow >= 0 && maskRow < mask->height()) {
            const int from = std::max(0, maskAt.x()), to = std::min(tiles.width(), maskAt.x() + mask->width());
            if (from < to)
                pixelrows::multiplyByAlpha(row + from,
                                           reinterpret_cast<const std::uint32_t *>(mask->constScanLine(maskRow))
                                               + (from - maskAt.x()),
                                           to - from);
        }
    }
    Picture picture = box.value_or(Picture{});
    picture.push_back(Piece{tiles, QTransform::fromTranslate(innerPixels->left(), innerPixels->top())});
    return picture;
}

std::optional<OverlayRenderer::Picture> OverlayRenderer::videoLayer(const Layer &layer, const VideoContent &video,
                                                                    std::optional<double> activatedAt, double now,
                                                                    double scale, bool straight)
{
    const std::optional<QString> path = video.assetID ? m_resolveAsset(*video.assetID) : std::nullopt;
    if (!path)
        return staticLayer(layer, scale, now);

    auto it = m_videos.find(layer.id);
    if (it == m_videos.end() || it->second.assetID != *video.assetID) {
        if (it != m_videos.end())
            it->second.source->pause();
        VideoEntry entry;
        entry.assetID = *video.assetID;
        entry.source = std::make_unique<VideoFrameSource>(*path, now);
        entry.activation = activatedAt;
        entry.lastUsed = now;
        it = m_videos.insert_or_assign(layer.id, std::move(entry)).first;
    }
    VideoEntry &entry = it->second;
    // Going live again, or replaying the fades, starts the video over.
    if (entry.activation != activatedAt)
        entry.source->restart(now);
    entry.source->setLoop(video.loop);
    entry.activation = activatedAt;
    const double sinceLastFrame = now - entry.lastUsed;
    entry.lastUsed = now;

    const std::optional<VideoFrameSource::Picture> shown = entry.source->picture(now);
    if (!shown)
        return std::nullopt;
    // A video frame may show for several output frames: place it once. A
    // frame scaled as it is blended is blended so once more; one that stays
    // longer is placed into a picture kept for the frames after.
    const bool again = entry.frameKey == shown->key && entry.placedFor == layer && entry.placedScale == scale;
    if (again) {
        const bool blended = entry.placed.size() == 1 && entry.placed.front().scaled;
        if (!blended || !entry.blendedAgain) {
            entry.blendedAgain = blended;
            return entry.placed;
        }
    }
    entry.placed.clear(); // lets its buffer be drawn into again
    entry.frameKey = shown->key;
    entry.placedFor = layer;
    entry.placedScale = scale;
    const QRectF target = scaled(frameRect(layer), scale);
    const std::optional<Placement> where = placement(shown->size, video.fit, target);
    if (!where || shown->part().isEmpty())
        return Picture{};
    // Only the part of the frame where anything shows is scaled, on the
    // whole frame's pixel grid, into a buffer kept with the entry.
    std::optional<Placed> placed;
    if (ImageScaler::suits(where->from.size(), where->area.size())) {
        if (!entry.scaler || entry.scaler->crop() != where->from || entry.scaler->size() != where->area.size())
            entry.scaler = std::make_shared<ImageScaler>(where->from, where->area.size(), false);
        const QRect part = shown->part().translated(-where->from.topLeft());
        const ImageScaler::PartRows rows = rowsOf(*shown);
        // Blended straight from the frame when the layer is the picture
        // alone, and the frame is not known to show on more than one output
        // frame (each of those would scale it again).
        const bool showsOnce = sinceLastFrame <= 0 || shown->duration < 1.5 * sinceLastFrame;
        const bool plain = layer.rotation == 0 && !layer.shadow.enabled && !(video.cornerRadius > 0);
        if (straight && plain && showsOnce && !again) {
            entry.blendedAgain = false;
            entry.placed = Picture{Piece(where->area.topLeft(), Scaled{entry.scaler, rows, part})};
            return entry.placed;
        }
        const QRect reached = entry.scaler->scalePart(rows, part, entry.buffer);
        if (reached.isEmpty())
            return Picture{};
        placed = Placed{entry.buffer, reached.translated(where->area.topLeft())};
    } else {
        // A large reduction: the whole frame, area-averaged.
        placed = Placed{scaledPart(shown->whole(), where->from, where->area.size()), where->area};
        if (placed->image.isNull())
            return Picture{};
    }
    if (video.cornerRadius > 0) {
        // Rounds the shown picture: the letterboxed one for `fit`.
        const QRectF area = OverlayRenderer::placeRect(QSizeF(shown->size), video.fit, target).intersected(target);
        const double radius = std::min({video.cornerRadius * scale, area.width() * 0.5, area.height() * 0.5});
        QPainterPath keep;
        keep.addRoundedRect(area, radius, radius);
        clearOutside(placed->image, placed->area, keep);
    }
    const QTransform turn = turnAbout(target.center(), layer.rotation);
    const QTransform placedAt = QTransform::fromTranslate(placed->area.left(), placed->area.top()) * turn;
    Picture picture;
    if (layer.shadow.enabled) {
        const ShadowStyle &shadow = layer.shadow;
        const double sigma = std::max(0.0, std::isfinite(shadow.radius) ? shadow.radius : 0.0) * scale * 0.5;
        if (const std::optional<ShadowBlur::Result> cast
            = ShadowBlur::shadow(placed->image, shadow.color.qColor(), sigma)) {
            const double ox = std::isfinite(shadow.offsetX) ? shadow.offsetX * scale : 0;
            const double oy = std::isfinite(shadow.offsetY) ? shadow.offsetY * scale : 0;
            picture.push_back(Piece{cast->image,
                                    QTransform::fromTranslate(cast->origin.x(), cast->origin.y()) * placedAt
                                        * QTransform::fromTranslate(ox, oy)});
        }
    }
    picture.push_back(Piece{std::move(placed->image), placedAt});
    entry.placed = picture;
    return picture;
}

OverlayRenderer::Picture OverlayRenderer::cameraLayer(const Layer &layer, const CameraContent &content,
                                                      const QImage *camera, bool placeholder, double scale, double now)
{
    const QRectF frame = frameRect(layer);
    auto it = m_cameras.find(layer.id);
    if (it == m_cameras.end() || !(it->layer == layer) || it->scale != scale || it->placeholder != placeholder) {
        CameraEntry entry{layer, scale, placeholder, std::nullopt, std::nullopt, std::nullopt, now};
        entry.base
            = rasterize(LayerPainter::paddedBounds(layer, contentMargin(layer.content)), scale, [&](QPainter &p) {
                  LayerPainter::drawCameraPlaceholder(p, layer, content, placeholder, scale);
              });
        // The mask is level: it cuts the camera picture before it turns.
        if (LayerBitmap::pixelRect(frame.adjusted(-2, -2, 2, 2), scale)) {
            QPainterPath shape = LayerPainter::cameraShapePath(content, scaled(frame, scale));
            shape.setFillRule(Qt::WindingFill);
            entry.mask = shape;
        }
        if (content.border.enabled && content.border.width > 0) {
            Layer unshadowed = layer;
            unshadowed.shadow.enabled = false;
            entry.border
                = rasterize(LayerPainter::paddedBounds(unshadowed, content.border.width), scale, [&](QPainter &p) {
                      p.save();
                      if (layer.rotation != 0) {
                          p.translate(frame.center());
                          p.rotate(layer.rotation);
                          p.translate(-frame.center());
                      }
                      QPen pen(content.border.color.qColor(), content.border.width);
                      pen.setJoinStyle(Qt::RoundJoin);
                      p.strokePath(LayerPainter::cameraShapePath(content, frame), pen);
                      p.restore();
                  });
        }
        it = m_cameras.insert(layer.id, std::move(entry));
    }
    it->lastUsed = now;

    Picture picture;
    if (it->base)
        picture.push_back(
            Piece{it->base->image, QTransform::fromTranslate(it->base->origin.x(), it->base->origin.y())});
    if (camera && !camera->isNull()) {
        const QRectF target = scaled(frame, scale);
        if (std::optional<Placed> placed = place(*camera, content.fit, target)) {
            if (it->mask)
                clearOutside(placed->image, placed->area, *it->mask);
            picture.push_back(Piece{std::move(placed->image),
                                    QTransform::fromTranslate(placed->area.left(), placed->area.top())
                                        * turnAbout(target.center(), layer.rotation)});
        }
    }
    if (it->border)
        picture.push_back(
            Piece{it->border->image, QTransform::fromTranslate(it->border->origin.x(), it->border->origin.y())});
    return picture;
}

} // namespace quorvel
