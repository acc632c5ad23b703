#pragma once

#include "Quorvel/model/Template.h"

#include <QColor>
#include <QPoint>

namespace quorvel::headless {

// One opaque orange rectangle; its centre lands on `knownPixel` of the
// 2560 × 1440 output, so a reader can tell the template was drawn.
inline Template knownTemplate()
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

constexpr QPoint knownPixel{480, 320}; // (360, 240) on the canvas × 2560 / 1920
inline QColor knownColor()
{
    return QColor(255, 128, 0);
}

} // namespace quorvel::headless
