/*
 * Draws the overlay layers of a template onto a painter and keeps what it drew, so a frame mostly
 * reuses bitmaps. For each visible layer, render works out the fade, gets the layer's pieces from
 * the routine for its content and composites them. The caches are keyed by layer or template id;
 * an entry counts only while the values it was drawn from still match. prepare can run on another
 * thread: it draws ahead into m_prepared, which m_preparedLock guards, and the drawing side takes
 * entries from there before drawing its own. purge has to be called regularly to let go of what is
 * no longer shown, and reset empties the caches of pictures, players and prepared work.
 */
#include "Quorvel/pipeline/OverlayRenderer.h"

#include "Quorvel/pipeline/ImageBlend.h"
#include "Quorvel/pipeline/LayerPainter.h"

#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/TemplateStore.h"

#include <cmath>

namespace quorvel {

namespace {

// The canvas in design units, in which backgrounds are drawn before scaling: at a scale of 4/3,
// 1920 × 1080 becomes 2560 × 1440 pixels.
constexpr double kCanvasWidth = 1920;
constexpr double kCanvasHeight = 1080;
// Purges run at most once per interval, so an unused entry outlives kEntryLifetime by up to about
// one interval, or longer when purge is called rarely.
constexpr double kPurgeInterval = 5;
constexpr double kEntryLifetime = 10;
constexpr qsizetype kMaxBackgrounds = 8;

// True for the identity and for pure moves by whole numbers: (12, 7) passes, (12.5, 7) does not.
// Rotation, scaling and shear fail on the type, and a NaN offset fails the comparison with its own
// floor.
bool isWholeTranslation(const QTransform &t)
{
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

// Where a cached bitmap of `cached` goes for `layer` when the two differ only
// in where the frame is and that move is whole output pixels: the same
// pixels, one place over (a layer dragged across the canvas). None when the
// layer must be drawn again.
std::optional<QPoint> wholePixelMove(const Layer &cached, const Layer &layer, const LayerBitmap &bitmap, double scale,
                                     double margin)
{
    // Another size means another picture, even if the position is the same.
    if (cached.frame.width != layer.frame.width || cached.frame.height != layer.frame.height)
        return std::nullopt;
    // Giving the cached layer the new position and comparing whole layers catches a change in any
    // other compared property, without listing the properties here.
    Layer moved = cached;
    moved.frame.x = layer.frame.x;
    moved.frame.y = layer.frame.y;
    if (!(moved == layer))
        return std::nullopt;
    // At a scale of 4/3, a drag by 3 units is exactly 4 pixels and the bitmap can be kept; a drag
    // by 1 unit is 1.33 pixels and the layer is drawn again.
    const double dx = (layer.frame.x - cached.frame.x) * scale, dy = (layer.frame.y - cached.frame.y) * scale;
    const double rx = std::round(dx), ry = std::round(dy);
    // The tolerance absorbs rounding in the multiplication. The negated comparison also turns away
    // NaN, so the conversion to int below does not see it.
    if (!(std::abs(dx - rx) < 1e-6) || !(std::abs(dy - ry) < 1e-6))
        return std::nullopt;
    const QPoint shift{int(rx), int(ry)};
    // The pixel grid must fall the same way, or the picture would differ.
    const std::optional<QRect> pixels = LayerBitmap::pixelRect(LayerPainter::paddedBounds(layer, margin), scale);
    // The rectangle a new drawing would cover must equal the shifted old one in both place and
    // size; otherwise the cached pixels would not stand for the layer.
    if (!pixels || *pixels != QRect(bitmap.origin + shift, bitmap.image.size()))
        return std::nullopt;
    return bitmap.origin + shift;
}

// Removes the entries last used at or before the cutoff. It goes on from the iterator that erase
// returns, since the erased one is no longer valid. The map's iterator must lead straight to the
// value, as Qt's do; the std-style m_videos therefore has its own loop in purge.
template<typename Map> void dropUnusedSince(Map &map, double cutoff)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it->lastUsed > cutoff)
            ++it;
        else
            it = map.erase(it);
    }
}

} // namespace

