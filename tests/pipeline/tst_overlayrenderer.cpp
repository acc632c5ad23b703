// The overlay renderer: layers drawn in order, faded and cached, the clock
// drawn again only when its text changes, and the template backgrounds.

#include "Quorvel/pipeline/OverlayRenderer.h"
#include "tests/pipeline/OverlayRendererFixture.h"
#include "tests/pipeline/PixelProbe.h"
#include "tests/store/TestPictures.h"

#include <QTest>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

// Renders small templates onto a 96 by 54 pixel canvas, at 0.05 pixels per point, and checks
// single pixels together with the renderer's own counters. The counters tell what the picture
// cannot: drawCount rises when a bitmap is really made, and cachedEntryCount tells what is still
// held. Most tests go through renderOnce, while the background tests call background directly and
// the geometry tests call static functions. Qt Test runs init before every test and every data
// row, so counts start from a new renderer. Slots ending in _data supply the rows that the slot of
// the same name fetches by column name.
class TestOverlayRenderer : public QObject, protected OverlayRendererFixture {
    Q_OBJECT

private slots:
    void init();

    void laterLayersDrawOnTop();
    void fadeAndOpacity_data();
    void fadeAndOpacity();
    void skippedLayersTouchNoCache();
    void unchangedLayersAreNotDrawnAgain();
    void anyChangeDrawsAgain_data();
    void anyChangeDrawsAgain();
    void moveByWholePixelsKeepsBitmap_data();
    void moveByWholePixelsKeepsBitmap();
    void purgeDropsEntriesUnusedForTenSeconds();
    void contentMargins_data();
    void contentMargins();
    void placeRects_data();
    void placeRects();

    void clockIsDrawnAgainOnlyWhenItsTextChanges();
    void backgroundKinds_data();
    void backgroundKinds();
    void backgroundsBlendLikeLayers_data();
    void backgroundsBlendLikeLayers();
    void backgroundsAreCachedAndDroppedPastEight();
    void missingImageBackgroundIsTriedAgain();
};

void TestOverlayRenderer::init()
{
    // Counts such as "2 draws" below are absolute, so they hold only with a renderer that has
    // drawn nothing yet.
    makeRenderer();
}

void TestOverlayRenderer::laterLayersDrawOnTop()
{
    // In pixels red covers columns 0 to 59 and blue 36 to 95, so column 50 lies in the overlap,
    // while 10 and 90 each lie in one rectangle only.
    const Layer red = rectangle(QRectF(0, 0, 1200, 1080), Qt::red);
    const Layer blue = rectangle(QRectF(720, 0, 1200, 1080), Qt::blue);
    const QImage out = renderOnce(*m_renderer, templateOf({red, blue}), std::nullopt, 1);
    QCOMPARE(out.pixel(10, 27), qRgb(255, 0, 0));
    QCOMPARE(out.pixel(50, 27), qRgb(0, 0, 255)); // overlap: the later one
    QCOMPARE(out.pixel(90, 27), qRgb(0, 0, 255));

    // The same two layers in the other order: only their place in the list decides which one
    // covers column 50.
    const QImage swapped = renderOnce(*m_renderer, templateOf({blue, red}), std::nullopt, 1);
    QCOMPARE(swapped.pixel(50, 27), qRgb(255, 0, 0));
    // A template without layers must leave the canvas exactly as it was, hence a comparison of the
    // whole image.
    QVERIFY(renderOnce(*m_renderer, Template(), std::nullopt, 1) == blackCanvas());
}

