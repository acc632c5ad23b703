/*
 * Pins down what a newly added layer contains and how the editor's toolbar, file panels and drag
 * payloads describe themselves. The layer tests build the expected layer by hand from the helpers
 * below, null the ids on both sides and compare the rest. Cases with many inputs come from data
 * tables, whose rows the matching test fetches one at a time. Positions are worked out for a
 * canvas of 1920 by 1080.
 */
#include "Quorvel/editor/MediaLayers.h"
#include "Quorvel/editor/NewLayers.h"
#include "Quorvel/editor/TemplatePayload.h"
#include "Quorvel/editor/ToolbarItems.h"
#include "Quorvel/store/FileExtensions.h"

#include <QTest>

using namespace quorvel;

namespace {

// Ids (of the layer and of gradient stops) are new on every call: the
// comparisons are of everything else.
void clearIDs(Fill &fill)
{
    // Only the ids are nulled. The number of stops, their order, colors and locations still count
    // in a comparison.
    for (GradientStop &stop : fill.stops)
        stop.id = QUuid();
}

void clearIDs(TextStyle &style)
{
    clearIDs(style.fill);
}

void clearIDs(BoxStyle &box)
{
    clearIDs(box.fill);
}

// Works on its own copy, so the caller's layer keeps its ids. Image, video and camera contents
// match neither branch and pass through unchanged; a content type that gains a fill needs a branch
// here, or its fresh stop ids would make equal layers differ.
Layer withoutIDs(Layer layer)
{
    layer.id = QUuid();
    std::visit(
        [](auto &content) {
            using T = std::decay_t<decltype(content)>;
            // The lambda is compiled once for each content type, and not all of them have a fill
            // or a style. With a plain if, the branch for the wrong type would fail to compile.
            if constexpr (std::is_same_v<T, ShapeContent>) {
                clearIDs(content.fill);
            } else if constexpr (
                std::is_same_v<T, TextContent> || std::is_same_v<T, ClockContent> || std::is_same_v<T, TickerContent>) {
                clearIDs(content.style);
                clearIDs(content.background);
            }
        },
        layer.content);
    return layer;
}

// The null id equals what clearIDs() leaves behind, so fills built from these stops can be
// compared with a cleared one directly.
GradientStop stop(RGBA color, double location)
{
    return GradientStop{QUuid(), color, location};
}

// A solid fill still carries two gradient stops: its color at 0 and the same color with alpha 0 at
// 1. Black at alpha 0.45, for example, gives stops with alpha 0.45 and 0.
Fill solid(RGBA color)
{
    RGBA clear = color;
    clear.a = 0;
    return Fill{FillKind::solid, color, {stop(color, 0), stop(clear, 1)}, 0};
}

const Stroke blackStroke{false, RGBA{0, 0, 0, 1}, 4};

// The values every new layer starts with, spelt out.
Layer expectedLayer(const QString &name, LayerContent content, LayerFrame frame)
{
    Layer layer;
    // Set explicitly to match the null id from withoutIDs(), whatever a new Layer starts with.
    layer.id = QUuid();
    layer.name = name;
    layer.content = std::move(content);
    layer.frame = frame;
    layer.rotation = 0;
    layer.opacity = 1;
    layer.isHidden = false;
    layer.fadeIn = 0;
    layer.fadeDelay = 0;
    layer.shadow = ShadowStyle{false, RGBA{0, 0, 0, 0.6}, 12, 0, 4};
    return layer;
}

// The text layer and the clocks share this style and differ only in size, 64 against 48.
TextStyle whiteText(double size)
{
    return TextStyle{QStringLiteral("System"), size,       true, false, TextAlign::center,
                     solid(RGBA{1, 1, 1, 1}),  blackStroke};
}

} // namespace