// Without a library the shared one is used, and without a resolver assets are looked up in the
// shared template store. m_resolveAsset is therefore set once construction ends, and prepare can
// call it without a test.
OverlayRenderer::OverlayRenderer(AssetLibrary *assets, AssetResolver resolveAsset, QString clockLocale)
    : m_assets(assets ? *assets : AssetLibrary::shared()),
      m_resolveAsset(std::move(resolveAsset)),
      m_clockLocale(std::move(clockLocale))
{
    if (!m_resolveAsset)
        m_resolveAsset = [](const QString &assetID) { return TemplateStore::shared().assetURL(assetID); };
}

OverlayRenderer::~OverlayRenderer() = default;

// The layer's opacity times its fade-in factor. Without an activation time there is no fade, and
// delay and duration are ignored. With one, the layer is invisible until fadeDelay has passed.
double OverlayRenderer::layerAlpha(const Layer &layer, std::optional<double> activatedAt, double now)
{
    double alpha = layer.opacity;
    if (activatedAt) {
        const double t = (now - *activatedAt) - layer.fadeDelay;
        double factor = 1;
        if (t < 0) {
            factor = 0;
        } else if (layer.fadeIn > 0) {
            // Smoothstep, which starts and ends gently. With opacity 0.8, a delay of 0.5 and a
            // fade of 1, 0.75 after activation t is 0.25, the factor 0.0625 × 2.5 = 0.156 and the
            // alpha 0.125. The min holds the factor at 1 once the fade is over.
            const double x = std::min(t / layer.fadeIn, 1.0);
            factor = x * x * (3 - 2 * x);
        }
        alpha *= factor;
    }
    return alpha;
}

// How far, in design units, a layer's drawing may reach beyond its frame. Drawing and
// wholePixelMove must use the same margin, or the pixel rectangles they compare would not agree.
double OverlayRenderer::contentMargin(const LayerContent &content)
{
    const auto textMargin = [](const BoxStyle &box, const TextStyle &style) {
        // Glyphs may overhang their box in proportion to the font size, and an outline adds its
        // width. Size 40 with an outline of 3 gives 18 + 3 = 21, which wins over a box stroke of
        // 5.
        const double glyphs = 0.45 * style.fontSize + (style.stroke.enabled ? style.stroke.width : 0);
        return std::max(box.stroke.width, glyphs);
    };
    return std::visit(
        [&](const auto &c) -> double {
            using Content = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Content, ShapeContent>)
                return c.stroke.enabled ? c.stroke.width : 0;
            else if constexpr (std::is_same_v<Content, TextContent> || std::is_same_v<Content, ClockContent>)
                return textMargin(c.background, c.style);
            else if constexpr (std::is_same_v<Content, TickerContent>)
                return c.background.stroke.width;
            else if constexpr (std::is_same_v<Content, CameraContent>)
                return c.border.enabled ? c.border.width : 0;
            else
                return 0;
        },
        content);
}

// Places a picture centred on the target: fit keeps it wholly inside, fill covers the target, and
// the remaining mode stretches each axis on its own. An empty or non-finite size on either side
// gives an empty rectangle.
QRectF OverlayRenderer::placeRect(const QSizeF &size, ImageFit fit, const QRectF &target)
{
    const double w = size.width(), h = size.height();
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !(target.width() > 0)
        || !(target.height() > 0) || !std::isfinite(target.width()) || !std::isfinite(target.height()))
        return QRectF();
    // For a 1000 × 500 picture on 1920 × 1080 the factors are 1.92 and 2.16. Fit takes the smaller
    // and gives 1920 × 960, starting at y = 60; fill takes the larger and gives 2160 × 1080,
    // starting at x = -120 and left to the caller to clip.
    double sx = target.width() / w, sy = target.height() / h;
    if (fit == ImageFit::fit)
        sx = sy = std::min(sx, sy);
    else if (fit == ImageFit::fill)
        sx = sy = std::max(sx, sy);
    QRectF placed(0, 0, w * sx, h * sy);
    placed.moveCenter(target.center());
    return placed;
}

