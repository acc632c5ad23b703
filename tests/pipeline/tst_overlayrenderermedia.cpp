// The overlay renderer with moving and outside content: animations, tickers,
// the camera layer, videos, and bitmaps drawn ahead of the first frame.

#include "Quorvel/pipeline/OverlayRenderer.h"
#include "tests/pipeline/OverlayRendererFixture.h"
#include "tests/store/TestPictures.h"
#include "tests/support/PollFor.h"

#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>

using namespace quorvel;
using namespace quorvel::test;

// Checks content that changes with time or comes from outside the template, again by single pixels
// and by the renderer's counters. Media time is passed in as a plain number, so animations,
// tickers and videos can be put at an exact moment without waiting. Video frames are the exception
// in one respect: they are polled for at a fixed media time until the wanted one appears. The last
// two tests compare a renderer that got its bitmaps through prepare, partly from another thread,
// with one that draws everything itself. Small helpers between the tests build the layers they
// share.
class TestOverlayRendererMedia : public QObject, protected OverlayRendererFixture {
    Q_OBJECT

private slots:
    void init();

    void animationShowsTheFrameOfTheMediaTime();
    void animationKeepsAtMostOneHundredTwentyFrames();
    void tickerOffsets_data();
    void tickerOffsets();
    void tickerWithoutInnerBoxShowsOnlyItsBox();
    void tickerScrollsInsideItsBox();
    void cameraLayerShowsTheCameraInItsShape();
    void cameraLayerWithoutPictureShowsBlackOrPlaceholder();
    void fadingCameraLayerFadesAsOnePicture();
    void videoLayerShowsTheFrameOfItsTimeAndLoops();
    void videoLayerRestartsWhenActivationChanges();
    void videoWithoutFileShowsMissingMediaBox();
    void videoBlendedStraightMatchesThePainters_data();
    void videoBlendedStraightMatchesThePainters();
    void preparedBitmapsSpareTheFirstFrame();
    void preparingWhileRenderingChangesNothing();
};

void TestOverlayRendererMedia::init()
{
    // Video sources, kept animation frames and draw counts belong to a renderer, so a new one for
    // every test and data row keeps them from carrying over.
    makeRenderer();
}

namespace {

// An animation of `count` frames, 0.1 s each; frame i is (i, 0, 255 − i).
QByteArray countingAnimation(int count)
{
    // The red value doubles as the frame number, so one pixel tells which frame is showing. QColor
    // takes channels up to 255, which limits count to 256.
    std::vector<testpictures::ApngFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back({testpictures::solid(QSize(4, 4), QColor(i, 0, 255 - i)), 0, 0, 1, 10, 0, 0});
    return testpictures::apng(QSize(4, 4), frames);
}

// Stretched over the whole canvas, so any pixel can be probed for the frame's colour.
Layer pictureLayer(const QString &assetID)
{
    ImageContent content;
    content.assetID = assetID;
    content.fit = ImageFit::stretch;
    return Layer(QStringLiteral("picture"), content, LayerFrame{0, 0, 1920, 1080});
}

} // namespace

// An animation follows the media time alone: the first render passes an activation time and the
// others none, yet all land on the frame given by the time modulo the length of a run.
void TestOverlayRendererMedia::animationShowsTheFrameOfTheMediaTime()
{
    put(QStringLiteral("COUNT.png"), countingAnimation(5));
    const Template tpl = templateOf({pictureLayer(QStringLiteral("COUNT.png"))});
    // 0.5 s per run: 7.25 s is 0.25 s into a run, frame 2; activation plays no part.
    QCOMPARE(qRed(renderOnce(*m_renderer, tpl, 7.0, 7.25).pixel(48, 27)), 2);
    // 7.45 is 0.45 s into a run of 0.5 s, the last frame; 7.51 is 0.01 s into the next run, back
    // at frame 0.
    QCOMPARE(qRed(renderOnce(*m_renderer, tpl, std::nullopt, 7.45).pixel(48, 27)), 4);
    QCOMPARE(qRed(renderOnce(*m_renderer, tpl, std::nullopt, 7.51).pixel(48, 27)), 0);
    // Frames 2, 4 and 0 have been shown, and each is kept on its own under the layer's id.
    QCOMPARE(m_renderer->cachedAnimationFrames(tpl.layers[0].id), 3);
    const int drawn = m_renderer->drawCount();
    // 9.25 is again 0.25 s into a run. Frame 2 is already kept, so the draw count must not move.
    QCOMPARE(qRed(renderOnce(*m_renderer, tpl, std::nullopt, 9.25).pixel(48, 27)), 2);
    QCOMPARE(m_renderer->drawCount(), drawn);
}

