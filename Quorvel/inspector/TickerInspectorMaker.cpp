/*
 * Builds the inspector of a ticker layer: a lens narrows the layer to its TickerContent, and the
 * model's font cache supplies the families to choose from.
 */
#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/TickerInspector.h"

namespace quorvel {

InspectorPart *makeTickerInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new TickerInspector(contentLens<TickerContent>(context.layer), context.model.fonts().familyCache(), parent);
}

} // namespace quorvel