// Qt Test runs a test once for each row of the slot with the same name plus _data. The two names
// must change together, or QFETCH finds no data.
class NewLayersTest : public QObject {
    Q_OBJECT
private slots:
    void textLayer();
    void shapes_data();
    void shapes();
    void clocks_data();
    void clocks();
    void tickerAndWebcam();
    void idsAreNewEveryTime();

    void fitting_data();
    void fitting();
    void mediaLayers();
    void names_data();
    void names();
    void busyTexts_data();
    void busyTexts();
    void panels();

    void payload_data();
    void payload();
    void payloadIsWrittenInUpperCase();

    void toolbarItems();
    void toolbarStates();
    void gridSizes();
};

void NewLayersTest::textLayer()
{
    TextContent content;
    content.text = QStringLiteral("Your text here");
    content.style = whiteText(64);
    content.background = BoxStyle{Fill::none(), 0, blackStroke};
    // Actual layers have their box cleared by withoutIDs(), so the expected box gets the same
    // treatment in case the clear fill has stops.
    clearIDs(content.background);
    content.padding = 0;
    // The frame is centred on the canvas: 580 + 760 / 2 = 960 and 485 + 110 / 2 = 540.
    QCOMPARE(withoutIDs(NewLayers::text()),
             expectedLayer(QStringLiteral("Text"), content, LayerFrame{580, 485, 760, 110}));
    // The box paints nothing: the shared clear fill itself.
    QCOMPARE(std::get<TextContent>(NewLayers::text().content).background.fill, Fill::none());
}

void NewLayersTest::shapes_data()
{
    QTest::addColumn<ShapeType>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<LayerFrame>("frame");
    // All shapes are centred: 700 + 520 / 2 = 960 and 460 + 160 / 2 = 540. The ellipse gets a
    // square frame instead, so it starts as a circle, and its corner moves to 810, 390 to keep the
    // same centre.
    QTest::newRow("rectangle") << ShapeType::rectangle << "Rectangle" << LayerFrame{700, 460, 520, 160};
    QTest::newRow("rounded") << ShapeType::roundedRectangle << "Rounded Rectangle" << LayerFrame{700, 460, 520, 160};
    QTest::newRow("capsule") << ShapeType::capsule << "Capsule" << LayerFrame{700, 460, 520, 160};
    QTest::newRow("ellipse") << ShapeType::ellipse << "Ellipse" << LayerFrame{810, 390, 300, 300};
    QTest::newRow("triangle") << ShapeType::triangle << "Triangle" << LayerFrame{700, 460, 520, 160};
}

void NewLayersTest::shapes()
{
    QFETCH(ShapeType, type);
    QFETCH(QString, name);
    QFETCH(LayerFrame, frame);
    const RGBA blue{0.16, 0.42, 1, 1}, violet{0.55, 0.25, 0.95, 1};
    // Type, name and frame are all that vary by row. The fill's own color repeats its first stop,
    // and the 24 is expected even for shapes such as the ellipse.
    const ShapeContent content{type, 24, Fill{FillKind::linear, blue, {stop(blue, 0), stop(violet, 1)}, 0},
                               blackStroke};
    QCOMPARE(withoutIDs(NewLayers::shape(type)), expectedLayer(name, content, frame));
    // The layer is named after its shape, so both texts have to change together.
    QCOMPARE(shapeName(type), name);
}

void NewLayersTest::clocks_data()
{
    QTest::addColumn<NewLayers::ClockKind>("kind");
    QTest::addColumn<QString>("menuTitle");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    // Start and width go together: longer formats get a wider frame that begins further left. 1560
    // + 320, 1240 + 640 and 1360 + 520 all come to 1880.
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::newRow("time") << NewLayers::ClockKind::time << "Time"
                          << "Time"
                          << "HH:mm" << 1560.0 << 320.0;
    // Named "Time", not after its menu item.
    QTest::newRow("seconds") << NewLayers::ClockKind::timeWithSeconds << "Time with Seconds"
                             << "Time"
                             << "HH:mm:ss" << 1560.0 << 320.0;
    QTest::newRow("date") << NewLayers::ClockKind::date << "Date"
                          << "Date"
                          << "EEEE d MMMM yyyy" << 1240.0 << 640.0;
    QTest::newRow("date and time") << NewLayers::ClockKind::dateAndTime << "Date & Time"
                                   << "Date & Time"
                                   << "EEE d MMM \u00B7 HH:mm" << 1360.0 << 520.0;
}

