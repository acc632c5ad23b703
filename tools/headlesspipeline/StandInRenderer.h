#pragma once

#include "Quorvel/model/Template.h"
#include "Quorvel/pipeline/LayerPainter.h"
#include "Quorvel/pipeline/TemplateRenderer.h"

#include <QColor>
#include <QPoint>

namespace quorvel {

// Draws a template's visible layers straight with the layer painter: no
// caches, fades or media. Enough for a template of plain shapes.
class StandInRenderer final : public TemplateRenderer {
public:
    // One opaque orange rectangle; its centre lands on `knownPixel` of the
    // 2560 × 1440 output.
    static Template knownTemplate()
    {
        Template tpl(QStringLiteral("Headless"));
        ShapeContent shape;
        shape.shape = ShapeType::rectangle;
        shape.cornerRadius = 0;
        shape.fill = Fill::solid(RGBA{1, 0.5, 0, 1});
        tpl.layers.append(Layer(QStringLiteral("Known"), shape, LayerFrame{120, 120, 480, 240}));
        tpl.transitionDuration = 0;
        return tpl;
    }
    static constexpr QPoint knownPixel{480, 320}; // (360, 240) on the canvas × 2560 / 1920
    static QColor knownColor() { return QColor(255, 128, 0); }

    std::optional<QImage> background(const TemplateBackground &, const QUuid &, double, const QRect &) override
    {
        return std::nullopt;
    }
    void render(QPainter &painter, const Template &tpl, const QImage *, std::optional<double>, bool, double,
                double scale, const QDateTime &) override
    {
        for (const Layer &layer : tpl.layers) {
            if (layer.isHidden)
                continue;
            painter.save();
            painter.scale(scale, scale);
            painter.setOpacity(layer.opacity);
            LayerPainter::draw(painter, layer, std::nullopt, std::nullopt, scale);
            painter.restore();
        }
    }
    void purge(double) override {}
    void reset() override {}
};

} // namespace quorvel
