#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"

namespace quorvel {

InspectorPart *makeShapeInspector(const ContentInspectorContext &context, QWidget *parent)
{
    // The shape layer's inspector is made here, e.g.
    //   return new ShapeInspector(contentLens<ShapeContent>(context.layer), parent);
    Q_UNUSED(context);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace quorvel