void NewLayersTest::clocks()
{
    QFETCH(NewLayers::ClockKind, kind);
    QFETCH(QString, menuTitle);
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(double, x);
    QFETCH(double, width);
    ClockContent content;
    content.format = format;
    content.timeZoneID = std::nullopt;
    content.style = whiteText(48);
    // Unlike the text layer's box, this one is painted: black at alpha 0.45, with a second stop at
    // alpha 0 from solid().
    content.background = BoxStyle{solid(RGBA{0, 0, 0, 0.45}), 16, blackStroke};
    content.padding = 12;
    QCOMPARE(withoutIDs(NewLayers::clock(kind)), expectedLayer(name, content, LayerFrame{x, 40, width, 84}));
    QCOMPARE(NewLayers::clockMenuTitle(kind), menuTitle);
    // Ends 40 before the right edge.
    QCOMPARE(x + width, 1880.0);
}

void NewLayersTest::tickerAndWebcam()
{
    // A default TickerContent is the expectation, so this checks that ticker() leaves the defaults
    // alone, not what they are. The frame is a full-width band on the bottom edge: 1000 + 80 =
    // 1080.
    TickerContent ticker;
    clearIDs(ticker.style);
    clearIDs(ticker.background);
    QCOMPARE(withoutIDs(NewLayers::ticker()),
             expectedLayer(QStringLiteral("Ticker"), ticker, LayerFrame{0, 1000, 1920, 80}));

    // Camera content has no fill, so withoutIDs() only touches the layer's id. The default frame
    // is centred: 320 + 1280 / 2 = 960 and 180 + 720 / 2 = 540.
    const CameraContent camera{ImageFit::fill, ShapeType::roundedRectangle, 28, Stroke{false, RGBA{1, 1, 1, 1}, 6}};
    QCOMPARE(withoutIDs(NewLayers::webcam()),
             expectedLayer(QStringLiteral("Webcam"), camera, LayerFrame{320, 180, 1280, 720}));
    // The background's smaller webcam: the same layer in its own frame.
    QCOMPARE(withoutIDs(NewLayers::webcam(LayerFrame{240, 135, 1440, 810})),
             expectedLayer(QStringLiteral("Webcam"), camera, LayerFrame{240, 135, 1440, 810}));
}

void NewLayersTest::idsAreNewEveryTime()
{
    const Layer a = NewLayers::shape(ShapeType::rectangle), b = NewLayers::shape(ShapeType::rectangle);
    // The inequality alone would accept one null id beside a real one, so the first id is checked
    // by itself. Comparisons through withoutIDs() can't notice a missing or repeated id.
    QVERIFY(!a.id.isNull());
    QVERIFY(a.id != b.id);
    // These references point into a and b, which is why both layers are named locals; taken from a
    // temporary layer they would dangle.
    const QList<GradientStop> &stopsA = std::get<ShapeContent>(a.content).fill.stops;
    const QList<GradientStop> &stopsB = std::get<ShapeContent>(b.content).fill.stops;
    QVERIFY(stopsA[0].id != stopsB[0].id);
    QVERIFY(NewLayers::clock(NewLayers::ClockKind::time).id != NewLayers::clock(NewLayers::ClockKind::time).id);
}

