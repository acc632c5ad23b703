#include "Quorvel/inspector/CameraInspectorRules.h"

namespace quorvel {

QString CameraInspectorRules::shapeTitle(ShapeType shape)
{
    switch (shape) {
    case ShapeType::rectangle:
        return QStringLiteral("Rectangle");
    case ShapeType::roundedRectangle:
        return QStringLiteral("Rounded Rectangle");
    case ShapeType::capsule:
        return QStringLiteral("Capsule");
    case ShapeType::ellipse:
        return QStringLiteral("Ellipse");
    case ShapeType::triangle:
        return QStringLiteral("Triangle");
    }
    return QString();
}

int CameraInspectorRules::shapeRow(ShapeType shape)
{
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i] == shape)
            return int(i);
    return -1;
}

int CameraInspectorRules::fitRow(ImageFit fit)
{
    for (std::size_t i = 0; i < fits.size(); ++i)
        if (fits[i] == fit)
            return int(i);
    return -1;
}

} // namespace quorvel
