#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ContentInspectors.h"

namespace quorvel {

InspectorPart *makeClockInspector(const ContentInspectorContext &context, QWidget *parent)
{
    // The clock layer's inspector is made here, e.g.
    //   return new ClockInspector(contentLens<ClockContent>(context.layer), parent);
    Q_UNUSED(context);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace quorvel
