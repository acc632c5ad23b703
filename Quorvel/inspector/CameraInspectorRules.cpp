/*
 * Finds the row of a stored value by searching the offered lists, so their order alone decides the
 * numbering.
 */
#include "Quorvel/inspector/CameraInspectorRules.h"

namespace quorvel {

int CameraInspectorRules::shapeRow(ShapeType shape)
{
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i] == shape)
            return int(i);
    return -1;
}

// ImageFit::fit gives row 1, for example; an unlisted value gives -1.
int CameraInspectorRules::fitRow(ImageFit fit)
{
    for (std::size_t i = 0; i < fits.size(); ++i)
        if (fits[i] == fit)
            return int(i);
    return -1;
}

} // namespace quorvel
