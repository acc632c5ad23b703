/*
 * Supplies the opaque two-colour gradient that a new shape starts with.
 */
#include "Quorvel/model/ShapeContent.h"

namespace quorvel {

Fill ShapeContent::defaultFill()
{
    return Fill::linear({RGBA{0.16, 0.42, 1, 1}, RGBA{0.55, 0.25, 0.95, 1}}, 0);
}

} // namespace quorvel