// Rows give the layer's settings, the activation time and the alpha expected at time 100. The
// expected value is the opacity multiplied by the eased progress of the fade.
void TestOverlayRenderer::fadeAndOpacity_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("fadeIn");
    QTest::addColumn<double>("fadeDelay");
    QTest::addColumn<std::optional<double>>("activatedAt");
    QTest::addColumn<double>("alpha"); // expected; 0 = not drawn

    const double now = 100;
    QTest::newRow("fade at its start") << 1.0 << 2.0 << 0.0 << std::optional<double>(now) << 0.0;
    QTest::newRow("fade at half time") << 1.0 << 2.0 << 0.0 << std::optional<double>(now - 1) << 0.5;
    // One of four seconds is t = 0.25, and 3t² − 2t³ gives 0.1875 − 0.03125 = 0.15625. A linear
    // fade would give 0.25, far outside the tolerance.
    QTest::newRow("fade at a quarter: smoothstep") << 1.0 << 4.0 << 0.0 << std::optional<double>(now - 1) << 0.15625;
    QTest::newRow("fade done") << 1.0 << 2.0 << 0.0 << std::optional<double>(now - 2) << 1.0;
    // The delay takes the first second, so the fade is at t = 0.5, where smoothstep is also 0.5.
    // Times the opacity of 0.8 that makes 0.4.
    QTest::newRow("delay 1, fade 2, 2 s in") << 0.8 << 2.0 << 1.0 << std::optional<double>(now - 2) << 0.4;
    QTest::newRow("still in its delay") << 1.0 << 2.0 << 3.0 << std::optional<double>(now - 2) << 0.0;
    // With a fade time of zero there is no progress to divide out: the layer is fully there at the
    // very moment its delay ends.
    QTest::newRow("no fade: full at the delay") << 1.0 << 0.0 << 1.0 << std::optional<double>(now - 1) << 1.0;
    // Without an activation time neither the fade nor the delay of 5 s counts, and the opacity
    // stands alone.
    QTest::newRow("no activation: plain opacity") << 0.6 << 2.0 << 5.0 << std::optional<double>() << 0.6;
    QTest::newRow("opacity 0.001 not drawn") << 0.001 << 0.0 << 0.0 << std::optional<double>() << 0.0;
    QTest::newRow("opacity 0.9995 drawn full") << 0.9995 << 0.0 << 0.0 << std::optional<double>() << 1.0;
    // NaN fails every ordered comparison, so it needs a row of its own: such a layer is expected
    // to leave the canvas black.
    QTest::newRow("opacity not a number") << std::nan("") << 0.0 << 0.0 << std::optional<double>() << 0.0;
}

void TestOverlayRenderer::fadeAndOpacity()
{
    QFETCH(double, opacity);
    QFETCH(double, fadeIn);
    QFETCH(double, fadeDelay);
    QFETCH(std::optional<double>, activatedAt);
    QFETCH(double, alpha);

    // White over the black canvas makes the red channel a direct reading of the alpha: 0.5 shows
    // as about 128.
    Layer white = rectangle(QRectF(0, 0, 1920, 1080), Qt::white);
    white.opacity = opacity;
    white.fadeIn = fadeIn;
    white.fadeDelay = fadeDelay;
    const QImage out = renderOnce(*m_renderer, templateOf({white}), activatedAt, 100);
    // Two levels of slack allow for rounding in the blend; alpha 0.15625, for one, is 39.8 of 255.
    QVERIFY(std::abs(at(out, 48, 27).r - 255 * alpha) <= 2);
    // However faint the layer, the canvas beneath is opaque and has to stay so.
    QCOMPARE(at(out, 48, 27).a, 255);
}

// Three ways not to show: hidden, still in the delay, and a hidden camera layer. Each must be
// passed over before any bitmap is made, which the two zero counts prove and the black picture
// alone would not.
void TestOverlayRenderer::skippedLayersTouchNoCache()
{
    Layer hidden = rectangle(QRectF(0, 0, 1920, 1080), Qt::white);
    hidden.isHidden = true;
    Layer waiting = rectangle(QRectF(0, 0, 1920, 1080), Qt::white);
    // Activated at 99 and rendered at 100, this layer is one second into a delay of three.
    waiting.fadeDelay = 3;
    CameraContent webcam;
    Layer hiddenCamera(QStringLiteral("cam"), webcam, LayerFrame{0, 0, 1920, 1080});
    hiddenCamera.isHidden = true;
    const QImage out = renderOnce(*m_renderer, templateOf({hidden, waiting, hiddenCamera}), 99.0, 100);
    QVERIFY(out == blackCanvas());
    QCOMPARE(m_renderer->drawCount(), 0);
    QCOMPARE(m_renderer->cachedEntryCount(), 0);
}