void NewLayersTest::fitting_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<std::optional<QPointF>>("point");
    QTest::addColumn<LayerFrame>("frame");
    // No point means the middle of the canvas. A given point becomes the middle of the layer, not
    // its corner.
    const std::optional<QPointF> centred;
    // Too large for the canvas, so it is halved: 3840 * 0.5 = 1920 and 2160 * 0.5 = 1080.
    QTest::newRow("4k video") << true << QSizeF(3840, 2160) << centred << LayerFrame{0, 0, 1920, 1080};
    // Smaller media keeps its size and is never enlarged. Centring gives (1920 - 640) / 2 = 640
    // and (1080 - 480) / 2 = 300.
    QTest::newRow("small video") << true << QSizeF(640, 480) << centred << LayerFrame{640, 300, 640, 480};
    // Half the size is taken off the point: 100 - 320 = -220 and 100 - 180 = -80. The result may
    // hang over the canvas edge and is not pushed back inside.
    QTest::newRow("dropped video") << true << QSizeF(640, 360) << std::optional<QPointF>(QPointF(100, 100))
                                   << LayerFrame{-220, -80, 640, 360};
    // An unknown size must not end in a division by zero. The frame is empty and sits at the
    // canvas centre.
    QTest::newRow("video without size") << true << QSizeF(0, 0) << centred << LayerFrame{960, 540, 0, 0};
    // Width is the limit here: 1920 / 4000 = 0.48, so the height becomes 480 and y is (1080 - 480)
    // / 2 = 300.
    QTest::newRow("wide picture") << false << QSizeF(4000, 1000) << centred << LayerFrame{0, 300, 1920, 480};
    QTest::newRow("small picture") << false << QSizeF(100, 50) << centred << LayerFrame{910, 515, 100, 50};
    // Height is the limit here: 1080 / 4000 = 0.27, so the width becomes 27 and x is (1920 - 27) /
    // 2 = 946.5. Positions are not rounded to whole pixels.
    QTest::newRow("tall picture") << false << QSizeF(100, 4000) << centred << LayerFrame{946.5, 0, 27, 1080};
    QTest::newRow("picture near an edge")
        << false << QSizeF(100, 50) << std::optional<QPointF>(QPointF(1900, 10)) << LayerFrame{1850, -15, 100, 50};
}

void NewLayersTest::fitting()
{
    QFETCH(bool, video);
    QFETCH(QSizeF, size);
    QFETCH(std::optional<QPointF>, point);
    QFETCH(LayerFrame, frame);
    const double scale = video ? MediaLayers::videoScale(size) : MediaLayers::pictureScale(size);
    const LayerFrame placed = MediaLayers::place(size, scale, point);
    // Fields are compared one by one so that a failure names the wrong one, and because QCOMPARE
    // tolerates tiny rounding errors in doubles, as scaling by 0.48 or 0.27 can leave.
    QCOMPARE(placed.x, frame.x);
    QCOMPARE(placed.y, frame.y);
    QCOMPARE(placed.width, frame.width);
    QCOMPARE(placed.height, frame.height);
}

void NewLayersTest::mediaLayers()
{
    // Size and position repeat the "wide picture" row, and the video below repeats "dropped
    // video". What is new is that the builders pick the scale themselves and keep the stored file
    // name apart from the layer's name.
    const Layer picture
        = MediaLayers::imageLayer(QStringLiteral("A.png"), QStringLiteral("logo"), QSize(4000, 1000), std::nullopt);
    QCOMPARE(withoutIDs(picture),
             expectedLayer(QStringLiteral("logo"), ImageContent{QStringLiteral("A.png"), ImageFit::fit, 0},
                           LayerFrame{0, 300, 1920, 480}));
    const Layer video
        = MediaLayers::videoLayer(QStringLiteral("B.mov"), QStringLiteral("clip"), QSize(640, 360), QPointF(100, 100));
    QCOMPARE(withoutIDs(video),
             expectedLayer(QStringLiteral("clip"), VideoContent{QStringLiteral("B.mov"), ImageFit::fit, 0, true},
                           LayerFrame{-220, -80, 640, 360}));
    QVERIFY(picture.id != video.id);
}

