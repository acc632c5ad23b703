#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"

namespace quorvel {

InspectorPart *makeTickerInspector(const ContentInspectorContext &context, QWidget *parent)
{
    // The ticker layer's inspector is made here, e.g.
    //   return new TickerInspector(contentLens<TickerContent>(context.layer), parent);
    Q_UNUSED(context);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace quorvel
