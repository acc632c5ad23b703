#include "Quorvel/pipeline/OutputPipeline.h"

#include "Quorvel/pipeline/FrameSink.h"
#include "Quorvel/pipeline/ImageBlend.h"
#include "Quorvel/pipeline/PixelRows.h"
#include "Quorvel/pipeline/TemplateRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr double kCameraMaxAge = 1.0;
constexpr int kPoolSize = 6;

bool hasCameraLayer(const Template &tpl)
{
    return std::any_of(tpl.layers.begin(), tpl.layers.end(),
                       [](const Layer &layer) { return std::holds_alternative<CameraContent>(layer.content); });
}

// Qt's smooth scaling keeps solid colours exact (libyuv's filtered scaling
// turns an opaque 255 into 253 at these ratios, so frames stop being opaque).
QImage scaledTo(const QImage &image, QSize size)
{
    if (image.isNull())
        return QImage();
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The part of a w × h picture that covers `size` when scaled to fill it,
// centred.
QRect coveringCrop(int w, int h, QSize size)
{
    const double s = std::max(double(size.width()) / w, double(size.height()) / h);
    const int cropW = std::clamp(int(std::lround(size.width() / s)), 1, w);
    const int cropH = std::clamp(int(std::lround(size.height() / s)), 1, h);
    return QRect((w - cropW) / 2, (h - cropH) / 2, cropW, cropH);
}

// A frame of the pool, or, when all are out, one of its own.
QImage pooledOrNew(FramePool &pool)
{
    QImage image = pool.acquire();
    if (image.isNull())
        image = QImage(pool.size(), QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

OutputPipeline::OutputPipeline(TemplateRenderer &renderer, FrameSink &sink, std::shared_ptr<CameraBackend> cameras,
                               const Clock &clock)
    : m_renderer(renderer),
      m_sink(sink),
      m_clock(clock),
      m_camera(std::move(cameras)),
      m_videoQueue(m_camera.videoQueue()),
      m_pool(QSize(outputWidth, outputHeight), kPoolSize)
{
    std::weak_ptr<bool> alive = m_alive;
    m_camera.setOnFrame([this, alive](const CameraFrame &frame) {
        if (auto guard = alive.lock(); guard && *guard && m_acceptCameraFrames)
            setCameraFrame(frame.image, m_clock.now());
    });
}

OutputPipeline::~OutputPipeline()
{
    m_camera.setOnFrame({});
    if (m_timer)
        m_timer->cancel();
    *m_alive = false;
    // Let work already queued for this pipeline finish before members go.
    m_videoQueue.sync([] {});
}

void OutputPipeline::setTemplate(const std::optional<Template> &tpl)
{
    const double now = m_clock.now();
    {
        std::lock_guard lock(m_lock);
        const bool sameIdentity = (!m_state.tpl && !tpl) || (m_state.tpl && tpl && m_state.tpl->id == tpl->id);
        if (sameIdentity) {
            m_state.tpl = tpl;
            return;
        }
        const double outgoingDuration = m_state.tpl ? m_state.tpl->transitionDuration : 0.0;
        m_state.previous = m_state.tpl;
        m_state.previousActivatedAt = m_state.activatedAt;
        m_state.transitionStart = now;
        m_state.transitionDuration = tpl ? tpl->transitionDuration : outgoingDuration;
        m_state.activatedAt = now;
        m_state.tpl = tpl;
    }
    if (tpl)
        prepare(*tpl);
}

void OutputPipeline::prepare(const Template &tpl)
{
    m_requestedPreparation = tpl;
    {
        std::lock_guard lock(m_prepareLock);
        m_toPrepare = tpl;
        ++m_prepareRequests;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_prepareQueue.async([this, alive] {
        const auto guard = alive.lock();
        std::optional<Template> tpl;
        quint64 request = 0;
        {
            std::lock_guard lock(m_prepareLock);
            tpl = std::move(m_toPrepare);
            m_toPrepare.reset();
            request = m_prepareRequests;
        }
        if (tpl && guard && *guard)
            m_renderer.prepare(*tpl, scale, QRect(0, 0, outputWidth, outputHeight), QDateTime::currentDateTime());
        {
            std::lock_guard lock(m_prepareLock);
            m_preparedRequests = std::max(m_preparedRequests, request);
        }
        m_prepareDone.notify_all();
    });
}

void OutputPipeline::waitForPreparation()
{
    std::unique_lock lock(m_prepareLock);
    m_prepareDone.wait_for(lock, std::chrono::duration<double>(prepareWait),
                           [this] { return m_preparedRequests >= m_prepareRequests; });
}

void OutputPipeline::updateTemplate(const Template &tpl)
{
    std::lock_guard lock(m_lock);
    if (m_state.tpl && m_state.tpl->id == tpl.id)
        m_state.tpl = tpl;
    if (m_state.previous && m_state.previous->id == tpl.id)
        m_state.previous = tpl;
}

void OutputPipeline::restartFades()
{
    const double now = m_clock.now();
    std::lock_guard lock(m_lock);
    m_state.activatedAt = now;
}

void OutputPipeline::setMirror(bool mirror)
{
    std::lock_guard lock(m_lock);
    m_state.mirror = mirror;
}

void OutputPipeline::setWantsSnapshots(bool wants)
{
    std::lock_guard lock(m_lock);
    m_state.wantsSnapshots = wants;
}

OutputPipeline::State OutputPipeline::state() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

void OutputPipeline::start(const std::optional<QString> &cameraID)
{
    if (!m_timer) {
        // The clean-up of an earlier stop empties the renderer: let it run
        // first, then draw the live template's bitmaps ahead of the first tick
        // and meanwhile touch the frame memory it will draw into (the first
        // touch of a 2560 × 1440 buffer costs milliseconds).
        m_videoQueue.sync([] {});
        const State current = state();
        if (current.tpl && current.tpl != m_requestedPreparation)
            prepare(*current.tpl);
        const bool dissolving
            = current.transitionDuration > 0 && m_clock.now() - current.transitionStart < current.transitionDuration;
        m_videoQueue.sync([this, dissolving] { touchFrames(dissolving); });
        waitForPreparation();
    }
    if (cameraID) {
        m_acceptCameraFrames = true;
        m_camera.start(*cameraID);
    } else {
        m_acceptCameraFrames = false;
        m_camera.stop();
        std::weak_ptr<bool> alive = m_alive;
        m_videoQueue.async([this, alive] {
            if (auto guard = alive.lock(); guard && *guard)
                m_latestCamera = QImage();
        });
    }
    startTicking();
}

void OutputPipeline::stop()
{
    m_requestedPreparation.reset(); // the renderer's reset drops what was prepared
    m_acceptCameraFrames = false;
    m_camera.stop();
    stopTicking();
}

void OutputPipeline::touchFrames(bool dissolving)
{
    const QSize size(outputWidth, outputHeight);
    if (m_sink.isConnected()) {
        // The frames of the first ticks (the sink's own, else pooled ones),
        // given back when these go.
        for (int i = 0; i < 2; ++i) {
            QImage frame = m_sink.acquireFrame(size);
            if (frame.isNull())
                frame = m_pool.acquire();
            if (!frame.isNull())
                frame.fill(Qt::black);
        }
    } else if (m_work.size() != size) {
        m_work = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_work.fill(Qt::black);
    }
    if (dissolving && m_scratch.size() != size) {
        m_scratch = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_scratch.fill(Qt::black);
    }
}

void OutputPipeline::startTicking()
{
    if (!m_timer) {
        std::weak_ptr<bool> alive = m_alive;
        m_timer = std::make_unique<DispatchTimer>(m_videoQueue, 1.0 / 30.0, 0.002, [this, alive] {
            if (auto guard = alive.lock(); guard && *guard)
                renderFrame();
        });
        m_timer->start();
        m_videoQueue.async([this, alive] {
            if (auto guard = alive.lock(); guard && *guard)
                renderFrame();
        });
    }
    m_isRunning = true;
}

void OutputPipeline::stopTicking()
{
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    m_isRunning = false;
    std::weak_ptr<bool> alive = m_alive;
    m_videoQueue.async([this, alive] {
        if (auto guard = alive.lock(); !guard || !*guard)
            return;
        m_latestCamera = QImage();
        m_renderer.reset();
    });
}

void OutputPipeline::setCameraFrame(const QImage &frame, double arrivedAt)
{
    m_latestCamera = frame;
    m_latestCameraTime = arrivedAt;
    m_latestCameraOpaque.reset();
    ++m_cameraSerial;
}

QImage OutputPipeline::aspectFill(const QImage &image, QSize size, bool mirror, BandWorkers *workers)
{
    if (image.width() <= 0 || image.height() <= 0 || size.isEmpty())
        return image;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage();
    aspectFillInto(image, out, mirror, workers);
    return out;
}

void OutputPipeline::aspectFillInto(const QImage &image, QImage &target, bool mirror, BandWorkers *workers)
{
    std::optional<ImageScaler> scaler;
    fillInto(scaler, image, target, mirror, workers);
}

bool OutputPipeline::fillInto(std::optional<ImageScaler> &scaler, const QImage &image, QImage &target, bool mirror,
                              BandWorkers *workers)
{
    const int w = image.width(), h = image.height();
    const QSize size = target.size();
    if (w <= 0 || h <= 0 || size.isEmpty())
        return false;
    const QRect crop = coveringCrop(w, h, size);
    const bool direct = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
    const QImage source = direct ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (ImageScaler::suits(crop.size(), size)) {
        if (!scaler || scaler->crop() != crop || scaler->size() != size || scaler->mirror() != mirror)
            scaler.emplace(crop, size, mirror);
        return scaler->scale(source, target, workers);
    }
    // A large reduction wants an area average rather than two taps.
    const QImage scaled = source.copy(crop).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (mirror) {
        painter.translate(size.width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(QPoint(0, 0), scaled);
    bool opaque = true;
    for (int y = crop.top(); y <= crop.bottom() && opaque; ++y)
        opaque = pixelrows::opaque(reinterpret_cast<const std::uint32_t *>(source.constScanLine(y)) + crop.left(),
                                   std::size_t(crop.width()));
    return opaque;
}

const QImage *OutputPipeline::filledCamera(TickCamera &camera)
{
    if (!camera.fresh)
        return nullptr;
    const bool current
        = !m_cameraFilled.isNull() && m_filledSerial == m_cameraSerial && m_filledMirror == camera.mirror;
    if (current)
        return &m_cameraFilled;
    // Drawn over in place unless someone still holds the last one.
    if (m_cameraFilled.isNull() || !m_cameraFilled.isDetached())
        m_cameraFilled = QImage(outputWidth, outputHeight, QImage::Format_ARGB32_Premultiplied);
    if (m_cameraFilled.isNull())
        return nullptr;
    fillInto(m_cameraScaler, m_latestCamera, m_cameraFilled, camera.mirror, &m_bands);
    m_filledSerial = m_cameraSerial;
    m_filledMirror = camera.mirror;
    return &m_cameraFilled;
}

QImage OutputPipeline::previewOf(const QImage &frame)
{
    const bool quarter = frame.width() == 4 * previewSize.width() && frame.height() == 4 * previewSize.height()
        && (frame.format() == QImage::Format_ARGB32_Premultiplied || frame.format() == QImage::Format_RGB32);
    if (!quarter)
        return scaledTo(frame, previewSize);
    // A quarter of the frame each way, sampled bilinearly at the pixel
    // centres: the mean of the middle 2 × 2 of each 4 × 4 block. Half the
    // rows are read.
    QImage preview = pooledOrNew(m_previews);
    if (preview.isNull())
        return preview;
    for (int y = 0; y < previewSize.height(); ++y) {
        pixelrows::quarterRow(reinterpret_cast<const std::uint32_t *>(frame.constScanLine(4 * y + 1)),
                              reinterpret_cast<const std::uint32_t *>(frame.constScanLine(4 * y + 2)),
                              previewSize.width(), reinterpret_cast<std::uint32_t *>(preview.scanLine(y)));
    }
    return preview;
}

QImage OutputPipeline::snapshotOf(bool mirror)
{
    if (m_latestCamera.width() <= 0 || m_latestCamera.height() <= 0)
        return QImage();
    QImage snapshot = pooledOrNew(m_snapshots);
    if (snapshot.isNull())
        return snapshot;
    fillInto(m_snapshotScaler, m_latestCamera, snapshot, mirror, nullptr);
    return snapshot;
}

void OutputPipeline::composeInto(QImage &target, const std::optional<Template> &tpl, double activatedAt,
                                 TickCamera &camera, double now)
{
    const QRect canvas(0, 0, outputWidth, outputHeight);
    // A template with a camera layer, even a hidden one, shows the camera only
    // through that layer, which needs the filled picture.
    const bool cameraLayer = tpl && hasCameraLayer(*tpl);
    const bool fullFrameCamera = camera.fresh && !cameraLayer;
    // An opaque camera over the whole frame hides black and the background:
    // it is scaled straight into the frame (as cheap as copying a kept one),
    // and neither is drawn. Whether it is opaque shows as it is scaled; one
    // that is not is drawn again over them.
    bool cameraCovers = false;
    if (fullFrameCamera && m_latestCameraOpaque != false && target.size() == canvas.size()) {
        m_latestCameraOpaque = fillInto(m_cameraScaler, m_latestCamera, target, camera.mirror, &m_bands);
        cameraCovers = *m_latestCameraOpaque;
    }
    QPainter painter;
    if (cameraCovers) {
        painter.begin(&target);
    } else {
        target.fill(Qt::black);
        painter.begin(&target);
        if (tpl && tpl->background && tpl->background->isVisible()) {
            if (auto background = m_renderer.background(*tpl->background, tpl->id, scale, canvas))
                painter.drawImage(QPoint(0, 0), *background);
        }
        if (fullFrameCamera) {
            if (const QImage *filled = filledCamera(camera))
                painter.drawImage(QPoint(0, 0), *filled);
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (tpl) {
        const QImage *cameraPicture = cameraLayer ? filledCamera(camera) : nullptr;
        m_renderer.render(painter, *tpl, cameraPicture, activatedAt, false, now, scale, QDateTime::currentDateTime());
    }
    painter.end();
    m_renderer.purge(now);
}

void OutputPipeline::renderFrame()
{
    const double now = m_clock.now();
    const State state = this->state();
    ++m_frameCount;

    TickCamera camera;
    camera.fresh = !m_latestCamera.isNull() && now - m_latestCameraTime < kCameraMaxAge;
    camera.mirror = state.mirror;

    // Only a frame that goes to the sink takes a pooled buffer; otherwise (or
    // when every pooled buffer is still out) the tick draws into its own.
    // The sink's own frames go out without a copy.
    const bool connected = m_sink.isConnected();
    QImage frame;
    if (connected) {
        frame = m_sink.acquireFrame(QSize(outputWidth, outputHeight));
        if (frame.isNull())
            frame = m_pool.acquire();
    }
    const bool sendable = !frame.isNull();
    if (!sendable) {
        if (m_work.size() != QSize(outputWidth, outputHeight))
            m_work = QImage(outputWidth, outputHeight, QImage::Format_ARGB32_Premultiplied);
        frame = m_work;
        m_work = QImage(); // keep a single reference while drawing
    }
    composeInto(frame, state.tpl, state.activatedAt, camera, now);

    if (state.transitionDuration > 0 && now - state.transitionStart < state.transitionDuration) {
        const double progress = std::clamp((now - state.transitionStart) / state.transitionDuration, 0.0, 1.0);
        if (m_scratch.size() != frame.size())
            m_scratch = QImage(frame.size(), QImage::Format_ARGB32_Premultiplied);
        composeInto(m_scratch, state.previous, state.previousActivatedAt, camera, now);
        // Both frames are opaque, so drawing the old one at 1 − p over the new
        // one is the dissolve old × (1 − p) + new × p.
        imageblend::over(imageblend::of(frame, frame.size()), m_scratch, QPoint(0, 0),
                         imageblend::opacityByte(1.0 - progress));
    }

    if (sendable)
        m_sink.enqueue(frame);

    if (m_frameCount % 2 == 0 && onPreview) {
        const QImage preview = previewOf(frame);
        if (!preview.isNull())
            onPreview(preview);
    }
    if (state.wantsSnapshots && onCameraSnapshot) {
        if (camera.fresh) {
            const QImage snapshot = snapshotOf(camera.mirror);
            if (!snapshot.isNull())
                onCameraSnapshot(snapshot);
        } else if (m_frameCount % 15 == 0) {
            onCameraSnapshot(std::nullopt);
        }
    }
    if (!sendable)
        m_work = std::move(frame);
}

} // namespace quorvel
