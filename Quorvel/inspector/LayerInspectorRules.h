#pragma once

#include "Quorvel/model/Layer.h"

#include <array>

namespace quorvel {

// The rules of the selected layer's own sections, apart from any widget.
class LayerInspectorRules {
public:
    // The design canvas the alignment buttons line layers up in.
    static constexpr double canvasWidth = 1920;
    static constexpr double canvasHeight = 1080;

    // "Shape", "Text", "Image", "Ticker", "Clock", "Video", "Webcam".
    static QString kindWord(std::size_t contentCase);
    // "Layer · Shape".
    static QString layerHeader(const LayerContent &content);
    // Every kind turns, except a ticker (its stored rotation stays as it is).
    static bool showsRotation(const LayerContent &content);

    // The opacity as a whole percentage, halves away from zero (0.125 → 13).
    static double opacityPercent(double opacity);
    // The percentage back, neither rounded nor clamped (37 → 0.37).
    static double opacityFromPercent(double percent);

    enum class Align { left, centreX, right, stretch, top, centreY, bottom };
    // The frame lined up; only the named fields change and nothing is
    // clamped, so a layer wider than the canvas gets a negative x.
    static LayerFrame aligned(const LayerFrame &frame, Align align);
    static QString alignSymbol(Align align);
    static QString alignHelp(Align align);
    // The two rows of buttons; the second has a gap in the fourth place.
    static constexpr std::array<Align, 4> firstAlignRow{Align::left, Align::centreX, Align::right, Align::stretch};
    static constexpr std::array<Align, 3> secondAlignRow{Align::top, Align::centreY, Align::bottom};
};

} // namespace quorvel