// The cap limits the memory one long animation can take. Frames beyond it are still shown
// correctly but are not stored.
void TestOverlayRendererMedia::animationKeepsAtMostOneHundredTwentyFrames()
{
    put(QStringLiteral("LONG.png"), countingAnimation(150));
    const Template tpl = templateOf({pictureLayer(QStringLiteral("LONG.png"))});
    // Each time lies in the middle of its frame, 0.05 s from either edge, so floating-point
    // rounding cannot tip it into a neighbouring frame.
    for (int i = 0; i < 150; ++i)
        QCOMPARE(qRed(renderOnce(*m_renderer, tpl, std::nullopt, i * 0.1 + 0.05).pixel(1, 1)), i);
    QCOMPARE(m_renderer->cachedAnimationFrames(tpl.layers[0].id), 120);
    QCOMPARE(m_renderer->drawCount(), 150);
    // Kept frames cost nothing; the later 30 are drawn every time they show.
    renderOnce(*m_renderer, tpl, std::nullopt, 15 + 10.05);
    // One run lasts 15 s, so 25.05 s falls on frame 100, one of the 120 kept.
    QCOMPARE(m_renderer->drawCount(), 150);
    // 28.05 s falls on frame 130, past the cap, so it costs one more draw.
    renderOnce(*m_renderer, tpl, std::nullopt, 15 + 13.05);
    QCOMPARE(m_renderer->drawCount(), 151);
}

// The offset is the time multiplied by the speed, wrapped into the range from 0 up to the width:
// 1000.5 × 140 = 140070, which is 200 widths of 700 and 70 over. With negative speed the remainder
// of −70 wraps to 630, so the offset never turns negative.
void TestOverlayRendererMedia::tickerOffsets_data()
{
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("offset");
    QTest::newRow("leftwards") << 1000.5 << 140.0 << 700.0 << 70.0;
    QTest::newRow("rightwards") << 1000.5 << -140.0 << 700.0 << 630.0;
    QTest::newRow("standing") << 1000.5 << 0.0 << 700.0 << 0.0;
}

void TestOverlayRendererMedia::tickerOffsets()
{
    QFETCH(double, now);
    QFETCH(double, speed);
    QFETCH(double, width);
    QFETCH(double, offset);
    QCOMPARE(OverlayRenderer::tickerOffset(now, speed, width), offset);
}

namespace {

// White text on a blue box across the canvas, in pixel rows 17 to 36. Red is zero in the box, so a
// red channel above zero can come only from the text. Rounded corners, outlines and the like are
// off to keep the probed pixels plain.
Layer tickerLayer(double padding, double edgeFade)
{
    TickerContent ticker;
    ticker.text = QStringLiteral("MMMM");
    ticker.separator = QStringLiteral(" ");
    ticker.style.fontFamily = QStringLiteral("DejaVu Sans");
    ticker.style.fontSize = 400;
    ticker.style.fill = Fill::solid(RGBA{1, 1, 1, 1});
    ticker.style.stroke.enabled = false;
    ticker.background.fill = Fill::solid(RGBA{0, 0, 1, 1});
    ticker.background.stroke.enabled = false;
    ticker.background.cornerRadius = 0;
    ticker.padding = padding;
    ticker.edgeFade = edgeFade;
    // 1000 points a second is 50 pixels a second, enough for a visible shift between the times
    // used below.
    ticker.speed = 1000;
    return Layer(QStringLiteral("ticker"), ticker, LayerFrame{0, 340, 1920, 400});
}

} // namespace