void NewLayersTest::names_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("converting");
    // No file is created at these paths, so the answers have to come from the text alone. WebM and
    // MKV are videos that need converting, while MOV and MP4 are videos that don't.
    QTest::newRow("webm") << "/tmp/clip.webm"
                          << "clip" << true << true;
    QTest::newRow("upper-case mkv") << "/tmp/Clip.MKV"
                                    << "Clip" << true << true;
    QTest::newRow("quicktime") << "/tmp/intro.mov"
                               << "intro" << true << false;
    QTest::newRow("mp4") << "/tmp/intro.mp4"
                         << "intro" << true << false;
    // Only the last extension is cut off; earlier dots belong to the name.
    QTest::newRow("dots in the name") << "/tmp/my.holiday.clip.webm"
                                      << "my.holiday.clip" << true << true;
    QTest::newRow("picture") << "/tmp/logo.PNG"
                             << "logo" << false << false;
    // Without a dot the whole file name is kept, and the file counts as neither video nor
    // convertible.
    QTest::newRow("no extension") << "/tmp/README"
                                  << "README" << false << false;
}

void NewLayersTest::names()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(bool, video);
    QFETCH(bool, converting);
    QCOMPARE(MediaLayers::layerName(path), name);
    QCOMPARE(MediaLayers::isVideo(path), video);
    QCOMPARE(MediaLayers::isConverting(path), converting);
}

void NewLayersTest::busyTexts_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    // Percentages are cut, not rounded: 0.427 gives 42, and 0.999 gives 99, so 100% doesn't show
    // before the work is done.
    QTest::newRow("0.427") << 0.427 << "Converting \u201Cclip\u201D \u2013 42%";
    QTest::newRow("start") << 0.0 << "Converting \u201Cclip\u201D \u2013 0%";
    QTest::newRow("nearly done") << 0.999 << "Converting \u201Cclip\u201D \u2013 99%";
    QTest::newRow("done") << 1.0 << "Converting \u201Cclip\u201D \u2013 100%";
    // Progress above 1 is held at 100%.
    QTest::newRow("beyond") << 1.7 << "Converting \u201Cclip\u201D \u2013 100%";
    // NaN compares false with everything, so it can slip through a simple range check, and
    // converting it to an integer is undefined. It has to be caught and shown as 0%.
    QTest::newRow("not a number") << qQNaN() << "Converting \u201Cclip\u201D \u2013 0%";
}

// With chained QString::arg() calls, a "%1" inside the name would be filled by the next argument.
// The second check repeats each row with such a name, making its expected text by swapping the
// name in the row's own text.
void NewLayersTest::busyTexts()
{
    QFETCH(double, progress);
    QFETCH(QString, text);
    QCOMPARE(MediaLayers::progressText(QStringLiteral("clip"), progress), text);
    // A name's own markers are never filled in.
    QCOMPARE(MediaLayers::progressText(QStringLiteral("clip %1 %2"), progress),
             QString(text).replace(QStringLiteral("clip"), QStringLiteral("clip %1 %2")));
    // The flag chooses the wording: true announces a conversion, false a plain add.
    QCOMPARE(MediaLayers::startText(QStringLiteral("clip"), true), QStringLiteral("Converting \u201Cclip\u201D\u2026"));
    QCOMPARE(MediaLayers::startText(QStringLiteral("intro"), false), QStringLiteral("Adding \u201Cintro\u201D\u2026"));
}

