/*
 * Builds the inspector of a text layer: a lens narrows the layer to its TextContent, and the
 * family list comes from the model's own font cache.
 */
#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/TextInspector.h"

namespace quorvel {

InspectorPart *makeTextInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new TextInspector(contentLens<TextContent>(context.layer), context.model.fonts().familyCache(), parent);
}

} // namespace quorvel