// A padding of 1000 on both sides exceeds the width of 1920, so no room is left for text. The box
// itself must still be drawn, and nothing else.
void TestOverlayRendererMedia::tickerWithoutInnerBoxShowsOnlyItsBox()
{
    Layer ticker = tickerLayer(1000, 0);
    ticker.rotation = 30; // drawn level all the same
    const QImage out = renderOnce(*m_renderer, templateOf({ticker}), std::nullopt, 3);
    // Columns 1 and 94 also prove the box is level: turned by 30 degrees, its axis would be about
    // 23 pixels away from them, while the box reaches only 10 from its axis.
    for (int x : {1, 48, 94})
        QCOMPARE(out.pixel(x, 27), qRgb(0, 0, 255));
    // Above the box, which starts at row 17, the canvas stays black.
    QCOMPARE(out.pixel(48, 10), qRgb(0, 0, 0));
}

void TestOverlayRendererMedia::tickerScrollsInsideItsBox()
{
    // A padding of 200 points is 10 pixels, so text may show from column 10 up to column 86.
    const Template tpl = templateOf({tickerLayer(200, 0)});
    // Text shows only inside the padding; the strip moves between frames.
    const QImage a = renderOnce(*m_renderer, tpl, std::nullopt, 3);
    const QImage b = renderOnce(*m_renderer, tpl, std::nullopt, 3.3);
    // Counts clearly white pixels in the columns x0 to x1, both included, over the rows inside the
    // box.
    const auto whiteIn = [](const QImage &image, int x0, int x1) {
        int count = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = 18; y < 36; ++y)
                count += qRed(image.pixel(x, y)) > 128 ? 1 : 0;
        return count;
    };
    // The ranges stop a pixel or more short of the text area on either side, so soft glyph edges
    // do not disturb the zero.
    QCOMPARE(whiteIn(a, 0, 8), 0);
    QCOMPARE(whiteIn(a, 88, 95), 0);
    QVERIFY(whiteIn(a, 12, 84) > 0);
    QVERIFY(a != b);
    // In 0.3 s the strip moves 15 pixels, but scrolling only shifts a finished bitmap: the count
    // must stay the same.
    const int drawn = m_renderer->drawCount();
    renderOnce(*m_renderer, tpl, std::nullopt, 3.6);
    QCOMPARE(m_renderer->drawCount(), drawn);
}