// Guards the split between a layer's bitmap and the alpha it is drawn with: a running fade may
// change the alpha on every frame, but must not cost a new bitmap each time.
void TestOverlayRenderer::unchangedLayersAreNotDrawnAgain()
{
    TextContent text;
    text.text = QStringLiteral("Ada");
    Layer label(QStringLiteral("label"), text, LayerFrame{100, 100, 800, 200});
    label.shadow.enabled = true;
    label.fadeIn = 2;
    const Template tpl = templateOf({rectangle(QRectF(0, 0, 400, 400), Qt::red), label});
    // Half a second into a fade of two the label is already partly visible, so both layers need
    // their bitmaps on this first frame.
    const QImage first = renderOnce(*m_renderer, tpl, 0.0, 0.5);
    QCOMPARE(m_renderer->drawCount(), 2);
    // The fade moves on, the layers stay: nothing is drawn again.
    renderOnce(*m_renderer, tpl, 0.0, 1.0);
    renderOnce(*m_renderer, tpl, 0.0, 3.0);
    QCOMPARE(m_renderer->drawCount(), 2);
    QCOMPARE(m_renderer->cachedEntryCount(), 2);
}

void TestOverlayRenderer::anyChangeDrawsAgain_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change :
         {"x", "width", "rotation", "opacity", "fadeIn", "fadeDelay", "name", "shadow", "fill", "corner", "scale"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// Renders a layer, changes one property and renders again. The layer object stays the same, so the
// second render meets the entry made by the first and has to notice that it no longer fits.
void TestOverlayRenderer::anyChangeDrawsAgain()
{
    QFETCH(QString, change);
    Layer layer = rectangle(QRectF(100, 100, 400, 300), Qt::red);
    renderOnce(*m_renderer, templateOf({layer}), std::nullopt, 1);
    QCOMPARE(m_renderer->drawCount(), 1);

    double scale = kScale;
    // A reference into the layer's content, so the fill and corner cases change the layer itself
    // and not a copy.
    auto &shape = std::get<ShapeContent>(layer.content);
    if (change == "x")
        layer.frame.x += 1;
    else if (change == "width")
        layer.frame.width += 1;
    else if (change == "rotation")
        layer.rotation = 10;
    else if (change == "opacity")
        layer.opacity = 0.5;
    else if (change == "fadeIn")
        layer.fadeIn = 1;
    else if (change == "fadeDelay")
        layer.fadeDelay = 0.5;
    else if (change == "name")
        layer.name = QStringLiteral("renamed");
    else if (change == "shadow")
        layer.shadow.enabled = true;
    else if (change == "fill")
        shape.fill = Fill::solid(RGBA{0, 1, 0, 1});
    else if (change == "corner")
        shape.cornerRadius = 3;
    else if (change == "scale")
        scale = 0.1;
    // One point to the right is 0.05 of a pixel, so the "x" case counts as a change; moves by
    // whole pixels are treated differently, as moveByWholePixelsKeepsBitmap shows. For "scale" the
    // layer is untouched and only the last argument differs.
    renderOnce(*m_renderer, templateOf({layer}), std::nullopt, 1, nullptr, false, scale);
    QCOMPARE(m_renderer->drawCount(), 2);
    // Still one entry: the new bitmap takes the place of the old one and does not pile up beside
    // it.
    QCOMPARE(m_renderer->cachedEntryCount(), 1);
}

// Whether a bitmap can be kept depends on the distance moved in pixels, on both axes at once.
void TestOverlayRenderer::moveByWholePixelsKeepsBitmap_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<bool>("kept");
    // At 0.05 pixels per point, 20 points are one pixel.
    QTest::newRow("one pixel right") << 20.0 << 0.0 << true;
    // −60 × 0.05 = −3 and 40 × 0.05 = 2: whole numbers, and the sign makes no difference.
    QTest::newRow("three left, two down") << -60.0 << 40.0 << true;
    QTest::newRow("half a pixel") << 10.0 << 0.0 << false;
    // One pixel across but 30 × 0.05 = 1.5 down: a fraction on one axis is enough to need a new
    // drawing.
    QTest::newRow("whole and half") << 20.0 << 30.0 << false;
}