void NewLayersTest::panels()
{
    QCOMPARE(MediaLayers::panelMessage(MediaLayers::Panel::video),
             QStringLiteral("Choose a video \u2013 MOV, MP4 or WebM"));
    QCOMPARE(MediaLayers::panelMessage(MediaLayers::Panel::image),
             QStringLiteral("Choose an image \u2013 PNG keeps transparency, GIFs stay animated"));
    QCOMPARE(MediaLayers::panelMessage(MediaLayers::Panel::media),
             QStringLiteral("Choose images or videos \u2013 PNG and GIF keep transparency, WebM and MOV videos with "
                            "transparency too"));

    const QStringList images = MediaLayers::panelExtensions(MediaLayers::Panel::image);
    const QStringList videos = MediaLayers::panelExtensions(MediaLayers::Panel::video);
    // Only the leading entries have a fixed order. The rest are compared as sets further down,
    // because the store's extension sets have no order to follow.
    QCOMPARE(images.mid(0, 8), (QStringList{"png", "jpg", "jpeg", "heic", "tif", "tiff", "gif", "webp"}));
    QCOMPARE(videos.mid(0, 4), (QStringList{"mov", "mp4", "m4v", "webm"}));
    // Whatever the store takes, and nothing else.
    QCOMPARE(QSet<QString>(images.cbegin(), images.cend()), imageExtensions());
    QCOMPARE(QSet<QString>(videos.cbegin(), videos.cend()), videoExtensions());
    // The combined list keeps both orders, with images first.
    QCOMPARE(MediaLayers::panelExtensions(MediaLayers::Panel::media), images + videos);

    // Name filters may be matched by case, so each extension is listed in lower and then upper
    // case. The order is that of panelExtensions().
    const QString filter = MediaLayers::nameFilter(MediaLayers::Panel::video);
    QVERIFY2(filter.startsWith(QStringLiteral("Videos (*.mov *.MOV *.mp4 *.MP4")), qPrintable(filter));
    QVERIFY(filter.endsWith(u')'));
    QVERIFY(!filter.contains(QStringLiteral("*.png")));
    QVERIFY(MediaLayers::nameFilter(MediaLayers::Panel::media).contains(QStringLiteral("*.HEIC")));
}

void NewLayersTest::payload_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id"); // empty: not a payload
    // Rows expect the id in this form whatever the case of the input, since QUuid ignores the case
    // of hexadecimal digits.
    const QString id = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    QTest::newRow("upper case") << "quorvel-template:" + id << id;
    QTest::newRow("lower case") << "quorvel-template:" + id.toLower() << id;
    // QUuid::fromString() accepts braces, so the parser needs a stricter check of its own to
    // refuse them.
    QTest::newRow("braces") << "quorvel-template:{" + id + "}"
                            << "";
    QTest::newRow("trailing space") << "quorvel-template:" + id + " "
                                    << "";
    // In a regular expression "$" also matches before a final line break, so a pattern that ends
    // with it would let this row through.
    QTest::newRow("line break after") << "quorvel-template:" + id + "\n"
                                      << "";
    QTest::newRow("leading space") << " quorvel-template:" + id << "";
    QTest::newRow("other prefix") << "quorvel-layer:" + id << "";
    // Case is ignored in the id but not in the prefix.
    QTest::newRow("prefix in upper case") << "QUORVEL-TEMPLATE:" + id << "";
    QTest::newRow("no id") << "quorvel-template:"
                           << "";
    // One character short of the 36 that an id takes.
    QTest::newRow("short id") << "quorvel-template:" + id.left(35) << "";
    // Right length and right hyphens, but the last character, G, is no hexadecimal digit.
    QTest::newRow("not hexadecimal") << "quorvel-template:6F9619FF-8B86-D011-B42D-00C04FC964FG"
                                     << "";
    // Still 36 characters, with groups of 9 and 3 where 8 and 4 belong, so length and character
    // set alone can't reject it.
    QTest::newRow("hyphens moved") << "quorvel-template:6F9619FF8-B86-D011-B42D-00C04FC964FF"
                                   << "";
    // Padded with zeros to 36 characters, so it too passes a bare length check.
    QTest::newRow("without hyphens") << "quorvel-template:6F9619FF8B86D011B42D00C04FC964FF0000"
                                     << "";
    QTest::newRow("a file path") << "/home/user/logo.png"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void NewLayersTest::payload()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    const std::optional<QUuid> parsed = TemplatePayload::parse(text);
    if (id.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    // QVERIFY leaves the test when it fails, so the optional is never dereferenced while empty.
    QVERIFY(parsed);
    QCOMPARE(*parsed, QUuid::fromString(id));
}