// Counts the layer caches that purge ages by last use; video players, backgrounds and prepared
// entries are not included.
int OverlayRenderer::cachedEntryCount() const
{
    return int(m_statics.size() + m_clocks.size() + m_tickers.size() + m_animations.size() + m_cameras.size());
}

// Zero also when the layer has no animation entry at all.
int OverlayRenderer::cachedAnimationFrames(const QUuid &layerID) const
{
    const auto it = m_animations.constFind(layerID);
    return it == m_animations.constEnd() ? 0 : int(it->frames.size());
}

// The bitmaps of static layers, clocks and plain backgrounds are drawn through here, so
// m_drawCount shows whether a cache really saved a drawing. A failed attempt is not counted.
std::optional<LayerBitmap> OverlayRenderer::rasterize(const QRectF &rect, double scale,
                                                      const std::function<void(QPainter &)> &draw)
{
    std::optional<LayerBitmap> bitmap = LayerBitmap::rasterize(rect, scale, draw);
    if (bitmap)
        ++m_drawCount;
    return bitmap;
}

// Draws the layers in list order, so later ones cover earlier ones. The template's background is
// not drawn here; background hands it out separately. A layer whose picture cannot be made is
// skipped and the others still appear.
void OverlayRenderer::render(QPainter &painter, const Template &tpl, const QImage *camera,
                             std::optional<double> activatedAt, bool cameraPlaceholder, double now, double scale,
                             const QDateTime &date)
{
    // Asked once per frame: whether the painter's image can be written directly. Only video layers
    // are told.
    const bool straight = imageblend::of(painter).has_value();
    for (const Layer &layer : tpl.layers) {
        if (layer.isHidden)
            continue;
        // Tested before the picture is fetched, so a layer still waiting for its fade costs no
        // drawing and does not refresh its cache entry.
        const double alpha = layerAlpha(layer, activatedAt, now);
        // Not a number fails this test too.
        if (!(alpha > 0.001))
            continue;
        const std::optional<Picture> picture
            = layerPicture(layer, camera, activatedAt, cameraPlaceholder, now, scale, date, straight);
        if (!picture || picture->empty())
            continue;
        // An alpha this close to 1 counts as opaque, which spares a layer of several pieces the
        // detour through the joined buffer.
        composite(painter, *picture, alpha < 0.999 ? alpha : 1.0);
    }
}

// Picks the routine by the type of the layer's content. None means there is nothing to draw this
// frame.
std::optional<OverlayRenderer::Picture> OverlayRenderer::layerPicture(const Layer &layer, const QImage *camera,
                                                                      std::optional<double> activatedAt,
                                                                      bool cameraPlaceholder, double now, double scale,
                                                                      const QDateTime &date, bool straight)
{
    return std::visit(
        [&](const auto &content) -> std::optional<Picture> {
            using Content = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Content, ImageContent>) {
                // The frame count is remembered per asset, so stills cost a lookup.
                if (content.assetID && m_assets.isAnimated(*content.assetID)) {
                    // An animated asset that yields no animation falls through and is drawn as a
                    // still.
                    if (const auto animation = m_assets.animation(*content.assetID))
                        return animatedImageLayer(layer, *animation, now, scale);
                }
                return staticLayer(layer, scale, now);
            } else if constexpr (std::is_same_v<Content, TickerContent>) {
                return tickerLayer(layer, content, scale, now);
            } else if constexpr (std::is_same_v<Content, ClockContent>) {
                return clockLayer(layer, content, scale, now, date);
            } else if constexpr (std::is_same_v<Content, VideoContent>) {
                return videoLayer(layer, content, activatedAt, now, scale, straight);
            } else if constexpr (std::is_same_v<Content, CameraContent>) {
                // The placeholder is asked for only when there is no camera picture, whatever the
                // caller's flag says.
                return cameraLayer(layer, content, camera, !camera && cameraPlaceholder, scale, now);
            } else {
                return staticLayer(layer, scale, now);
            }
        },
        layer.content);
}