namespace {

// Serves both as a camera picture and as a canvas to draw on, filled at once because a new QImage
// has undefined pixels.
QImage solidCanvas(QColor colour)
{
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// In pixels the frame runs from column 24 to 72 and from row 13.5 to 40.5. The border of 40 points
// is two pixels wide and green, so it cannot be mistaken for a red or white camera picture.
Layer cameraLayer(ShapeType shape)
{
    CameraContent camera;
    camera.shape = shape;
    camera.cornerRadius = 0;
    camera.fit = ImageFit::fill;
    camera.border = Stroke{true, RGBA{0, 1, 0, 1}, 40};
    return Layer(QStringLiteral("camera"), camera, LayerFrame{480, 270, 960, 540});
}

} // namespace

void TestOverlayRendererMedia::cameraLayerShowsTheCameraInItsShape()
{
    const QImage camera = solidCanvas(Qt::red);
    const QImage out = renderOnce(*m_renderer, templateOf({cameraLayer(ShapeType::ellipse)}), std::nullopt, 1, &camera);
    QCOMPARE(out.pixel(48, 27), qRgb(255, 0, 0)); // the middle
    // Inside the frame but well outside the ellipse: about 0.9 of the half width and 0.85 of the
    // half height from the centre, and the squares add up to more than 1.
    QCOMPARE(out.pixel(26, 15), qRgb(0, 0, 0)); // the frame's corner, outside the ellipse
    QCOMPARE(out.pixel(5, 5), qRgb(0, 0, 0)); // outside the layer
    QCOMPARE(out.pixel(24, 27), qRgb(0, 255, 0)); // the border on the frame's left edge
    // A triangle shows the camera in a rectangle.
    const QImage triangle
        = renderOnce(*m_renderer, templateOf({cameraLayer(ShapeType::triangle)}), std::nullopt, 1, &camera);
    // Close to the frame's top left corner, just inside the border: red here means that the
    // picture fills the corners.
    QCOMPARE(triangle.pixel(27, 16), qRgb(255, 0, 0));
}

// Tells three states apart on a white canvas: no camera and no placeholder gives black, the
// placeholder gives some other colour, and a camera picture wins over both.
void TestOverlayRendererMedia::cameraLayerWithoutPictureShowsBlackOrPlaceholder()
{
    Layer layer = cameraLayer(ShapeType::rectangle);
    // The border is switched off so that the pixels depend on the picture area alone.
    std::get<CameraContent>(layer.content).border.enabled = false;
    QImage white = solidCanvas(Qt::white);
    const Template tpl = templateOf({layer});
    // Every call draws on its own copy of the white canvas. On white, a black area is certain to
    // have been painted, which the usual black canvas could not show.
    auto over = [&](const QImage *camera, bool placeholder) {
        QImage out = white.copy();
        QPainter p(&out);
        m_renderer->render(p, tpl, camera, std::nullopt, placeholder, 1, kScale, QDateTime::currentDateTime());
        return out;
    };
    QCOMPARE(over(nullptr, false).pixel(30, 20), qRgb(0, 0, 0));
    const QRgb placeholder = over(nullptr, true).pixel(30, 20);
    // The exact placeholder colour is left open; it must only differ from the black base and from
    // the untouched canvas.
    QVERIFY(placeholder != qRgb(0, 0, 0) && placeholder != qRgb(255, 255, 255));
    // As soon as a camera picture comes, it shows.
    const QImage camera = solidCanvas(Qt::red);
    QCOMPARE(over(&camera, true).pixel(30, 20), qRgb(255, 0, 0));
    // Outside the layer's frame the canvas is left alone, even with a camera picture.
    QCOMPARE(over(&camera, true).pixel(5, 5), qRgb(255, 255, 255));
}

// Base and camera have to be put together first and then faded as one. Fading them one after the
// other would let the black base through.
void TestOverlayRendererMedia::fadingCameraLayerFadesAsOnePicture()
{
    Layer layer = cameraLayer(ShapeType::rectangle);
    std::get<CameraContent>(layer.content).border.enabled = false;
    layer.opacity = 0.5;
    const QImage camera = solidCanvas(Qt::red);
    QImage out = solidCanvas(Qt::white);
    QPainter p(&out);
    m_renderer->render(p, templateOf({layer}), &camera, std::nullopt, false, 1, kScale, QDateTime::currentDateTime());
    p.end();
    // Half the camera over half the white: the black base beneath the camera does not show.
    const QRgb mid = out.pixel(48, 27);
    // Half red over half white is 255 in red and 128 in green. A black base faded on its own would
    // first turn the white to 128, and the red over it would give about 191 and 64.
    QVERIFY(std::abs(qRed(mid) - 255) <= 2);
    QVERIFY(std::abs(qGreen(mid) - 128) <= 2);
}

namespace {

// Red in the left half of the fixture's frame N is N × 25.
int videoFrameNumber(const QImage &out)
{
    const int red = qRed(out.pixel(20, 27));
    return (red + 12) / 25;
}

// Fills the canvas, so the column probed by videoFrameNumber falls in the red half of the video.
Layer videoLayer(bool loop)
{
    VideoContent video;
    video.assetID = QStringLiteral("alpha-10frames.mov");
    video.fit = ImageFit::stretch;
    video.loop = loop;
    return Layer(QStringLiteral("video"), video, LayerFrame{0, 0, 1920, 1080});
}

} // namespace

// Follows one source through its life: made on the first render, asked for frames in its first run
// and beyond the end, and finally dropped by a purge.
void TestOverlayRendererMedia::videoLayerShowsTheFrameOfItsTimeAndLoops()
{
    const Template tpl = templateOf({videoLayer(true)});
    const double t0 = 50;
    // The first call makes the source, playing from t0.
    renderOnce(*m_renderer, tpl, t0, t0);
    // Frames last 0.1 s, so 0.45 s shows frame 4. The media time stays fixed while polling, so
    // however long the frame takes to arrive, the expected number does not change.
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 0.45)); }, 4), 4);
    const QImage four = renderOnce(*m_renderer, tpl, t0, t0 + 0.45);
    QCOMPARE(four.pixel(80, 27), qRgb(0, 0, 0)); // transparent right half: the base shows
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 0.95)); }, 9), 9);
    // Past the end it starts over.
    QVERIFY(testing::pollUntil([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 1.2)); },
                               [](int n) { return n < 5; })
            < 5);
    // All these renders, the loop included, were served by one source for the layer.
    QCOMPARE(m_renderer->videoSourceCount(), 1);
    // The layer was last rendered more than 18 s before this time, so its source is let go.
    m_renderer->purge(t0 + 20);
    QCOMPARE(m_renderer->videoSourceCount(), 0);
}