void NewLayersTest::payloadIsWrittenInUpperCase()
{
    const QUuid id = QUuid::createUuid();
    const QString text = TemplatePayload::text(id);
    // QUuid writes lower case, hence toUpper(). It covers the id alone, because parse() refuses a
    // prefix in upper case.
    QCOMPARE(text, QStringLiteral("quorvel-template:") + id.toString(QUuid::WithoutBraces).toUpper());
    // The prefix has 17 characters; the id has 32 digits and 4 hyphens.
    QCOMPARE(text.size(), 17 + 36);
    QCOMPARE(TemplatePayload::parse(text), std::optional<QUuid>(id));
}

void NewLayersTest::toolbarItems()
{
    using ToolbarItems::Item;
    // Lists are compared in order, so moving a button fails here as much as removing one.
    QCOMPARE(ToolbarItems::layerTools(),
             (QList<Item>{Item::undo, Item::redo, Item::text, Item::shape, Item::media, Item::webcam, Item::ticker,
                          Item::timeAndDate}));
    QCOMPARE(ToolbarItems::viewTools(), (QList<Item>{Item::grid, Item::preview, Item::playFades, Item::inspector}));

    const ToolbarItems::State state;
    // Help for preview and inspector depends on the state and is checked in toolbarStates()
    // instead.
    auto help = [&state](Item item) { return ToolbarItems::look(item, state).help; };
    // Key names as the desktop writes them.
    QCOMPARE(help(Item::undo), QStringLiteral("Undo (Ctrl+Z)"));
    QCOMPARE(help(Item::redo), QStringLiteral("Redo (Ctrl+Shift+Z)"));
    QCOMPARE(help(Item::text), QStringLiteral("Add a text layer"));
    QCOMPARE(help(Item::shape),
             QStringLiteral("Add a shape \u2013 rectangle, rounded rectangle, capsule, ellipse or triangle"));
    QCOMPARE(help(Item::media),
             QStringLiteral("Add an image, animated GIF or video (MOV, MP4, WebM). Transparency is "
                            "kept. You can also drop files onto the canvas."));
    QCOMPARE(help(Item::webcam),
             QStringLiteral("Add your webcam as a layer, so you can make it smaller, give it a "
                            "frame and put things behind or in front of it"));
    QCOMPARE(help(Item::ticker), QStringLiteral("Add a scrolling news ticker"));
    QCOMPARE(help(Item::timeAndDate), QStringLiteral("Add a live clock or date"));
    QCOMPARE(help(Item::grid),
             QStringLiteral("Grid and alignment: show a grid, snap layers to it, and show guides "
                            "when layers line up with each other"));
    QCOMPARE(help(Item::playFades), QStringLiteral("Play the template's fade-ins from the start"));

    struct Expected {
        Item item;
        const char *title;
        const char *symbol;
        bool titled;
        bool menu;
    };
    // One row for each item of the two lists, so a new item needs a row too. The symbols are those
    // of the default state, in which the camera is shown and the grid is off.
    const Expected expected[] = {
        {Item::undo, "Undo", "arrow.uturn.backward", false, false},
        {Item::redo, "Redo", "arrow.uturn.forward", false, false},
        {Item::text, "Text", "textformat", true, false},
        {Item::shape, "Shape", "square.on.circle", true, true},
        {Item::media, "Media", "photo.on.rectangle", true, false},
        {Item::webcam, "Webcam", "person.crop.rectangle", true, false},
        {Item::ticker, "Ticker", "text.line.first.and.arrowtriangle.forward", true, false},
        {Item::timeAndDate, "Time & Date", "clock", true, true},
        {Item::grid, "Grid", "grid", true, true},
        {Item::preview, "Preview", "web.camera.fill", true, false},
        {Item::playFades, "Play Fades", "play.fill", true, false},
        {Item::inspector, "Inspector", "sidebar.right", false, false},
    };
    for (const Expected &e : expected) {
        const ToolbarItems::Look look = ToolbarItems::look(e.item, state);
        QCOMPARE(look.title, QString::fromUtf8(e.title));
        QCOMPARE(look.symbol, QString::fromUtf8(e.symbol));
        QCOMPARE(look.titled, e.titled);
        QCOMPARE(look.menu, e.menu);
    }
}