// Moves a text and a clock layer by the same distance, then checks both the number of draws and
// the picture. Reusing a bitmap is right only if the result equals a new drawing to the last
// pixel.
void TestOverlayRenderer::moveByWholePixelsKeepsBitmap()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(bool, kept);
    TextContent text;
    text.text = QStringLiteral("Ada");
    text.background.fill = Fill::solid(RGBA{0.2, 0.4, 0.9, 1});
    // The frame starts at 10.15 and 5.05 pixels, off the pixel grid on purpose: a whole-pixel move
    // keeps that fraction, so the antialiased edges stay valid. Shadow and rotation add more soft
    // edges that would show a difference.
    Layer label(QStringLiteral("label"), text, LayerFrame{203, 101, 800, 300});
    label.shadow.enabled = true;
    label.rotation = 7;
    ClockContent clock;
    clock.format = QStringLiteral("HH:mm");
    Layer time(QStringLiteral("clock"), clock, LayerFrame{1000, 600, 400, 200});
    // One fixed time for all renders, so the clock's text cannot change and add a draw of its own.
    const QDateTime date(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC);
    renderOnce(*m_renderer, templateOf({label, time}), std::nullopt, 1, nullptr, false, kScale, kCanvas, date);
    QCOMPARE(m_renderer->drawCount(), 2);
    for (Layer *layer : {&label, &time}) {
        layer->frame.x += dx;
        layer->frame.y += dy;
    }
    const QImage moved
        = renderOnce(*m_renderer, templateOf({label, time}), std::nullopt, 1, nullptr, false, kScale, kCanvas, date);
    // Either both bitmaps are kept, leaving the count at 2, or both layers are drawn again, making
    // 4.
    QCOMPARE(m_renderer->drawCount(), kept ? 2 : 4);
    // Exactly what a renderer without the cached bitmaps makes.
    OverlayRenderer fresh(m_assets.get(), {}, QStringLiteral("en_US"));
    QVERIFY(moved
            == renderOnce(fresh, templateOf({label, time}), std::nullopt, 1, nullptr, false, kScale, kCanvas, date));
}

// Two limits work together: an entry must have gone unused for ten seconds, and a purge that
// follows too soon after the last one does nothing. The times are chosen to tell the two apart.
void TestOverlayRenderer::purgeDropsEntriesUnusedForTenSeconds()
{
    const Template tpl = templateOf({rectangle(QRectF(0, 0, 400, 400), Qt::red)});
    renderOnce(*m_renderer, tpl, std::nullopt, 100);
    m_renderer->purge(100); // first purge: nothing old yet
    QCOMPARE(m_renderer->cachedEntryCount(), 1);
    m_renderer->purge(109.9); // used less than 10 s ago
    QCOMPARE(m_renderer->cachedEntryCount(), 1);
    m_renderer->purge(112); // only 2.1 s since the last purge: nothing runs
    QCOMPARE(m_renderer->cachedEntryCount(), 1);
    // 5.6 s after the last purge that ran, and 15.5 s after the entry was last used at 100, so now
    // both conditions are met.
    m_renderer->purge(115.5);
    QCOMPARE(m_renderer->cachedEntryCount(), 0);

    renderOnce(*m_renderer, tpl, std::nullopt, 116);
    // A reset empties the cache at once, whatever the age of its entries; this one was used just
    // before.
    m_renderer->reset();
    QCOMPARE(m_renderer->cachedEntryCount(), 0);
}

