/*
 * Narrows the context's layer to a lens on its ShapeContent and returns a new inspector for it
 * under the given parent.
 */
#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/ShapeInspector.h"

namespace quorvel {

InspectorPart *makeShapeInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new ShapeInspector(contentLens<ShapeContent>(context.layer), parent);
}

} // namespace quorvel
