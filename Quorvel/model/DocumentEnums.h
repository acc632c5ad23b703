#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace quorvel {

// The document's enumerations. Each raw value is its case name, and the raw
// value is also its identity in lists.

enum class FillKind { clear, solid, linear, radial };
enum class TextAlign { left, center, right };
enum class ShapeType { rectangle, roundedRectangle, capsule, ellipse, triangle };
enum class ImageFit { fit, fill, stretch };
enum class BackgroundKind { none, color, gradient, image };

// The name a shape is shown by: a new shape layer's name, the shape pickers'
// entries.
QString shapeName(ShapeType shape);

template<typename E> struct EnumCases;

template<> struct EnumCases<FillKind> {
    static constexpr std::array names{"clear", "solid", "linear", "radial"};
};
template<> struct EnumCases<TextAlign> {
    static constexpr std::array names{"left", "center", "right"};
};
template<> struct EnumCases<ShapeType> {
    static constexpr std::array names{"rectangle", "roundedRectangle", "capsule", "ellipse", "triangle"};
};
template<> struct EnumCases<ImageFit> {
    static constexpr std::array names{"fit", "fill", "stretch"};
};
template<> struct EnumCases<BackgroundKind> {
    static constexpr std::array names{"none", "color", "gradient", "image"};
};

template<typename E> QString rawValue(E value)
{
    return QString::fromLatin1(EnumCases<E>::names[std::size_t(value)]);
}

template<typename E> std::optional<E> fromRawValue(const QString &raw)
{
    const auto &names = EnumCases<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (raw == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

// Every case in declaration order.
template<typename E> constexpr auto allCases()
{
    std::array<E, EnumCases<E>::names.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = E(i);
    return cases;
}

} // namespace quorvel
