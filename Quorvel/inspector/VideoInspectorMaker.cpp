#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"

namespace quorvel {

InspectorPart *makeVideoInspector(const ContentInspectorContext &context, QWidget *parent)
{
    // The video layer's inspector is made here, e.g.
    //   return new VideoInspector(contentLens<VideoContent>(context.layer), parent);
    Q_UNUSED(context);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace quorvel
