#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"

namespace quorvel {

InspectorPart *makeCameraInspector(const ContentInspectorContext &context, QWidget *parent)
{
    // The camera layer's inspector is made here, e.g.
    //   return new CameraInspector(contentLens<CameraContent>(context.layer), parent);
    Q_UNUSED(context);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace quorvel
