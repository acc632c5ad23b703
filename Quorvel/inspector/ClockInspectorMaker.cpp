/*
 * Makes the clock inspector from the context's layer lens and the model's font families. The two
 * empty arguments select the system's clock and the user's locale.
 */
#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/inspector/ClockInspector.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"

namespace quorvel {

InspectorPart *makeClockInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new ClockInspector(contentLens<ClockContent>(context.layer), context.model.fonts().familyCache(), {}, {},
                              parent);
}

} // namespace quorvel
