/*
 * Supplies the layer sections with wording, opacity conversion and alignment geometry as functions
 * of their arguments alone. The kind words are looked up by the index of the content variant. The
 * three switches over Align have no default branch, so a new enumerator needs its own case in each
 * of them.
 */
#include "Quorvel/inspector/LayerInspectorRules.h"

#include <array>
#include <cmath>

namespace quorvel {

// Takes the index of the alternative the variant holds: 3 gives "Ticker". From 7 up, which
// includes the index of a variant without a value, the result is an empty string.
QString LayerInspectorRules::kindWord(std::size_t contentCase)
{
    static const std::array<QString, 7> words{
        QStringLiteral("Shape"), QStringLiteral("Text"),  QStringLiteral("Image"), QStringLiteral("Ticker"),
        QStringLiteral("Clock"), QStringLiteral("Video"), QStringLiteral("Webcam")};
    // Checks the number of words only; their order has to be kept the same as that of the
    // variant's alternatives by hand.
    static_assert(words.size() == std::variant_size_v<LayerContent>);
    return contentCase < words.size() ? words[contentCase] : QString();
}

QString LayerInspectorRules::layerHeader(const LayerContent &content)
{
    return QStringLiteral("Layer \u00B7 ") + kindWord(content.index());
}

bool LayerInspectorRules::showsRotation(const LayerContent &content)
{
    return !std::holds_alternative<TickerContent>(content);
}

double LayerInspectorRules::opacityPercent(double opacity)
{
    return std::round(opacity * 100);
}

// A round trip through the whole percentage drops finer steps: 0.374 is shown as 37 and comes back
// as 0.37.
double LayerInspectorRules::opacityFromPercent(double percent)
{
    return percent / 100;
}

// Apart from stretch, each case sets one coordinate and leaves the other axis alone, so left
// followed by top puts a layer into the corner. For a frame of 400 by 200, centreX gives x = (1920
// - 400) * 0.5 = 760 and right gives x = 1520, while centreY gives y = 440 and bottom gives y =
// 880.
LayerFrame LayerInspectorRules::aligned(const LayerFrame &frame, Align align)
{
    LayerFrame result = frame;
    switch (align) {
    case Align::left:
        result.x = 0;
        break;
    case Align::centreX:
        result.x = (canvasWidth - frame.width) * 0.5;
        break;
    case Align::right:
        result.x = canvasWidth - frame.width;
        break;
    case Align::stretch:
        // Replaces the frame as a whole, so the earlier position and size are not carried over.
        result = LayerFrame{0, 0, canvasWidth, canvasHeight};
        break;
    case Align::top:
        result.y = 0;
        break;
    case Align::centreY:
        result.y = (canvasHeight - frame.height) * 0.5;
        break;
    case Align::bottom:
        result.y = canvasHeight - frame.height;
        break;
    }
    return result;
}

QString LayerInspectorRules::alignSymbol(Align align)
{
    switch (align) {
    case Align::left:
        return QStringLiteral("align.horizontal.left");
    case Align::centreX:
        return QStringLiteral("align.horizontal.center");
    case Align::right:
        return QStringLiteral("align.horizontal.right");
    case Align::stretch:
        return QStringLiteral("arrow.up.left.and.arrow.down.right");
    case Align::top:
        return QStringLiteral("align.vertical.top");
    case Align::centreY:
        return QStringLiteral("align.vertical.center");
    case Align::bottom:
        return QStringLiteral("align.vertical.bottom");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

QString LayerInspectorRules::alignHelp(Align align)
{
    switch (align) {
    case Align::left:
        return QStringLiteral("Align to the left edge");
    case Align::centreX:
        return QStringLiteral("Centre horizontally");
    case Align::right:
        return QStringLiteral("Align to the right edge");
    case Align::stretch:
        return QStringLiteral("Stretch to fill the whole frame");
    case Align::top:
        return QStringLiteral("Align to the top edge");
    case Align::centreY:
        return QStringLiteral("Centre vertically");
    case Align::bottom:
        return QStringLiteral("Align to the bottom edge");
    }
    return {};
}

} // namespace quorvel
