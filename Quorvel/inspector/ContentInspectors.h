#pragma once

#include "Quorvel/app/LayerLens.h"

#include <functional>

class QWidget;

namespace quorvel {

class TemplateEdits;
class InspectorPart;

// What the inspector of one content kind is made with: the model (for the
// video inspector's busy text) and the layer's lens, from which it makes
// its content lens (contentLens<VideoContent>(context.layer)) and, where it
// needs one, the frame's (layerField(context.layer).member(&Layer::frame)).
struct ContentInspectorContext {
    TemplateEdits &model;
    LayerLens layer;
};

// The slot of the layer inspector for the sections of each content kind,
// keyed by the case's position in LayerContent (contentCase<T>()). Each
// kind's inspector is made by its own maker (ContentInspectorMakers.h, one
// file per kind); a maker that returns null leaves the kind without. Each kind's inspector adds its own sections (with
// headers and footers) and is refreshed with the layer inspector; a new one
// is made when the layer's content changes kind.
class ContentInspectors {
public:
    using Maker = std::function<InspectorPart *(const ContentInspectorContext &context, QWidget *parent)>;

    // The kind's inspector, or null when it has none.
    static InspectorPart *make(std::size_t contentCase, const ContentInspectorContext &context, QWidget *parent);
    // Puts another maker in a kind's place (tests); an empty one leaves the
    // kind without.
    static void setMaker(std::size_t contentCase, Maker maker);
};

} // namespace quorvel
