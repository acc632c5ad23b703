#pragma once

#include "Quorvel/model/Layer.h"

#include <QList>

namespace quorvel {

// The layers the editor's toolbar adds, each a whole new value with a new id
// on the 1920 × 1080 design canvas: shown, unturned, opaque, without fades
// and with the shadow switched off.
namespace NewLayers {

inline constexpr double canvasWidth = 1920;
inline constexpr double canvasHeight = 1080;

// "Your text here", centred.
Layer text();
// Blue to violet, 520 × 160 (an ellipse 300 × 300), centred, named by its
// shape.
Layer shape(ShapeType type);
// Two thirds of the canvas, centred, rounded corners.
inline constexpr LayerFrame webcamFrame{320, 180, 1280, 720};
// The webcam layer in a frame: the background's smaller webcam differs from
// the toolbar's only in the frame.
Layer webcam(const LayerFrame &frame = webcamFrame);
// A full-width strip along the bottom edge.
Layer ticker();

// The Time & Date menu's items, in order.
enum class ClockKind { time, timeWithSeconds, date, dateAndTime };
inline constexpr ClockKind clockKinds[]
    = {ClockKind::time, ClockKind::timeWithSeconds, ClockKind::date, ClockKind::dateAndTime};
// "Time", "Time with Seconds", "Date", "Date & Time".
QString clockMenuTitle(ClockKind kind);
// Near the top right corner, white on a dark box.
Layer clock(ClockKind kind);

// A frame of the size centred on the canvas.
LayerFrame centred(double width, double height);

} // namespace NewLayers

} // namespace quorvel
