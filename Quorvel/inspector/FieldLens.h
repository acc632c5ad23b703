#pragma once

#include "Quorvel/app/LayerLens.h"
#include "Quorvel/app/TemplateLens.h"

#include <functional>
#include <optional>
#include <type_traits>

namespace quorvel {

// A part of the edited template reached through the application's template
// and layer lenses: a layer's content, a background, a fill, a shadow's
// colour. Reading projects what the lens reads; editing changes the part
// inside one edit of the lens, so a write is found by id, recorded as one
// undo step, and does nothing when the template or layer is gone. Copyable
// and holding no widget, like the lenses it is made from: the inspector's
// editors take one and may hand it to late work.
template<typename T> class FieldLens {
public:
    using Reader = std::function<std::optional<T>()>;
    using Editor = std::function<bool(const std::function<void(T &)> &)>;

    // Made from a lens (templateField, layerField) and projections of it.
    FieldLens(Reader read, Editor edit) : m_read(std::move(read)), m_edit(std::move(edit)) { }

    // The part now; none when the template or layer is gone.
    std::optional<T> read() const { return m_read(); }
    // Changes the part as it is now, as one edit; false when it is gone.
    bool edit(const std::function<void(T &)> &change) const { return m_edit(change); }
    bool write(const T &value) const
    {
        return edit([&value](T &current) { current = value; });
    }

    // A part of this part: get reads it, set puts a changed one back.
    template<typename U>
    FieldLens<U> project(std::function<U(const T &)> get, std::function<void(T &, const U &)> set) const
    {
        const FieldLens outer = *this;
        return FieldLens<U>(
            [outer, get]() -> std::optional<U> {
                const std::optional<T> value = outer.read();
                if (!value)
                    return std::nullopt;
                return get(*value);
            },
            [outer, get, set](const std::function<void(U &)> &change) {
                return outer.edit([&](T &value) {
                    U part = get(value);
                    change(part);
                    set(value, part);
                });
            });
    }

    // One field of this part.
    template<typename U, typename C = T>
    requires std::is_same_v<C, T> FieldLens<U> member(U C::*field)
    const
    {
        return project<U>([field](const T &value) { return value.*field; },
                          [field](T &value, const U &part) { value.*field = part; });
    }

private:
    Reader m_read;
    Editor m_edit;
};

// The whole template of a template lens, and the whole layer of a layer lens.
inline FieldLens<Template> templateField(const TemplateLens &lens)
{
    return FieldLens<Template>([lens] { return lens.read(); },
                               [lens](const std::function<void(Template &)> &change) { return lens.edit(change); });
}

inline FieldLens<Layer> layerField(const LayerLens &lens)
{
    return FieldLens<Layer>([lens] { return lens.read(); },
                            [lens](const std::function<void(Layer &)> &change) { return lens.edit(change); });
}

} // namespace quorvel