// The margin is the room, in points, that content needs beyond its frame. Rows change the same
// content step by step, so each builds on the settings left by the one before.
void TestOverlayRenderer::contentMargins_data()
{
    QTest::addColumn<LayerContent>("content");
    QTest::addColumn<double>("margin");

    TextContent text;
    text.style.fontSize = 60;
    text.style.stroke.enabled = false;
    text.background.stroke = Stroke{false, RGBA{0, 0, 0, 1}, 4};
    QTest::newRow("text, box outline off") << LayerContent(text) << 27.0;
    // The outline of the letters adds its width to the text's own margin: 27 + 3 = 30.
    text.style.stroke = Stroke{true, RGBA{0, 0, 0, 1}, 3};
    QTest::newRow("text with an outline") << LayerContent(text) << 30.0;
    // The box outline competes with the text margin instead of adding to it: the larger of 30 and
    // 40 counts. It does so although the outline is still switched off here.
    text.background.stroke.width = 40;
    QTest::newRow("wide box outline") << LayerContent(text) << 40.0;
    ShapeContent shape;
    shape.stroke = Stroke{true, RGBA{0, 0, 0, 1}, 7};
    QTest::newRow("shape stroked") << LayerContent(shape) << 7.0;
    // A shape's stroke counts only while enabled, unlike the box outlines of text and ticker,
    // whose width counts either way.
    shape.stroke.enabled = false;
    QTest::newRow("shape unstroked") << LayerContent(shape) << 0.0;
    TickerContent ticker;
    ticker.background.stroke = Stroke{false, RGBA{0, 0, 0, 1}, 5};
    QTest::newRow("ticker") << LayerContent(ticker) << 5.0;
    CameraContent camera;
    camera.border = Stroke{true, RGBA{1, 1, 1, 1}, 10};
    QTest::newRow("camera with border") << LayerContent(camera) << 10.0;
    QTest::newRow("image") << LayerContent(ImageContent{}) << 0.0;
    QTest::newRow("video") << LayerContent(VideoContent{}) << 0.0;
}

void TestOverlayRenderer::contentMargins()
{
    QFETCH(LayerContent, content);
    QFETCH(double, margin);
    QCOMPARE(OverlayRenderer::contentMargin(content), margin);
}

// Expected places of a 1000 by 500 picture in a square of 500. Fit scales by the smaller ratio,
// 0.5, to 500 by 250 and centres it at y = (500 − 250) / 2 = 125. Fill takes the larger ratio, 1,
// and centres at x = (500 − 1000) / 2 = −250.
void TestOverlayRenderer::placeRects_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<QRectF>("placed");
    QTest::newRow("fit letterboxes") << int(ImageFit::fit) << QRectF(0, 125, 500, 250);
    QTest::newRow("fill overflows") << int(ImageFit::fill) << QRectF(-250, 0, 1000, 500);
    QTest::newRow("stretch") << int(ImageFit::stretch) << QRectF(0, 0, 500, 500);
}

void TestOverlayRenderer::placeRects()
{
    QFETCH(int, fit);
    QFETCH(QRectF, placed);
    QCOMPARE(OverlayRenderer::placeRect(QSizeF(1000, 500), ImageFit(fit), QRectF(0, 0, 500, 500)), placed);
    // A source without width has no ratio to scale by; in every mode the answer must be an empty
    // rectangle.
    QVERIFY(OverlayRenderer::placeRect(QSizeF(0, 500), ImageFit(fit), QRectF(0, 0, 500, 500)).isEmpty());
}

void TestOverlayRenderer::clockIsDrawnAgainOnlyWhenItsTextChanges()
{
    ClockContent clock;
    clock.format = QStringLiteral("HH:mm");
    // The zone is set explicitly so that the drawn text does not depend on the machine's own zone.
    clock.timeZoneID = QStringLiteral("UTC");
    const Template tpl = templateOf({Layer(QStringLiteral("clock"), clock, LayerFrame{0, 0, 600, 200})});
    const auto utc = [](int h, int m, int s) { return QDateTime(QDate(2024, 5, 1), QTime(h, m, s), Qt::UTC); };
    // 10:00:05 and 10:00:40 both read "10:00" in this format, so the second render reuses the
    // bitmap; 10:01:00 reads "10:01" and costs the second draw.
    renderOnce(*m_renderer, tpl, std::nullopt, 1, nullptr, false, kScale, kCanvas, utc(10, 0, 5));
    renderOnce(*m_renderer, tpl, std::nullopt, 2, nullptr, false, kScale, kCanvas, utc(10, 0, 40));
    QCOMPARE(m_renderer->drawCount(), 1);
    renderOnce(*m_renderer, tpl, std::nullopt, 3, nullptr, false, kScale, kCanvas, utc(10, 1, 0));
    QCOMPARE(m_renderer->drawCount(), 2);
}

