#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"

namespace quorvel {

InspectorPart *makeImageInspector(const ContentInspectorContext &context, QWidget *parent)
{
    // The image layer's inspector is made here, e.g.
    //   return new ImageInspector(contentLens<ImageContent>(context.layer), parent);
    Q_UNUSED(context);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace quorvel