void NewLayersTest::toolbarStates()
{
    using ToolbarItems::Item;
    ToolbarItems::State off;
    // A default State shows the camera, so these two flags are cleared by hand to get everything
    // off.
    off.showCamera = false;
    off.showInspector = false;
    // All five flags are true, so this doesn't depend on their order.
    ToolbarItems::State on{true, true, true, true, true};

    QVERIFY(!ToolbarItems::look(Item::undo, off).enabled);
    QVERIFY(!ToolbarItems::look(Item::redo, off).enabled);
    QVERIFY(ToolbarItems::look(Item::undo, on).enabled);
    QVERIFY(ToolbarItems::look(Item::redo, on).enabled);
    // Adding a layer doesn't depend on any flag, unlike undo and redo.
    QVERIFY(ToolbarItems::look(Item::text, off).enabled);

    QCOMPARE(ToolbarItems::look(Item::grid, on).symbol, QStringLiteral("grid.circle.fill"));
    QCOMPARE(ToolbarItems::look(Item::grid, off).symbol, QStringLiteral("grid"));

    // Symbol and tint tell the present state, while the help tells what a click will do: a visible
    // camera has the filled symbol and the text "Hide".
    const ToolbarItems::Look cameraOn = ToolbarItems::look(Item::preview, on);
    const ToolbarItems::Look cameraOff = ToolbarItems::look(Item::preview, off);
    QCOMPARE(cameraOn.symbol, QStringLiteral("web.camera.fill"));
    QCOMPARE(cameraOn.help, QStringLiteral("Hide your live camera picture in the editor"));
    QVERIFY(cameraOn.tinted);
    QCOMPARE(cameraOff.symbol, QStringLiteral("web.camera"));
    QCOMPARE(cameraOff.help, QStringLiteral("Show your live camera picture in the editor"));
    QVERIFY(!cameraOff.tinted);

    const ToolbarItems::Look shown = ToolbarItems::look(Item::inspector, on);
    const ToolbarItems::Look hidden = ToolbarItems::look(Item::inspector, off);
    QCOMPARE(shown.help, QStringLiteral("Hide the inspector to make the canvas bigger"));
    QVERIFY(shown.tinted);
    QCOMPARE(hidden.help, QStringLiteral("Show the inspector"));
    QVERIFY(!hidden.tinted);
    // Only the two switches are ever tinted.
    for (const Item item : ToolbarItems::layerTools() + ToolbarItems::viewTools()) {
        // The state with every flag set is used because it is the one where a stray tint would
        // show. The grid, for one, changes its symbol there but stays untinted.
        if (item != Item::preview && item != Item::inspector)
            QVERIFY(!ToolbarItems::look(item, on).tinted);
    }
}

void NewLayersTest::gridSizes()
{
    // The order counts too: sizes run from small to large.
    QCOMPARE(ToolbarItems::gridSizes(), (QList<int>{10, 20, 30, 40, 60, 80, 120}));
    QCOMPARE(ToolbarItems::gridSizeTitle(40), QStringLiteral("40 px"));
    QCOMPARE(ToolbarItems::gridSizeTitle(120), QStringLiteral("120 px"));
}

// Runs with a QCoreApplication and no display, so code under test here must not need a GUI
// application.
QTEST_GUILESS_MAIN(NewLayersTest)
#include "tst_newlayers.moc"
