/*
 * Gives each shape the English name it is shown by.
 */
#include "Quorvel/model/DocumentEnums.h"

namespace quorvel {

QString shapeName(ShapeType shape)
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
    // Leaves the switch so that the final return also covers a value outside the enumeration.
    case ShapeType::triangle:
        break;
    }
    return QStringLiteral("Triangle");
}

} // namespace quorvel
