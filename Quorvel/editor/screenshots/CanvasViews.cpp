// The design canvas mid-drag, registered with quorvel-screenshot.

#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/EditorBackdrop.h"
#include "Quorvel/pipeline/FrameStore.h"
#include "tools/screenshot/ScreenshotCamera.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QBoxLayout>

namespace quorvel {

namespace {

// Lower third, badge, clock and ticker over the camera.
Template showTemplate()
{
    QList<Template> samples = Template::samples();
    Template tpl = samples[0];
    tpl.name = QStringLiteral("Evening Show");
    for (const Layer &layer : samples[1].layers)
        tpl.layers << layer;
    return tpl;
}

// A canvas posed by the pointer: one layer hovered, another dragged until it
// snaps, so the outline, handles, drag label, guides and grid all show.
class CanvasPose : public EditorBackdrop {
public:
    CanvasPose(ScreenshotContext &context, int width)
        : m_binding(showTemplate()), m_canvas(new CanvasView(m_binding, *context.clock, this))
    {
        setFixedSize(width, int(width * 0.62));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_canvas);
        m_camera.setImage(ScreenshotCamera::picture());
        m_canvas->setCameraFrames(&m_camera);
        m_canvas->setFrameCount([](const QString &) { return 1; });
        const QDateTime wall = context.wallClock;
        m_canvas->previewRenderer().setDateSource([wall] { return wall; });
        CanvasGridSettings grid;
        grid.showGrid = true;
        m_canvas->setGrid(grid);
        layout->activate();

        const CanvasFit fit = m_canvas->fit();
        const auto at = [&](double x, double y) { return fit.canvas.topLeft() + QPointF(x, y) * fit.scale; };
        const Template tpl = m_binding.value();
        m_canvas->pointerHovered(at(130, 80)); // the badge
        const LayerFrame bar = tpl.layers[0].frame;
        const QPointF grab = at(bar.x + 300, bar.y + 60);
        m_canvas->pointerPressed(grab, {});
        // The bar's centre lands 4 units from the canvas's centre line.
        m_canvas->pointerDragged(grab + QPointF((960 - (bar.x + bar.width / 2) - 4) * fit.scale, -150 * fit.scale), {});
    }
    ~CanvasPose() override { delete m_canvas; }

private:
    MemoryTemplateBinding m_binding;
    FrameStore m_camera;
    CanvasView *m_canvas;
};

const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("canvas"),
                   QStringLiteral("the design canvas over the camera mid-drag: selection, hover, drag label, guides "
                                  "and grid"),
                   1000,
                   {},
                   [](ScreenshotContext &context) -> std::unique_ptr<QWidget> {
                       return std::make_unique<CanvasPose>(context, context.width > 0 ? context.width : 1000);
                   }},
});

} // namespace

} // namespace quorvel
