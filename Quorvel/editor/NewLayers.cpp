/*
 * Builds the toolbar's new layers as plain values: each function fills a content struct, picks a
 * frame in canvas units and returns both in a named Layer. Nothing is added to a template here.
 * The text and clock layers share one text style, and a clock's menu title and layer come from the
 * same preset.
 */
#include "Quorvel/editor/NewLayers.h"

namespace quorvel::NewLayers {

namespace {

// One clock kind's texts and horizontal place. In each preset x and width add up to 1880, as in
// 1240 + 640, which keeps the right margin at 40; change them together.
struct ClockPreset {
    const char *menuTitle;
    const char *name;
    const char *format;
    double x;
    double width;
};

ClockPreset preset(ClockKind kind)
{
    switch (kind) {
    case ClockKind::time:
        // Leaves the switch for the return below it, which also serves a value outside the enum.
        break;
    case ClockKind::timeWithSeconds:
        return {"Time with Seconds", "Time", "HH:mm:ss", 1560, 320};
    case ClockKind::date:
        return {"Date", "Date", "EEEE d MMMM yyyy", 1240, 640};
    case ClockKind::dateAndTime:
        return {"Date & Time", "Date & Time", "EEE d MMM \u00B7 HH:mm", 1360, 520};
    }
    return {"Time", "Time", "HH:mm", 1560, 320};
}

// Bold white "System" text, centred, without an outline.
TextStyle whiteText(double size)
{
    TextStyle style;
    style.fontFamily = QStringLiteral("System");
    style.fontSize = size;
    style.bold = true;
    style.italic = false;
    style.alignment = TextAlign::center;
    style.fill = Fill::solid(RGBA{1, 1, 1, 1});
    style.stroke = Stroke{false, RGBA{0, 0, 0, 1}, 4};
    return style;
}

} // namespace

// A 520 × 160 frame starts at (1920 - 520) / 2 = 700 and (1080 - 160) / 2 = 460. A size larger
// than the canvas gives a negative origin.
LayerFrame centred(double width, double height)
{
    return LayerFrame{(canvasWidth - width) / 2, (canvasHeight - height) / 2, width, height};
}

Layer text()
{
    TextContent content;
    content.text = QStringLiteral("Your text here");
    content.style = whiteText(64);
    content.background = BoxStyle{Fill::none(), 0, Stroke{false, RGBA{0, 0, 0, 1}, 4}};
    content.padding = 0;
    // The same frame as centred(760, 110): (1920 - 760) / 2 = 580 and (1080 - 110) / 2 = 485.
    return Layer(QStringLiteral("Text"), content, LayerFrame{580, 485, 760, 110});
}

Layer shape(ShapeType type)
{
    ShapeContent content;
    content.shape = type;
    content.cornerRadius = 24;
    content.fill = Fill::linear({RGBA{0.16, 0.42, 1, 1}, RGBA{0.55, 0.25, 0.95, 1}}, 0);
    content.stroke = Stroke{false, RGBA{0, 0, 0, 1}, 4};
    const bool ellipse = type == ShapeType::ellipse;
    return Layer(shapeName(type), content, ellipse ? centred(300, 300) : centred(520, 160));
}

Layer webcam(const LayerFrame &frame)
{
    CameraContent content;
    content.fit = ImageFit::fill;
    content.shape = ShapeType::roundedRectangle;
    content.cornerRadius = 28;
    content.border = Stroke{false, RGBA{1, 1, 1, 1}, 6};
    return Layer(QStringLiteral("Webcam"), content, frame);
}

Layer ticker()
{
    // 1000 + 80 = 1080, so the strip ends exactly at the canvas's lower edge.
    return Layer(QStringLiteral("Ticker"), TickerContent{}, LayerFrame{0, 1000, 1920, 80});
}

QString clockMenuTitle(ClockKind kind)
{
    return QString::fromUtf8(preset(kind).menuTitle);
}

Layer clock(ClockKind kind)
{
    const ClockPreset p = preset(kind);
    ClockContent content;
    content.format = QString::fromUtf8(p.format);
    content.timeZoneID = std::nullopt;
    content.style = whiteText(48);
    content.background = BoxStyle{Fill::solid(RGBA{0, 0, 0, 0.45}), 16, Stroke{false, RGBA{0, 0, 0, 1}, 4}};
    content.padding = 12;
    // 40 below the top edge, 84 high, ending 40 before the right edge.
    return Layer(QString::fromUtf8(p.name), content, LayerFrame{p.x, 40, p.width, 84});
}

} // namespace quorvel::NewLayers
