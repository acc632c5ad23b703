/*
 * Keeps a table with one maker slot per content case, indexed by the case's position in
 * LayerContent. make() looks up the slot and calls it, and setMaker() overwrites it, which affects
 * every later make() but no inspector already made.
 */
#include "Quorvel/inspector/ContentInspectors.h"

#include "Quorvel/inspector/ContentInspectorMakers.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/InspectorPart.h"
#include "Quorvel/model/LayerContent.h"

#include <array>

namespace quorvel {

namespace {

using Makers = std::array<ContentInspectors::Maker, std::variant_size_v<LayerContent>>;

Makers &makers()
{
    // Built on first use. The slots start as empty functions, so a case without an assignment here
    // yields no inspector.
    static Makers table = [] {
        Makers made{};
        made[contentCase<ShapeContent>()] = makeShapeInspector;
        made[contentCase<TextContent>()] = makeTextInspector;
        made[contentCase<ImageContent>()] = makeImageInspector;
        made[contentCase<TickerContent>()] = makeTickerInspector;
        made[contentCase<ClockContent>()] = makeClockInspector;
        made[contentCase<VideoContent>()] = makeVideoInspector;
        made[contentCase<CameraContent>()] = makeCameraInspector;
        return made;
    }();
    return table;
}

} // namespace

InspectorPart *ContentInspectors::make(std::size_t contentCase, const ContentInspectorContext &context, QWidget *parent)
{
    // The size check must come first, since it guards the index. Calling an empty std::function
    // would throw, so an empty slot returns null instead.
    if (contentCase >= makers().size() || !makers()[contentCase])
        return nullptr;
    return makers()[contentCase](context, parent);
}

void ContentInspectors::setMaker(std::size_t contentCase, Maker maker)
{
    // A case beyond the table is ignored.
    if (contentCase < makers().size())
        makers()[contentCase] = std::move(maker);
}

} // namespace quorvel
