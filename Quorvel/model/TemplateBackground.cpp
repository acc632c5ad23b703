/*
 * Decides whether a background would show anything.
 */
#include "Quorvel/model/TemplateBackground.h"

namespace quorvel {

bool TemplateBackground::isVisible() const
{
    switch (kind) {
    case BackgroundKind::none:
        return false;
    case BackgroundKind::color:
    case BackgroundKind::gradient:
        return fill.isVisible();
    case BackgroundKind::image:
        // Only the id is checked, not whether its picture can be loaded.
        return assetID.has_value();
    }
    return false;
}

} // namespace quorvel
