/*
 * Each render turns the wanted width into a scale and a pixel size, fits the camera picture to
 * that size and paints into a new image. When an opaque camera lies under all layers, its fitted
 * picture is the starting image and the background is not drawn. The fitted camera and its opacity
 * are kept between calls, so the pointer filledCamera() returns holds only until its next call.
 */
#include "Quorvel/editor/EditorPreviewRenderer.h"

#include "Quorvel/editor/CanvasGeometry.h"
#include "Quorvel/pipeline/BandWorkers.h"
#include "Quorvel/pipeline/OutputPipeline.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

bool hasCameraLayer(const Template &tpl)
{
    return std::any_of(tpl.layers.begin(), tpl.layers.end(),
                       [](const Layer &layer) { return std::holds_alternative<CameraContent>(layer.content); });
}

// One pixel with alpha 254 is enough for false. Other formats with an alpha channel are not
// scanned and count as not opaque, which only means that the background is drawn as well.
bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return false;
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

EditorPreviewRenderer::EditorPreviewRenderer(const Clock &clock, AssetLibrary *assets,
                                             OverlayRenderer::AssetResolver resolve)
    : m_clock(clock), m_renderer(assets, std::move(resolve)), m_date([] { return QDateTime::currentDateTime(); })
{ }

// Defined here because BandWorkers is only declared in the header, and unique_ptr needs the full
// type to delete it.
EditorPreviewRenderer::~EditorPreviewRenderer() = default;

const QImage *EditorPreviewRenderer::filledCamera(const QImage &camera, const QSize &size)
{
    if (camera.width() <= 0 || camera.height() <= 0)
        return nullptr;
    // The key changes when the image's pixels are changed, so an equal key and size mean the kept
    // picture still fits.
    if (m_filledKey == camera.cacheKey() && m_filled.size() == size)
        return &m_filled;
    if (!m_bands)
        m_bands = std::make_unique<BandWorkers>();
    m_filled = OutputPipeline::aspectFill(camera, size, false, m_bands.get());
    // After a failed scaling no key is kept, so the next call tries again.
    m_filledKey = m_filled.isNull() ? 0 : camera.cacheKey();
    // Scaling keeps an opaque picture opaque; the source is the smaller.
    m_filledOpaque = isOpaque(camera);
    return m_filled.isNull() ? nullptr : &m_filled;
}

// With a design width of 1920, a width of 960 gives 0.5, 100 is raised to 0.1 and 4000 is cut to
// 1.
double EditorPreviewRenderer::scaleFor(double width)
{
    const double s = width / CanvasGeometry::designWidth;
    // Not a number takes the floor too.
    if (!(s >= 0.1))
        return 0.1;
    return std::min(s, 1.0);
}

QRect EditorPreviewRenderer::targetRect(double width)
{
    const double s = scaleFor(width);
    // A width of 1000 makes the height 562.5, which becomes 563, so no part row is lost.
    return QRectF(0, 0, CanvasGeometry::designWidth * s, CanvasGeometry::designHeight * s).toAlignedRect();
}

std::optional<QImage> EditorPreviewRenderer::render(const Template &tpl, const QImage *camera, double activatedAt,
                                                    double width)
{
    const double scale = scaleFor(width);
    const QRect target = targetRect(width);

    const QImage *cameraPicture = camera ? filledCamera(*camera, target.size()) : nullptr;

    // Time and date are read once, so all layers are drawn for the same moment.
    const double now = m_clock.now();
    const QDateTime date = m_date();

    const bool underlay = cameraPicture && !hasCameraLayer(tpl);
    // Cleared first, so a render that fails does not leave the previous picture's answer.
    m_lastOpaque = false;
    QImage picture;
    if (underlay && m_filledOpaque) {
        // An opaque camera under everything hides the background: start from
        // a copy of it.
        picture = cameraPicture->copy();
    } else {
        picture = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
        if (!picture.isNull())
            picture.fill(Qt::transparent);
    }
    // Reached when the image could not be allocated; a painter cannot draw on a null image.
    if (picture.isNull())
        return std::nullopt;
    {
        // The inner block ends the painter before the picture is handed out.
        QPainter painter(&picture);
        if (!(underlay && m_filledOpaque)) {
            if (tpl.background && tpl.background->isVisible()) {
                if (const auto background = m_renderer.background(*tpl.background, tpl.id, scale, target))
                    painter.drawImage(QPoint(0, 0), *background);
            }
            if (underlay)
                painter.drawImage(QPoint(0, 0), *cameraPicture);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_renderer.render(painter, tpl, cameraPicture, activatedAt, true, now, scale, date);
    }
    m_renderer.purge(now);
    m_lastOpaque = underlay && m_filledOpaque;
    return picture;
}

} // namespace quorvel
