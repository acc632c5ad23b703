/*
 * Provides the builders from which a recipe is nested: colours and fills go into styles, styles
 * into contents, contents into layer(), and layers into makeTemplate(). The builders only fill in
 * values and check none of them. Defaults cover the rare options, so a table states just what
 * differs.
 */
#pragma once

#include "Quorvel/model/Template.h"

namespace quorvel::recipe {

// Small builders shared by the library recipes, so each recipe reads as its
// table of layers. Every call makes new ids.

// A colour given as 8-bit components, alpha 1.
inline RGBA rgb255(int r, int g, int b)
{
    // Maps 0 to 0 and 255 to 1, so 51 becomes 0.2. Values outside 0 to 255 are not clamped.
    return RGBA{double(r) / 255.0, double(g) / 255.0, double(b) / 255.0, 1};
}

inline ShadowStyle shadowOn(const RGBA &color, double radius, double offsetX, double offsetY)
{
    // Enables the shadow explicitly, as a default ShadowStyle is off.
    return ShadowStyle{true, color, radius, offsetX, offsetY};
}

inline Stroke strokeOn(const RGBA &color, double width)
{
    // Enabled here for the same reason; a default Stroke is not drawn.
    return Stroke{true, color, width};
}

inline BoxStyle boxNone()
{
    return BoxStyle{Fill::none(), 0, Stroke{}};
}

inline BoxStyle box(const Fill &fill, double cornerRadius)
{
    return BoxStyle{fill, cornerRadius, Stroke{}};
}

enum class Weight { regular, bold };

inline TextStyle textStyle(const QString &family, double size, Weight weight, TextAlign alignment, const Fill &fill,
                           const Stroke &stroke = Stroke{}, bool italic = false)
{
    // Starts from the defaults, so a style field not set below keeps its default value.
    TextStyle style;
    style.fontFamily = family;
    style.fontSize = size;
    style.bold = weight == Weight::bold;
    style.italic = italic;
    style.alignment = alignment;
    style.fill = fill;
    style.stroke = stroke;
    return style;
}

inline TextContent text(const QString &value, const TextStyle &style, const BoxStyle &background, double padding)
{
    return TextContent{value, style, background, padding};
}

inline ClockContent clock(const QString &format, const TextStyle &style, const BoxStyle &background, double padding)
{
    ClockContent content;
    content.format = format;
    // Leaves the clock without a time zone of its own.
    content.timeZoneID.reset();
    content.style = style;
    content.background = background;
    content.padding = padding;
    return content;
}

inline ShapeContent shape(ShapeType type, double cornerRadius, const Fill &fill)
{
    return ShapeContent{type, cornerRadius, fill, Stroke{}};
}

inline ImageContent image(const QString &assetID, ImageFit fit)
{
    return ImageContent{assetID, fit, 0};
}

// A fill of kind radial with two stops of its own.
inline Fill radial(const RGBA &color, const RGBA &inner, double innerLocation, const RGBA &outer, double outerLocation)
{
    Fill fill;
    fill.kind = FillKind::radial;
    // Stored beside the stops and not one of them; the gradient's colours are inner and outer.
    fill.color = color;
    fill.stops = {GradientStop{QUuid::createUuid(), inner, innerLocation},
                  GradientStop{QUuid::createUuid(), outer, outerLocation}};
    fill.angle = 0;
    return fill;
}

// Without a shadow argument the layer gets the default, disabled one. Callers change rotation,
// opacity or visibility on the returned layer.
inline Layer layer(const QString &name, const LayerFrame &frame, double fadeIn, double fadeDelay,
                   const LayerContent &content, const ShadowStyle &shadow = ShadowStyle{})
{
    Layer result(name, content, frame);
    result.id = QUuid::createUuid();
    result.rotation = 0;
    result.opacity = 1;
    result.isHidden = false;
    result.fadeIn = fadeIn;
    result.fadeDelay = fadeDelay;
    result.shadow = shadow;
    return result;
}

inline Template makeTemplate(const QString &name, double transitionDuration, const QList<Layer> &layers)
{
    // Shortcut, library id, background and folder stay unset; LibraryEntry::merge fills in the
    // library id.
    Template result(name);
    result.id = QUuid::createUuid();
    result.layers = layers;
    result.transitionDuration = transitionDuration;
    return result;
}

} // namespace quorvel::recipe
