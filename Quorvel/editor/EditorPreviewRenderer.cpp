#include "Quorvel/editor/EditorPreviewRenderer.h"

#include "Quorvel/editor/CanvasGeometry.h"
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

} // namespace

EditorPreviewRenderer::EditorPreviewRenderer(const Clock &clock, AssetLibrary *assets,
                                             OverlayRenderer::AssetResolver resolve)
    : m_clock(clock), m_renderer(assets, std::move(resolve)), m_date([] { return QDateTime::currentDateTime(); })
{ }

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
    return QRectF(0, 0, CanvasGeometry::designWidth * s, CanvasGeometry::designHeight * s).toAlignedRect();
}

std::optional<QImage> EditorPreviewRenderer::render(const Template &tpl, const QImage *camera, double activatedAt,
                                                    double width)
{
    const double scale = scaleFor(width);
    const QRect target = targetRect(width);

    QImage filled;
    if (camera && camera->width() > 0 && camera->height() > 0)
        filled = OutputPipeline::aspectFill(*camera, target.size(), false);
    const QImage *cameraPicture = filled.isNull() ? nullptr : &filled;

    const double now = m_clock.now();
    const QDateTime date = m_date();

    QImage picture(target.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return std::nullopt;
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        if (tpl.background && tpl.background->isVisible()) {
            if (const auto background = m_renderer.background(*tpl.background, tpl.id, scale, target))
                painter.drawImage(QPoint(0, 0), *background);
        }
        if (cameraPicture && !hasCameraLayer(tpl))
            painter.drawImage(QPoint(0, 0), *cameraPicture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_renderer.render(painter, tpl, cameraPicture, activatedAt, true, now, scale, date);
    }
    m_renderer.purge(now);
    return picture;
}

} // namespace quorvel
