/*
 * Builds an image inspector for the context's layer, with one lens on its image content, one on
 * its frame, pictures from the production media services and animations from the standard lookup.
 */
#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/editor/MediaServices.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/ImageInspector.h"

namespace quorvel {

InspectorPart *makeImageInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new ImageInspector(contentLens<ImageContent>(context.layer), layerField(context.layer).member(&Layer::frame),
                              PictureAccess::of(MediaServices::production()), ImageInspector::standardAnimations(),
                              parent);
}

} // namespace quorvel