// Each row names one pixel where the first stop must show and one for the last, which pins down
// both the direction of the gradient and its extent.
void TestOverlayRenderer::backgroundKinds_data()
{
    QTest::addColumn<TemplateBackground>("background");
    QTest::addColumn<QPoint>("first"); // pixels that show the first and the last stop
    QTest::addColumn<QPoint>("last");

    const RGBA red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    TemplateBackground linear;
    linear.kind = BackgroundKind::gradient;
    linear.fill = Fill::linear({red, blue}, 0);
    QTest::newRow("linear 0: left to right") << linear << QPoint(0, 27) << QPoint(95, 27);
    linear.fill.angle = 90;
    QTest::newRow("linear 90: top to bottom") << linear << QPoint(48, 0) << QPoint(48, 53);
    linear.fill.angle = 45;
    QTest::newRow("linear 45: corner to corner") << linear << QPoint(0, 0) << QPoint(95, 53);
    TemplateBackground radial = linear;
    // A new fill replaces the 45 degree one copied from above, and only then becomes radial.
    radial.fill = Fill::linear({red, blue}, 0);
    radial.fill.kind = FillKind::radial;
    QTest::newRow("radial: centre to corners") << radial << QPoint(48, 27) << QPoint(0, 0);
}

void TestOverlayRenderer::backgroundKinds()
{
    QFETCH(TemplateBackground, background);
    QFETCH(QPoint, first);
    QFETCH(QPoint, last);
    // A new id for every call, so no background cached under another id can answer.
    const std::optional<QImage> image
        = m_renderer->background(background, QUuid::createUuid(), kScale, QRect(QPoint(0, 0), kCanvas));
    QVERIFY(image);
    QCOMPARE(image->size(), kCanvas);
    // The outermost pixels have their centres half a pixel inside the gradient, so the stops show
    // nearly pure: the limits of 235 and 20 leave room for that, but not for swapped or shifted
    // stops.
    QVERIFY(qRed(image->pixel(first)) > 235);
    QVERIFY(qBlue(image->pixel(first)) < 20);
    QVERIFY(qBlue(image->pixel(last)) > 235);
    QVERIFY(qRed(image->pixel(last)) < 20);
}

// Both rows use the same stops, so the linear and the radial painting are held to the same blend.
void TestOverlayRenderer::backgroundsBlendLikeLayers_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QPoint>("middle"); // where the two stops meet half-way

    // Red to a transparent blue: half-way is a half-transparent purple when
    // the stops blend unpremultiplied, a half-transparent red otherwise.
    const QList<RGBA> stops{RGBA{1, 0, 0, 1}, RGBA{0, 0, 1, 0}};
    QTest::newRow("linear") << Fill::linear(stops, 0) << QPoint(48, 27);
    Fill radial = Fill::linear(stops, 0);
    radial.kind = FillKind::radial;
    // Column 72 is 24 pixels right of the centre, half of the 48 to the edge.
    QTest::newRow("radial") << radial << QPoint(72, 27);
}

// Paints one fill twice, as a template background and as a shape layer covering the canvas, and
// expects the same pixels. A template would otherwise change its look when a gradient moves from
// one to the other.
void TestOverlayRenderer::backgroundsBlendLikeLayers()
{
    QFETCH(Fill, fill);
    QFETCH(QPoint, middle);
    TemplateBackground background;
    background.kind = BackgroundKind::gradient;
    background.fill = fill;
    const std::optional<QImage> backdrop
        = m_renderer->background(background, QUuid::createUuid(), kScale, QRect(QPoint(0, 0), kCanvas));
    QVERIFY(backdrop);

    ShapeContent shape;
    shape.fill = fill;
    const Layer layer(QStringLiteral("gradient"), shape, LayerFrame{0, 0, 1920, 1080});
    QImage drawn(kCanvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and a black canvas would hide the alpha compared below,
    // so the layer is drawn over full transparency.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    m_renderer->render(painter, templateOf({layer}), nullptr, std::nullopt, false, 1, kScale,
                       QDateTime::currentDateTime());
    // Painting has to be finished before the image's pixels are read.
    painter.end();

    for (const QImage &image : {*backdrop, drawn}) {
        // Half-way the colour is (0.5, 0, 0.5) at alpha 0.5. Premultiplied that is 0.25 for red
        // and blue, about 64 of 255, and 128 for alpha. Blending premultiplied stops would give
        // red 128 and blue 0.
        const pixelprobe::Premultiplied p = at(image, middle.x(), middle.y());
        QVERIFY2(std::abs(p.a - 128) <= 6 && std::abs(p.r - 64) <= 6 && std::abs(p.b - 64) <= 6 && p.g == 0,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(p.r).arg(p.g).arg(p.b).arg(p.a)));
    }
    // The same blend everywhere, not only half-way.
    for (int x = 0; x < kCanvas.width(); x += 7) {
        const pixelprobe::Premultiplied b = at(*backdrop, x, middle.y()), l = at(drawn, x, middle.y());
        QVERIFY2(std::abs(b.r - l.r) <= 2 && std::abs(b.b - l.b) <= 2 && std::abs(b.a - l.a) <= 2,
                 qPrintable(QStringLiteral("x %1").arg(x)));
    }
}

