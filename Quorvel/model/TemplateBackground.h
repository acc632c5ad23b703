#pragma once

#include "Quorvel/model/Fill.h"

namespace quorvel {

// What is drawn under a template's layers. Every field stays whatever the kind.
struct TemplateBackground {
    BackgroundKind kind = BackgroundKind::none;
    Fill fill = Fill::solid(RGBA{0.08, 0.09, 0.14, 1});
    std::optional<QString> assetID;
    ImageFit fit = ImageFit::fill;

    bool operator==(const TemplateBackground &) const = default;
    void hashInto(Hasher &h) const { h.addAll(kind, fill, assetID, fit); }

    bool isVisible() const;
};

} // namespace quorvel
