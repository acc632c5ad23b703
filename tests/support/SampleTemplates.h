/*
 * Builds Template values in memory at two extremes, one densely filled and one with just a name.
 * The full one is put together layer by layer: each content struct is set up, wrapped by makeLayer
 * with a name and a frame, and appended to the template. Tests can compare such a template before
 * and after an operation, since many of its fields hold distinct values.
 */
#pragma once

#include "Quorvel/model/Template.h"

#include <QUuid>

// Templates for tests that exercise every part of the document.
namespace quorvel::testing {

inline Layer makeLayer(const QString &name, LayerContent content, LayerFrame frame)
{
    Layer layer(name, std::move(content), frame);
    return layer;
}

// A template that uses every layer kind, every style value, every optional
// field and a gradient background.
inline Template everythingTemplate()
{
    Template t(QStringLiteral("Everything \u2022 \u00E9t\u00E9 \U0001F3A5"));
    t.hotkey = Hotkey{18, 0x100 | 0x800, QStringLiteral("\u2325\u23181")};
    t.transitionDuration = 0.75;
    t.libraryID = QStringLiteral("lower-third");
    t.folder = QStringLiteral("Work");
    TemplateBackground background;
    background.kind = BackgroundKind::gradient;
    background.fill = Fill::linear({RGBA{0.1, 0.2, 0.3, 1}, RGBA{0.9, 0.8, 0.7, 0.5}, RGBA{0, 0, 0, 0}}, 135);
    // Just the kind changes; the stops and the 135 stay as Fill::linear set them.
    background.fill.kind = FillKind::radial;
    // A gradient background that also names an image, so both sets of fields are filled at once.
    background.assetID = QStringLiteral("BG.png");
    background.fit = ImageFit::stretch;
    t.background = background;

    ShapeContent shape;
    shape.shape = ShapeType::triangle;
    shape.stroke = Stroke{true, RGBA{1, 0, 0, 1}, 2.5};
    Layer shapeLayer = makeLayer(QStringLiteral("Shape"), shape, LayerFrame{10, 20, 300, 200});
    // These fields are set before the append because the list stores a copy; later changes to
    // shapeLayer would not reach the template.
    shapeLayer.rotation = -12.5;
    shapeLayer.opacity = 0.8;
    shapeLayer.fadeIn = 0.3;
    shapeLayer.fadeDelay = 1.25;
    shapeLayer.shadow = ShadowStyle{true, RGBA{0, 0, 0, 0.5}, 8, -3, 6};
    t.layers << shapeLayer;

    TextContent text;
    // Holds curly quotes, a newline, the separate line separator U+2028 and a surrogate pair.
    text.text = QStringLiteral("Dr. Ada \u201CCountess\u201D Lovelace\nLine two \u2028 emoji \U0001F600");
    text.style.fontFamily = QStringLiteral("DejaVu Serif");
    text.style.italic = true;
    text.style.alignment = TextAlign::center;
    text.style.fill = Fill::defaultGradient();
    text.style.stroke = Stroke{true, RGBA{0, 0, 0, 1}, 1};
    text.background = BoxStyle{Fill::solid(RGBA{0, 0, 0, 0.45}), 16, Stroke{}};
    text.padding = 12;
    t.layers << makeLayer(QStringLiteral("Text"), text, LayerFrame{100, 800, 900, 160});

    ImageContent image;
    image.assetID = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301.png");
    image.fit = ImageFit::fill;
    image.cornerRadius = 20;
    Layer imageLayer = makeLayer(QStringLiteral("Picture"), image, LayerFrame{0, 0, 1920, 1080});
    imageLayer.isHidden = true;
    t.layers << imageLayer;

    ImageContent emptyImage;
    // The asset is left as ImageContent sets it by default.
    t.layers << makeLayer(QStringLiteral("No picture"), emptyImage, LayerFrame{1, 2, 3, 4});

    TickerContent ticker;
    // A negative speed, so code that assumes a positive number shows up.
    ticker.speed = -90;
    ticker.style.fill = Fill::none();
    t.layers << makeLayer(QStringLiteral("Ticker"), ticker, LayerFrame{0, 1000, 1920, 80});

    ClockContent clock;
    clock.format = QStringLiteral("EEEE d MMMM, HH:mm:ss");
    clock.timeZoneID = QStringLiteral("Europe/London");
    t.layers << makeLayer(QStringLiteral("Clock"), clock, LayerFrame{1600, 40, 280, 80});

    // Format and time zone keep their defaults, in contrast to the clock above.
    ClockContent localClock;
    t.layers << makeLayer(QStringLiteral("Local clock"), localClock, LayerFrame{1600, 140, 280, 80});

    VideoContent video;
    video.assetID = QStringLiteral("8C1B1D2E-0000-4000-8000-00000000ABCD.mov");
    video.loop = false;
    video.fit = ImageFit::stretch;
    t.layers << makeLayer(QStringLiteral("Video"), video, LayerFrame{50, 50, 640, 360});

    CameraContent camera;
    camera.shape = ShapeType::capsule;
    camera.border = Stroke{true, RGBA{1, 1, 1, 1}, 6};
    t.layers << makeLayer(QStringLiteral("Camera"), camera, LayerFrame{1400, 600, 480, 400});

    // A fill with no stops at all.
    ShapeContent bare;
    // Each part is given directly, without a Fill helper, so the list of stops stays empty beside
    // a real colour.
    bare.fill = Fill{FillKind::solid, RGBA{0.25, 0.5, 0.75, 1}, {}, 0};
    t.layers << makeLayer(QStringLiteral("Bare"), bare, LayerFrame{5, 5, 5, 5});
    return t;
}

// A template with nothing optional set and no layers.
inline Template bareTemplate()
{
    Template t(QStringLiteral("Bare"));
    return t;
}

} // namespace quorvel::testing