// The activation time is what ties a video to its start: a new one begins the video again, while
// other changes to the layer leave it running.
void TestOverlayRendererMedia::videoLayerRestartsWhenActivationChanges()
{
    Template tpl = templateOf({videoLayer(false)});
    const double t0 = 50;
    renderOnce(*m_renderer, tpl, t0, t0);
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 0.75)); }, 7), 7);
    // A change of fit keeps it running.
    std::get<VideoContent>(tpl.layers[0].content).cornerRadius = 20;
    // It is the corner radius that changes here. A restarted video would still be showing time
    // from its new start, but with the activation left at t0 playback goes on from frame 7 to 8.
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 0.85)); }, 8), 8);
    // Replayed fades start it over.
    const double t1 = t0 + 1;
    renderOnce(*m_renderer, tpl, t1, t1);
    // Counted from t0 this moment would be 1.25 s, past the end and stuck at frame 9, so frame 2
    // can come only from a restart at t1.
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t1, t1 + 0.25)); }, 2), 2);
    // Without looping the last frame stays.
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t1, t1 + 0.95)); }, 9), 9);
    // Half a second beyond the end: time runs on, the picture does not.
    QCOMPARE(videoFrameNumber(renderOnce(*m_renderer, tpl, t1, t1 + 1.5)), 9);
}

// Each file format is checked at a plain size, at a frame that sticks out over the left and bottom
// edges of the canvas, and half faded, so scaling, clipping and opacity are all compared.
void TestOverlayRendererMedia::videoBlendedStraightMatchesThePainters_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<LayerFrame>("frame");
    QTest::addColumn<double>("opacity");
    for (const char *file : {"alpha-10frames.mov", "alpha-10frames.webm"}) {
        QTest::addRow("%s, whole canvas", file) << QString::fromLatin1(file) << LayerFrame{0, 0, 1920, 1080} << 1.0;
        QTest::addRow("%s, larger, past the edges", file)
            << QString::fromLatin1(file) << LayerFrame{-300, 400, 1700, 1700} << 1.0;
        QTest::addRow("%s, faded", file) << QString::fromLatin1(file) << LayerFrame{100, 50, 1500, 900} << 0.5;
    }
}

// A video frame can reach the canvas by different routes, and the choice between them must not be
// visible. The same frame is drawn three times on one renderer and the results must agree exactly.
void TestOverlayRendererMedia::videoBlendedStraightMatchesThePainters()
{
    QFETCH(QString, file);
    QFETCH(LayerFrame, frame);
    QFETCH(double, opacity);
    Layer layer = videoLayer(false);
    // Replaces the file before the first render, so the source is made for the file of this row.
    std::get<VideoContent>(layer.content).assetID = file;
    // Five seconds is far past the end, so with looping off every render from here on shows the
    // same last frame.
    const double t0 = 50, now = t0 + 5;
    // Played to its end, the last frame stays.
    renderOnce(*m_renderer, templateOf({layer}), t0, t0);
    QCOMPARE(
        testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, templateOf({layer}), t0, now)); }, 9),
        9);

    // A background that shows through unevenly.
    QImage background(kCanvas, QImage::Format_ARGB32_Premultiplied);
    // Every pixel differs from its neighbours, so a shift by one pixel or a wrong blend shows.
    // With 96 columns and 54 rows the channels stay in range: at most 190 and 212, and no lower
    // than 65.
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < background.width(); ++x)
            background.setPixel(x, y, qRgb(x * 2, y * 4, 255 - x * 2));
    // The frame and opacity of the row come in only now, because reading the frame number above
    // needs the video over the full canvas at full strength.
    layer.frame = frame;
    layer.opacity = opacity;
    const Template tpl = templateOf({layer});
    const auto render = [&](bool clipped) {
        QImage out = background.copy();
        QPainter painter(&out);
        // A clip keeps the drawing in the painter's hands: nothing is
        // blended straight into the image.
        if (clipped)
            painter.setClipRect(out.rect());
        m_renderer->render(painter, tpl, nullptr, t0, false, now, kScale, QDateTime::currentDateTime());
        return out;
    };
    // The frame is scaled as it is blended, then scaled for the painter,
    // then (drawn a third time) placed into a picture that is blended.
    const QImage straight = render(false);
    const QImage painted = render(true);
    const QImage placed = render(false);
    // Without this, three renders that drew nothing would agree as well.
    QVERIFY(straight != background);
    QCOMPARE(straight, painted);
    QCOMPARE(straight, placed);
}