// Follows one background through the cache: reused for the same id and fill, replaced when the
// fill changes, and dropped with all the others once more than eight are held.
void TestOverlayRenderer::backgroundsAreCachedAndDroppedPastEight()
{
    TemplateBackground clear;
    clear.kind = BackgroundKind::color;
    // No fill is still a valid background: an image comes back, fully transparent, and it is
    // cached like any other.
    clear.fill = Fill::none();
    const QRect canvas(QPoint(0, 0), kCanvas);
    const QUuid id = QUuid::createUuid();
    const std::optional<QImage> image = m_renderer->background(clear, id, kScale, canvas);
    QVERIFY(image);
    QCOMPARE(pixelprobe::alphaSum(*image, image->rect()), 0);
    m_renderer->background(clear, id, kScale, canvas);
    QCOMPARE(m_renderer->drawCount(), 1);

    TemplateBackground solid;
    solid.kind = BackgroundKind::color;
    solid.fill = Fill::solid(RGBA{0, 1, 0, 1});
    // Same id but another fill, so the cached image no longer fits. It is drawn anew and replaces
    // the clear one, which is why the count below reaches 8 and not 9.
    QCOMPARE(m_renderer->background(solid, id, kScale, canvas)->pixel(5, 5), qRgb(0, 255, 0));
    QCOMPARE(m_renderer->drawCount(), 2);
    for (int i = 0; i < 7; ++i)
        m_renderer->background(solid, QUuid::createUuid(), kScale, canvas);
    // One background under the first id and seven under new ones make eight, which a purge still
    // tolerates.
    m_renderer->purge(10);
    QCOMPARE(m_renderer->cachedBackgroundCount(), 8);
    // The ninth passes the limit, and the next purge removes all of them, not just the oldest. It
    // comes ten seconds after the last, long enough to run.
    m_renderer->background(solid, QUuid::createUuid(), kScale, canvas);
    m_renderer->purge(20);
    QCOMPARE(m_renderer->cachedBackgroundCount(), 0);
}

// A background whose picture is absent yields nothing, and that failure must not be remembered:
// the same id and settings have to succeed as soon as the file exists.
void TestOverlayRenderer::missingImageBackgroundIsTriedAgain()
{
    TemplateBackground picture;
    picture.kind = BackgroundKind::image;
    picture.assetID = QStringLiteral("LATER.png");
    picture.fit = ImageFit::stretch;
    const QRect canvas(QPoint(0, 0), kCanvas);
    const QUuid id = QUuid::createUuid();
    QVERIFY(!m_renderer->background(picture, id, kScale, canvas));
    put(QStringLiteral("LATER.png"), testpictures::encoded(testpictures::solid(QSize(4, 4), Qt::red), "PNG"));
    const std::optional<QImage> image = m_renderer->background(picture, id, kScale, canvas);
    QVERIFY(image);
    // The 4 by 4 picture is stretched over the whole canvas, so opposite corners must both be red.
    QCOMPARE(image->pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image->pixel(95, 53), qRgb(255, 0, 0));
}

// The class with Q_OBJECT is declared in this source file, so its moc output is included at the
// end, where the class is already known.
QTEST_MAIN(TestOverlayRenderer)
#include "tst_overlayrenderer.moc"
