#pragma once

#include "Quorvel/model/Template.h"
#include "Quorvel/pipeline/ClockFormatter.h"
#include "Quorvel/pipeline/ImageScaler.h"
#include "Quorvel/pipeline/LayerBitmap.h"
#include "Quorvel/pipeline/TemplateRenderer.h"
#include "Quorvel/pipeline/VideoFrameSource.h"

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QTransform>
#include <QUuid>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvel {

class AnimatedImage;
class AssetLibrary;

// Composites a template's layers over a frame, 30 times a second. Every layer
// that needs drawing is drawn once into a bitmap and kept while the layer and
// the scale stay the same; each frame only blends the kept bitmaps at whole
// pixels. One owner, one thread; only prepare runs on another, and hands what
// it draws over through a store of its own under a lock.
class OverlayRenderer : public TemplateRenderer {
public:
    // Finds the file of a video asset, or nothing.
    using AssetResolver = std::function<std::optional<QString>(const QString &assetID)>;

    // `assets` and `resolveAsset` default to the shared asset library and
    // template store. `clockLocale` ("en_US") fixes the clocks' locale; empty
    // is the user's.
    explicit OverlayRenderer(AssetLibrary *assets = nullptr, AssetResolver resolveAsset = {},
                             QString clockLocale = QString());
    ~OverlayRenderer() override;

    std::optional<QImage> background(const TemplateBackground &background, const QUuid &templateID, double scale,
                                     const QRect &canvas) override;
    void render(QPainter &painter, const Template &tpl, const QImage *camera, std::optional<double> activatedAt,
                bool cameraPlaceholder, double now, double scale, const QDateTime &date) override;
    // Draws the bitmaps of the template's background and of its shape, text,
    // still-picture, ticker and clock layers, whatever their fade (hidden
    // layers aside), and decodes its animated pictures. What is drawn waits
    // until a frame misses it in the caches; a later prepare replaces it, and
    // reset drops it.
    void prepare(const Template &tpl, double scale, const QRect &canvas, const QDateTime &date) override;
    void purge(double now) override;
    void reset() override;

    // The alpha a layer is drawn with: its opacity times the smoothstep
    // fade-in that starts `fadeDelay` seconds after activation.
    static double layerAlpha(const Layer &layer, std::optional<double> activatedAt, double now);
    // How far past its frame a layer's content may draw, in design points.
    static double contentMargin(const LayerContent &content);
    // Where a picture of `size` lands in `target` by its fit, centred; the
    // caller crops to `target`. Empty when either has no area.
    static QRectF placeRect(const QSizeF &size, ImageFit fit, const QRectF &target);

    // How far a ticker's strip has run at `now`: 0 up to the strip's width.
    static double tickerOffset(double now, double speed, double stripWidth);

    // Bitmaps drawn since construction (every cache miss that finds nothing
    // prepared draws one, and so does prepare).
    int drawCount() const { return m_drawCount; }
    // What the caches hold, for tests.
    int cachedEntryCount() const;
    int cachedBackgroundCount() const { return int(m_backgrounds.size()); }
    int cachedAnimationFrames(const QUuid &layerID) const;
    int videoSourceCount() const { return int(m_videos.size()); }

private:
    // A video frame's part on its way into the output: scaled row by row
    // as it is blended (ImageScaler::blendPart), with no scaled image made.
    struct Scaled {
        std::shared_ptr<const ImageScaler> scaler;
        ImageScaler::PartRows rows; // holds what it reads
        QRect part; // in the scaler's crop
    };
    // One placed bitmap of a layer's picture.
    struct Piece {
        Piece(QImage image, const QTransform &transform) : image(std::move(image)), transform(transform) { }
        // The scaled crop's top-left at `at`.
        Piece(QPoint at, Scaled scaled)
            : transform(QTransform::fromTranslate(at.x(), at.y())), scaled(std::move(scaled))
        { }

        QImage image;
        QTransform transform; // image pixels → output pixels
        std::optional<Scaled> scaled; // instead of `image`
    };
    using Picture = std::vector<Piece>;

