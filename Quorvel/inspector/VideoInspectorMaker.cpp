/*
 * Builds the inspector of a video layer with the production media services and the standard
 * lookup, which finds sizes through the template store.
 */
#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/VideoInspector.h"

namespace quorvel {

InspectorPart *makeVideoInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new VideoInspector(context.model, context.layer, MediaServices::production(),
                              VideoLayerWork::standardSizes(), parent);
}

} // namespace quorvel