// A missing file must show something in place of the video, so the gap is noticed, and must not
// leave a source behind.
void TestOverlayRendererMedia::videoWithoutFileShowsMissingMediaBox()
{
    Layer layer = videoLayer(true);
    std::get<VideoContent>(layer.content).assetID = QStringLiteral("NOWHERE.mov");
    const QImage out = renderOnce(*m_renderer, templateOf({layer}), std::nullopt, 1);
    QVERIFY(out.pixel(48, 27) != qRgb(0, 0, 0));
    QCOMPARE(m_renderer->videoSourceCount(), 0);
}

namespace {

// A template of every kind prepare draws ahead: a background, a fading
// label, a still and an animated picture, a ticker, a clock, a hidden layer.
Template preparedKinds()
{
    // The order matters to a later test, which reaches the label as layers[1], right after this
    // rectangle.
    Template tpl = templateOf({rectangle(QRectF(0, 0, 400, 400), Qt::red)});
    TemplateBackground background;
    background.kind = BackgroundKind::gradient;
    background.fill = Fill::linear({RGBA{1, 0, 0, 1}, RGBA{0, 0, 1, 1}}, 30);
    tpl.background = background;
    TextContent text;
    text.text = QStringLiteral("Ada");
    Layer label(QStringLiteral("label"), text, LayerFrame{100, 600, 800, 200});
    label.shadow.enabled = true;
    label.fadeIn = 2;
    tpl.layers << label;
    Layer still = pictureLayer(QStringLiteral("STILL.png"));
    still.frame = LayerFrame{1200, 100, 400, 400};
    tpl.layers << still << pictureLayer(QStringLiteral("MOVING.png"));
    TickerContent ticker;
    ticker.text = QStringLiteral("News of the day");
    tpl.layers << Layer(QStringLiteral("ticker"), ticker, LayerFrame{0, 980, 1920, 100});
    ClockContent clock;
    clock.format = QStringLiteral("HH:mm");
    clock.timeZoneID = QStringLiteral("UTC");
    tpl.layers << Layer(QStringLiteral("clock"), clock, LayerFrame{1500, 40, 400, 120});
    Layer hidden = rectangle(QRectF(0, 0, 1920, 1080), Qt::green);
    // A hidden layer is there to show that preparing and rendering agree on what to leave out;
    // drawing it in only one of them would upset the counts.
    hidden.isHidden = true;
    tpl.layers << hidden;
    return tpl;
}

// Background first, then the layers, as one picture. The activation is fixed at 0, so now is also
// the time since activation. The template must have a background, since it is dereferenced
// unchecked.
QImage renderWithBackground(OverlayRenderer &renderer, const Template &tpl, double now, const QDateTime &date)
{
    QImage out = blackCanvas();
    QPainter painter(&out);
    // The template's id names the background in the cache, so a background prepared under that id
    // can be found again here.
    if (const std::optional<QImage> background
        = renderer.background(*tpl.background, tpl.id, kScale, QRect(QPoint(0, 0), kCanvas)))
        painter.drawImage(QPoint(0, 0), *background);
    renderer.render(painter, tpl, nullptr, 0.0, false, now, kScale, date);
    painter.end();
    return out;
}

} // namespace