    struct StaticEntry {
        Layer layer;
        double scale = 0;
        LayerBitmap image;
        double lastUsed = 0;
    };
    struct ClockEntry {
        Layer layer;
        double scale = 0;
        QString text;
        LayerBitmap image;
        double lastUsed = 0;
    };
    struct TickerEntry {
        Layer layer;
        double scale = 0;
        QImage strip;
        double stripWidth = 0; // design points
        int stripY = 0; // output pixels
        std::optional<LayerBitmap> mask;
        double lastUsed = 0;
        QImage tiles; // this frame's copies of the strip, reused
        std::vector<int> copyStarts; // reused
    };
    struct AnimationEntry {
        Layer layer;
        double scale = 0;
        std::map<int, LayerBitmap> frames;
        double lastUsed = 0;
    };
    struct CameraEntry {
        Layer layer;
        double scale = 0;
        bool placeholder = false;
        std::optional<LayerBitmap> base;
        // Output pixels outside the shape (the shape's frame grown by 2
        // points), cleared from the placed camera picture.
        std::optional<QPainterPath> mask;
        std::optional<LayerBitmap> border;
        double lastUsed = 0;
    };
    struct VideoEntry {
        QString assetID;
        std::unique_ptr<VideoFrameSource> source;
        std::optional<double> activation;
        double lastUsed = 0;
        // The last frame as placed, kept while the player shows that frame.
        quint64 frameKey = 0;
        std::optional<Layer> placedFor;
        double placedScale = 0;
        Picture placed;
        bool blendedAgain = false; // `placed`, scaled as it is blended, was drawn twice
        std::shared_ptr<ImageScaler> scaler; // for this placement
        QImage buffer; // what the frame is placed into, reused
    };
    struct BackgroundEntry {
        TemplateBackground background;
        QRect canvas;
        QImage image;
    };

    // `straight`: the painter takes pictures blended straight into its image.
    std::optional<Picture> layerPicture(const Layer &layer, const QImage *camera, std::optional<double> activatedAt,
                                        bool cameraPlaceholder, double now, double scale, const QDateTime &date,
                                        bool straight);
    std::optional<Picture> staticLayer(const Layer &layer, double scale, double now);
    std::optional<Picture> clockLayer(const Layer &layer, const ClockContent &clock, double scale, double now,
                                      const QDateTime &date);
    std::optional<Picture> animatedImageLayer(const Layer &layer, const AnimatedImage &animation, double now,
                                              double scale);
    std::optional<Picture> tickerLayer(const Layer &layer, const TickerContent &ticker, double scale, double now);
    std::optional<Picture> videoLayer(const Layer &layer, const VideoContent &video, std::optional<double> activatedAt,
                                      double now, double scale, bool straight);
    Picture cameraLayer(const Layer &layer, const CameraContent &content, const QImage *camera, bool placeholder,
                        double scale, double now);

    ClockFormatter &formatter(const ClockContent &clock);
    // Drawing, safe on any thread: it touches no cache.
    std::optional<LayerBitmap> rasterize(const QRectF &rect, double scale, const std::function<void(QPainter &)> &draw);
    std::optional<LayerBitmap> drawStatic(const Layer &layer, double scale);
    std::optional<LayerBitmap> drawClock(const Layer &layer, const QString &text, double scale);
    std::optional<TickerEntry> drawTicker(const Layer &level, const TickerContent &ticker, double scale);
    std::optional<QImage> drawBackground(const TemplateBackground &background, double scale, const QRect &canvas);
    // A ticker always runs level.
    static Layer levelled(const Layer &layer);
    void composite(QPainter &painter, const Picture &picture, double alpha);

    AssetLibrary &m_assets;
    AssetResolver m_resolveAsset;
    QString m_clockLocale;

    QHash<QUuid, StaticEntry> m_statics;
    QHash<QUuid, ClockEntry> m_clocks;
    QHash<QUuid, TickerEntry> m_tickers;
    QHash<QUuid, AnimationEntry> m_animations;
    QHash<QUuid, CameraEntry> m_cameras;
    std::map<QUuid, VideoEntry> m_videos;
    QHash<QUuid, BackgroundEntry> m_backgrounds;
    std::map<QString, std::unique_ptr<ClockFormatter>> m_formatters;
    double m_lastPurge = 0;
    std::atomic<int> m_drawCount{0};
    QImage m_joined; // the pieces of a fading layer, joined; reused

    // What prepare drew, until a frame takes it into the caches above.
    struct Prepared {
        QHash<QUuid, StaticEntry> statics;
        QHash<QUuid, ClockEntry> clocks;
        QHash<QUuid, TickerEntry> tickers;
        QHash<QUuid, BackgroundEntry> backgrounds;
        std::map<QString, std::unique_ptr<ClockFormatter>> formatters;
    };
    std::mutex m_preparedLock; // guards m_prepared only
    Prepared m_prepared;

    // Takes the prepared entry of this id when it matches; one that does not
    // is stale and goes too.
    template<typename Entry, typename Matches>
    std::optional<Entry> takePrepared(QHash<QUuid, Entry> Prepared::*store, const QUuid &id, Matches matches)
    {
        std::lock_guard lock(m_preparedLock);
        QHash<QUuid, Entry> &prepared = m_prepared.*store;
        const auto it = prepared.find(id);
        if (it == prepared.end())
            return std::nullopt;
        std::optional<Entry> entry;
        if (matches(*it))
            entry = std::move(*it);
        prepared.erase(it);
        return entry;
    }
};

} // namespace quorvel
