#pragma once

#include "Quorvel/inspector/FieldLens.h"

#include <variant>

namespace quorvel {

// The position of a content type among the cases of LayerContent.
template<typename T, std::size_t I = 0> constexpr std::size_t contentCase()
{
    static_assert(I < std::variant_size_v<LayerContent>, "not a case of LayerContent");
    if constexpr (std::is_same_v<std::variant_alternative_t<I, LayerContent>, T>)
        return I;
    else
        return contentCase<T, I + 1>();
}

// A layer's content seen as one case, through the layer's lens (by id).
// Reading gives the case's value when the layer's content is that case, else
// the case's default value (the type's own default: "Your Name" for text,
// the blue-to-violet rounded rectangle for a shape, …), leaving the layer as
// it is. Writing makes the content that case with the new value and changes
// no other field of the layer: name, frame, rotation, opacity, visibility,
// fades and shadow stay. Nothing is read or written once the layer is gone.
template<typename T> FieldLens<T> contentLens(const LayerLens &layer)
{
    const auto caseOf = [](const Layer &value) -> T {
        if (const T *content = std::get_if<T>(&value.content))
            return *content;
        return T{};
    };
    return FieldLens<T>(
        [layer, caseOf]() -> std::optional<T> {
            const std::optional<Layer> value = layer.read();
            if (!value)
                return std::nullopt;
            return caseOf(*value);
        },
        [layer, caseOf](const std::function<void(T &)> &change) {
            return layer.edit([&](Layer &value) {
                T content = caseOf(value);
                change(content);
                value.content = std::move(content);
            });
        });
}

} // namespace quorvel
