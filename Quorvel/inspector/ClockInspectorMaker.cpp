#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/inspector/ClockInspector.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"

namespace quorvel {

InspectorPart *makeClockInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new ClockInspector(contentLens<ClockContent>(context.layer), {}, {}, parent);
}

} // namespace quorvel