void OverlayRenderer::composite(QPainter &painter, const Picture &picture, double alpha)
{
    // Pieces at whole pixels go straight into the painter's image when it
    // allows; others are drawn by the painter, smoothly.
    const std::optional<imageblend::Target> direct = imageblend::of(painter);
    const auto drawPiece
        = [](QPainter &p, const std::optional<imageblend::Target> &target, const Piece &piece, std::uint32_t opacity) {
              // Scaled pieces are placed at whole pixels: the fractional part of their offset is
              // cut off here, unlike for plain images, which go to the smooth branch.
              if (piece.scaled) {
                  const Scaled &scaled = *piece.scaled;
                  const QPoint at(int(piece.transform.dx()), int(piece.transform.dy()));
                  if (target) {
                      scaled.scaler->blendPart(scaled.rows, scaled.part, *target, at, opacity);
                      return;
                  }
                  QImage image;
                  // The area returned says where within the scaled picture the part lies, so its
                  // corner is added to the piece's position.
                  const QRect area = scaled.scaler->scalePart(scaled.rows, scaled.part, image);
                  if (!area.isEmpty())
                      p.drawImage(at + area.topLeft(), image);
                  return;
              }
              if (isWholeTranslation(piece.transform)) {
                  const QPoint at(int(piece.transform.dx()), int(piece.transform.dy()));
                  if (target)
                      imageblend::over(*target, piece.image, at, opacity);
                  else
                      p.drawImage(at, piece.image);
              } else {
                  // The transform is combined with the painter's own, and the save and restore
                  // keep it and the smoothing hint from reaching the next piece.
                  p.save();
                  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                  p.setTransform(piece.transform, true);
                  p.drawImage(QPoint(0, 0), piece.image);
                  p.restore();
              }
          };
    const auto drawAll = [&](QPainter &p, const std::optional<imageblend::Target> &target, double opacity) {
        // The painter keeps its own opacity for the pieces it draws.
        const bool needsPainterOpacity = opacity < 1;
        if (needsPainterOpacity) {
            p.save();
            p.setOpacity(opacity);
        }
        for (const Piece &piece : picture)
            drawPiece(p, target, piece, imageblend::opacityByte(opacity));
        if (needsPainterOpacity)
            p.restore();
    };
    // Two overlapping opaque pieces drawn one after the other at 0.5 would hide 75 % of what lies
    // beneath where they overlap, and the lower one would show through the upper. A single piece
    // has no such overlap and needs no buffer.
    if (alpha >= 1 || picture.size() == 1) {
        // One piece (or no fade): its own alpha times the layer's is exact.
        drawAll(painter, direct, alpha);
        return;
    }
    // Overlapping pieces of a fading layer fade as one picture, as they
    // would if the layer were one bitmap: join them in a layer-sized buffer.
    QRect bounds;
    for (const Piece &piece : picture) {
        const QRect rect = piece.scaled ? QRect(QPoint(0, 0), piece.scaled->scaler->size()) : piece.image.rect();
        // Rounded outwards, so that pixels a piece covers only in part are inside the buffer too.
        bounds |= piece.transform.mapRect(QRectF(rect)).toAlignedRect();
    }
    // Limits the buffer to what can be seen; a piece far larger than the output would otherwise
    // make it grow to its own size.
    if (const QPaintDevice *device = painter.device())
        bounds &= QRect(0, 0, device->width(), device->height());
    if (bounds.isEmpty())
        return;
    // Kept between frames, grown as needed; its top-left part is used.
    if (m_joined.width() < bounds.width() || m_joined.height() < bounds.height() || !m_joined.isDetached())
        m_joined = QImage(std::max(m_joined.width(), bounds.width()), std::max(m_joined.height(), bounds.height()),
                          QImage::Format_ARGB32_Premultiplied);
    if (m_joined.isNull())
        return;
    // A view of that part, sharing the pixels, for the painter's sake.
    QImage joined(m_joined.bits(), bounds.width(), bounds.height(), m_joined.bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
    // The buffer still holds the pixels of its last use. Only the view is cleared, not the whole
    // of a buffer that has grown larger.
    joined.fill(Qt::transparent);
    {
        QPainter p(&joined);
        // Pieces keep their output coordinates: with bounds starting at (100, 50), a piece at
        // (120, 60) lands at (20, 10) in the buffer.
        p.translate(-bounds.topLeft());
        const std::optional<imageblend::Target> target = imageblend::of(p);
        // Joined at full opacity; the layer's alpha is applied once, when the buffer goes onto the
        // frame.
        for (const Piece &piece : picture)
            drawPiece(p, target, piece, 255);
    }
    if (direct) {
        imageblend::over(*direct, joined, bounds.topLeft(), imageblend::opacityByte(alpha));
        return;
    }
    painter.save();
    painter.setOpacity(alpha);
    painter.drawImage(bounds.topLeft(), joined);
    painter.restore();
}

// Draws a layer that depends on neither time nor camera, straight from the layer's values and
// without touching the caches, so prepare can share it with staticLayer. A null image from the
// library is reported as no picture.
std::optional<LayerBitmap> OverlayRenderer::drawStatic(const Layer &layer, double scale)
{
    const PictureProvider pictures = [this](const QString &assetID) -> std::optional<QImage> {
        QImage image = m_assets.image(assetID);
        if (image.isNull())
            return std::nullopt;
        return image;
    };
    return rasterize(LayerPainter::paddedBounds(layer, contentMargin(layer.content)), scale,
                     [&](QPainter &p) { LayerPainter::draw(p, layer, std::nullopt, std::nullopt, scale, pictures); });
}

// Tries the cheapest source first: the cached bitmap, the same bitmap moved, a prepared one, and
// only then a new drawing. If that drawing fails, an outdated entry stays in the cache but is not
// shown.
std::optional<OverlayRenderer::Picture> OverlayRenderer::staticLayer(const Layer &layer, double scale, double now)
{
    auto it = m_statics.find(layer.id);
    if (it != m_statics.end() && it->scale == scale && !(it->layer == layer)) {
        if (const auto origin = wholePixelMove(it->layer, layer, it->image, scale, contentMargin(layer.content))) {
            // Taking over the new layer together with the new origin makes the test below find a
            // match; the next move is then measured from here.
            it->layer = layer;
            it->image.origin = *origin;
        }
    }
    if (it == m_statics.end() || !(it->layer == layer) || it->scale != scale) {
        std::optional<StaticEntry> entry = takePrepared(
            &Prepared::statics, layer.id, [&](const StaticEntry &e) { return e.layer == layer && e.scale == scale; });
        if (!entry) {
            std::optional<LayerBitmap> bitmap = drawStatic(layer, scale);
            if (!bitmap)
                return std::nullopt;
            entry = StaticEntry{layer, scale, std::move(*bitmap), now};
        }
        it = m_statics.insert(layer.id, std::move(*entry));
    }
    // Prepared entries arrive with a last use of 0, so without this stamp the next purge could
    // drop a bitmap that is on screen.
    it->lastUsed = now;
    return Picture{Piece{it->image.image, QTransform::fromTranslate(it->image.origin.x(), it->image.origin.y())}};
}

namespace {
// Clocks with the same format and time zone share a formatter. The locale is left out because it
// is the same for the whole renderer.
QString formatterKey(const ClockContent &clock)
{
    return clock.format + QLatin1Char('|') + clock.timeZoneID.value_or(QString());
}
} // namespace

// Finds or makes the formatter for a clock. One that prepare left waiting is moved out and its
// slot erased, so from then on it belongs to the drawing side alone and is used without the lock.
ClockFormatter &OverlayRenderer::formatter(const ClockContent &clock)
{
    const QString key = formatterKey(clock);
    auto &slot = m_formatters[key];
    if (!slot) {
        {
            std::lock_guard lock(m_preparedLock);
            if (const auto prepared = m_prepared.formatters.find(key); prepared != m_prepared.formatters.end()) {
                slot = std::move(prepared->second);
                m_prepared.formatters.erase(prepared);
            }
        }
        if (!slot)
            slot = std::make_unique<ClockFormatter>(clock.format, clock.timeZoneID, m_clockLocale);
    }
    return *slot;
}

std::optional<LayerBitmap> OverlayRenderer::drawClock(const Layer &layer, const QString &text, double scale)
{
    return rasterize(LayerPainter::paddedBounds(layer, contentMargin(layer.content)), scale,
                     [&](QPainter &p) { LayerPainter::draw(p, layer, text, std::nullopt, scale); });
}

std::optional<OverlayRenderer::Picture> OverlayRenderer::clockLayer(const Layer &layer, const ClockContent &clock,
                                                                    double scale, double now, const QDateTime &date)
{
    // The text is formatted on each call, but the bitmap depends only on the result: a clock that
    // shows hours and minutes is redrawn once a minute, not once a frame.
    const QString text = formatter(clock).format(date);
    auto it = m_clocks.find(layer.id);
    if (it != m_clocks.end() && it->scale == scale && it->text == text && !(it->layer == layer)) {
        if (const auto origin = wholePixelMove(it->layer, layer, it->image, scale, contentMargin(layer.content))) {
            it->layer = layer;
            it->image.origin = *origin;
        }
    }
    if (it == m_clocks.end() || !(it->layer == layer) || it->scale != scale || it->text != text) {
        // The prepared text was made for an earlier moment. If the minute has turned since, the
        // entry does not match and the clock is drawn afresh.
        std::optional<ClockEntry> entry = takePrepared(&Prepared::clocks, layer.id, [&](const ClockEntry &e) {
            return e.layer == layer && e.scale == scale && e.text == text;
        });
        if (!entry) {
            std::optional<LayerBitmap> bitmap = drawClock(layer, text, scale);
            if (!bitmap)
                return std::nullopt;
            entry = ClockEntry{layer, scale, text, std::move(*bitmap), now};
        }
        it = m_clocks.insert(layer.id, std::move(*entry));
    }
    it->lastUsed = now;
    return Picture{Piece{it->image.image, QTransform::fromTranslate(it->image.origin.x(), it->image.origin.y())}};
}

// Draws a background as a picture of its own. An image is fitted into the canvas's size, while
// colours and gradients cover the design area times the scale. None for no background, a missing
// asset or a picture that cannot be made.
std::optional<QImage> OverlayRenderer::drawBackground(const TemplateBackground &background, double scale,
                                                      const QRect &canvas)
{
    switch (background.kind) {
    case BackgroundKind::none:
        return std::nullopt;
    case BackgroundKind::image: {
        if (!background.assetID)
            return std::nullopt;
        const QImage picture = m_assets.image(*background.assetID);
        if (picture.isNull() || canvas.isEmpty())
            return std::nullopt;
        QImage placed(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        if (placed.isNull())
            return std::nullopt;
        placed.fill(Qt::transparent);
        {
            QPainter p(&placed);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            const QRectF target(QPointF(0, 0), QSizeF(canvas.size()));
            // With the fill mode the placed picture is larger than the canvas on one axis; with
            // fit, the uncovered rest stays transparent.
            p.setClipRect(target);
            p.drawImage(placeRect(QSizeF(picture.size()), background.fit, target), picture);
        }
        return placed;
    }
    case BackgroundKind::color:
    case BackgroundKind::gradient: {
        const Fill &fill = background.fill;
        const QRectF design(0, 0, kCanvasWidth, kCanvasHeight);
        std::optional<LayerBitmap> bitmap = rasterize(design, scale, [&](QPainter &p) {
            // The layers' own brush, so a background blends its stops as a
            // layer does: a linear line that spans the canvas's projection
            // onto its direction, or an ellipse touching the middle of each
            // edge with the last stop filling the corners.
            if (const std::optional<QBrush> brush = LayerPainter::fillBrush(fill, design))
                p.fillRect(design, *brush);
        });
        if (!bitmap)
            return std::nullopt;
        return std::move(bitmap->image);
    }
    }
    return std::nullopt;
}

// Keeps one background per template id, so during a dissolve both templates find theirs. An edited
// background or another canvas fails the comparison, and the new picture replaces the old one.
std::optional<QImage> OverlayRenderer::background(const TemplateBackground &background, const QUuid &templateID,
                                                  double scale, const QRect &canvas)
{
    if (const auto it = m_backgrounds.constFind(templateID);
        it != m_backgrounds.constEnd() && it->background == background && it->canvas == canvas)
        return it->image;

    const std::optional<BackgroundEntry> prepared
        = takePrepared(&Prepared::backgrounds, templateID,
                       [&](const BackgroundEntry &e) { return e.background == background && e.canvas == canvas; });
    std::optional<QImage> image
        = prepared ? std::optional<QImage>(prepared->image) : drawBackground(background, scale, canvas);
    if (!image)
        return std::nullopt;
    m_backgrounds.insert(templateID, BackgroundEntry{background, canvas, *image});
    return image;
}

// Draws ahead what the template's first frames will need, without touching the caches the drawing
// side uses. The result replaces all prepared bitmaps, so those for an earlier template that were
// not taken are dropped.
void OverlayRenderer::prepare(const Template &tpl, double scale, const QRect &canvas, const QDateTime &date)
{
    // Keeps what an earlier preparation of the same values drew; draws the
    // rest outside the lock.
    Prepared earlier;
    {
        // The copies are cheap, as Qt's containers share their data, and the lock is held only
        // briefly. Formatters are held by unique_ptr and cannot be copied, so they are left where
        // they are.
        std::lock_guard lock(m_preparedLock);
        earlier.statics = m_prepared.statics;
        earlier.clocks = m_prepared.clocks;
        earlier.tickers = m_prepared.tickers;
        earlier.backgrounds = m_prepared.backgrounds;
    }
    Prepared fresh;
    // Formatters made here stay private to this call until the end, so the text can be formatted
    // without holding the lock.
    std::map<QString, std::unique_ptr<ClockFormatter>> formatters;
    const auto prepareStatic = [&](const Layer &layer) {
        const auto kept = earlier.statics.constFind(layer.id);
        if (kept != earlier.statics.constEnd() && kept->layer == layer && kept->scale == scale) {
            fresh.statics.insert(layer.id, *kept);
        } else if (std::optional<LayerBitmap> bitmap = drawStatic(layer, scale)) {
            fresh.statics.insert(layer.id, StaticEntry{layer, scale, std::move(*bitmap), 0});
        }
    };
    for (const Layer &layer : tpl.layers) {
        if (layer.isHidden)
            continue;
        std::visit(
            [&](const auto &content) {
                using Content = std::decay_t<decltype(content)>;
                if constexpr (std::is_same_v<Content, ImageContent>) {
                    // Animations are decoded here and drawn frame by frame later.
                    if (content.assetID && m_assets.isAnimated(*content.assetID))
                        m_assets.animation(*content.assetID);
                    else
                        prepareStatic(layer);
                } else if constexpr (std::is_same_v<Content, TickerContent>) {
                    // Entries are filed under the layer's own id but drawn from and compared with
                    // the levelled layer, so whoever looks them up must compare with that form as
                    // well.
                    const Layer level = levelled(layer);
                    prepareStatic(level);
                    const auto kept = earlier.tickers.constFind(layer.id);
                    if (kept != earlier.tickers.constEnd() && kept->layer == level && kept->scale == scale) {
                        fresh.tickers.insert(layer.id, *kept);
                    } else if (std::optional<TickerEntry> entry = drawTicker(level, content, scale)) {
                        fresh.tickers.insert(layer.id, std::move(*entry));
                    }
                } else if constexpr (std::is_same_v<Content, ClockContent>) {
                    const QString key = formatterKey(content);
                    auto &slot = formatters[key];
                    if (!slot)
                        slot = std::make_unique<ClockFormatter>(content.format, content.timeZoneID, m_clockLocale);
                    const QString text = slot->format(date);
                    const auto kept = earlier.clocks.constFind(layer.id);
                    if (kept != earlier.clocks.constEnd() && kept->layer == layer && kept->scale == scale
                        && kept->text == text) {
                        fresh.clocks.insert(layer.id, *kept);
                    } else if (std::optional<LayerBitmap> bitmap = drawClock(layer, text, scale)) {
                        fresh.clocks.insert(layer.id, ClockEntry{layer, scale, text, std::move(*bitmap), 0});
                    }
                } else if constexpr (std::is_same_v<Content, VideoContent>) {
                    // A player is opened by the frame that shows it; only the
                    // box of a missing video is drawn ahead.
                    if (!content.assetID || !m_resolveAsset(*content.assetID))
                        prepareStatic(layer);
                } else if constexpr (std::is_same_v<Content, CameraContent>) {
                    // Drawn with the camera's picture, which comes with the frame.
                } else {
                    prepareStatic(layer);
                }
            },
            layer.content);
    }
    if (tpl.background && tpl.background->isVisible()) {
        const auto kept = earlier.backgrounds.constFind(tpl.id);
        if (kept != earlier.backgrounds.constEnd() && kept->background == *tpl.background && kept->canvas == canvas) {
            fresh.backgrounds.insert(tpl.id, *kept);
        } else if (std::optional<QImage> image = drawBackground(*tpl.background, scale, canvas)) {
            fresh.backgrounds.insert(tpl.id, BackgroundEntry{*tpl.background, canvas, std::move(*image)});
        }
    }

    // Taken again only to hand over the results; a frame that needs a prepared entry does not wait
    // for the drawing above.
    std::lock_guard lock(m_preparedLock);
    // Formatters already waiting stay; they are the same for the same key.
    fresh.formatters = std::move(m_prepared.formatters);
    // A key already waiting keeps its formatter, and the one made here is discarded.
    for (auto &[key, formatter] : formatters) {
        if (!fresh.formatters.count(key))
            fresh.formatters.emplace(key, std::move(formatter));
    }
    m_prepared = std::move(fresh);
}

// Drops what has not been used for kEntryLifetime. An entry last used at 100 survives a purge at
// 108, where the cutoff is 98, and goes at 113.5, where it is 103.5. Calls within kPurgeInterval
// of the last purge return at once.
void OverlayRenderer::purge(double now)
{
    if (!(now - m_lastPurge > kPurgeInterval))
        return;
    m_lastPurge = now;
    const double cutoff = now - kEntryLifetime;
    dropUnusedSince(m_statics, cutoff);
    dropUnusedSince(m_clocks, cutoff);
    dropUnusedSince(m_tickers, cutoff);
    dropUnusedSince(m_animations, cutoff);
    dropUnusedSince(m_cameras, cutoff);
    for (auto it = m_videos.begin(); it != m_videos.end();) {
        if (it->second.lastUsed <= cutoff) {
            // Paused before the entry goes, so playback is stopped explicitly instead of being
            // left to the source's destruction.
            it->second.source->pause();
            it = m_videos.erase(it);
        } else {
            ++it;
        }
    }
    // Backgrounds carry no time of last use, so beyond the limit all of them go, and the ones
    // still shown are drawn again at their next request.
    if (m_backgrounds.size() > kMaxBackgrounds)
        m_backgrounds.clear();
}

// Forgets the cached layers, players and backgrounds as well as the prepared work, so the next
// frame starts anew. Only m_prepared needs the lock; the rest belongs to the drawing side, so call
// this where render runs.
void OverlayRenderer::reset()
{
    m_statics.clear();
    m_clocks.clear();
    m_tickers.clear();
    m_animations.clear();
    m_cameras.clear();
    for (auto &[id, entry] : m_videos)
        entry.source->pause();
    m_videos.clear();
    m_backgrounds.clear();
    std::lock_guard lock(m_preparedLock);
    m_prepared = Prepared();
}

} // namespace quorvel
