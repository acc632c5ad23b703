/*
 * Makes the webcam inspector from the context's layer lens, narrowed to webcam content; the
 * context's model is not used here.
 */
#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/CameraInspector.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"

namespace quorvel {

InspectorPart *makeCameraInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new CameraInspector(contentLens<CameraContent>(context.layer), parent);
}

} // namespace quorvel
