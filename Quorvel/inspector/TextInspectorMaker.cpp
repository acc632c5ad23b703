#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"

namespace quorvel {

InspectorPart *makeTextInspector(const ContentInspectorContext &context, QWidget *parent)
{
    // The text layer's inspector is made here, e.g.
    //   return new TextInspector(contentLens<TextContent>(context.layer), parent);
    Q_UNUSED(context);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace quorvel