void TestOverlayRendererMedia::preparedBitmapsSpareTheFirstFrame()
{
    put(QStringLiteral("STILL.png"), testpictures::encoded(testpictures::solid(QSize(8, 8), Qt::yellow), "PNG"));
    put(QStringLiteral("MOVING.png"), countingAnimation(3));
    const Template tpl = preparedKinds();
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0, 5), Qt::UTC);

    // What a renderer draws without preparation, once the label is in.
    const QImage expected = renderWithBackground(*m_renderer, tpl, 3.25, date);
    // The measure for the rest of the test: what one full picture costs without help, background
    // included.
    const int drawnWhenShown = m_renderer->drawCount();

    OverlayRenderer prepared(m_assets.get(), {}, QStringLiteral("en_US"));
    // Prepared on another thread but drawn from on this one. The join comes before the count is
    // read, so all of the preparation has finished by then.
    std::thread([&] { prepared.prepare(tpl, kScale, QRect(QPoint(0, 0), kCanvas), date); }).join();
    const int drawnAhead = prepared.drawCount();
    // All but the animation's frame, which is drawn as it shows.
    QCOMPARE(drawnAhead, drawnWhenShown - 1);
    // The first frame, with the label still faded out, draws nothing but the
    // animation's frame (the same one as at 3.25 s); the label waits for its
    // turn.
    renderWithBackground(prepared, tpl, 0.55, date);
    // The three frames of the animation make a run of 0.3 s. Both 0.55 and 3.25 lie 0.25 s into a
    // run, so both show frame 2 and it is drawn once.
    QCOMPARE(prepared.drawCount(), drawnAhead + 1);
    QVERIFY(renderWithBackground(prepared, tpl, 3.25, date) == expected);
    QCOMPARE(prepared.drawCount(), drawnAhead + 1);

    // A later preparation replaces what waits; a reset drops it.
    OverlayRenderer replaced(m_assets.get(), {}, QStringLiteral("en_US"));
    // Each preparation drops what the one before left waiting, so the third finds nothing to
    // reuse. That makes drawnAhead, then 1 for the lone rectangle, then drawnAhead again.
    replaced.prepare(tpl, kScale, QRect(QPoint(0, 0), kCanvas), date);
    replaced.prepare(templateOf({rectangle(QRectF(0, 0, 10, 10), Qt::blue)}), kScale, QRect(QPoint(0, 0), kCanvas),
                     date);
    replaced.prepare(tpl, kScale, QRect(QPoint(0, 0), kCanvas), date);
    const int afterReplacing = replaced.drawCount();
    QCOMPARE(afterReplacing, 2 * drawnAhead + 1);
    replaced.reset();
    QVERIFY(renderWithBackground(replaced, tpl, 3.25, date) == expected);
    // After the reset the render pays the full price, as a renderer without any preparation does.
    QCOMPARE(replaced.drawCount(), afterReplacing + drawnWhenShown);
}

// One thread keeps preparing while this one renders and now and then resets. Whatever the timing,
// each picture must equal the one from a renderer left in peace.
void TestOverlayRendererMedia::preparingWhileRenderingChangesNothing()
{
    put(QStringLiteral("STILL.png"), testpictures::encoded(testpictures::solid(QSize(8, 8), Qt::yellow), "PNG"));
    put(QStringLiteral("MOVING.png"), countingAnimation(3));
    Template tpl = preparedKinds();
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0, 5), Qt::UTC);
    // Made by a separate renderer before the second thread starts, so the reference cannot be
    // touched by the race.
    const QImage expected = renderWithBackground(*m_renderer, tpl, 3.25, date);

    OverlayRenderer renderer(m_assets.get(), {}, QStringLiteral("en_US"));
    // Written here and read by the other thread, hence atomic. The loop looks at it between
    // preparations, so one already begun is completed first.
    std::atomic<bool> done{false};
    std::thread preparing([&] {
        // Alternates two templates that share layer ids, so frames keep
        // finding entries to take or to throw away.
        Template other = tpl;
        // The copy keeps the layer ids and changes only the label's text, so an entry waiting
        // under that id may belong to the wrong text and has to be recognised as such.
        std::get<TextContent>(other.layers[1].content).text = QStringLiteral("Bea");
        for (int i = 0; !done; ++i)
            renderer.prepare(i % 2 ? tpl : other, kScale, QRect(QPoint(0, 0), kCanvas), date);
    });
    // The result is collected and not checked inside the loop: a failing QVERIFY returns at once,
    // and destroying a thread that has not been joined ends the program.
    bool same = true;
    for (int i = 0; i < 40 && same; ++i) {
        if (i % 10 == 0)
            renderer.reset();
        same = renderWithBackground(renderer, tpl, 3.25, date) == expected;
    }
    // First the flag, then the join; the other way round the join would wait for ever.
    done = true;
    preparing.join();
    QVERIFY(same);
}

// Drawing text needs a running GUI application, which this macro sets up before the tests start.
QTEST_MAIN(TestOverlayRendererMedia)
#include "tst_overlayrenderermedia.moc"
