#include "Quorvel/pipeline/OverlayRenderer.h"
#include "Quorvel/store/AssetLibrary.h"

#include "tests/store/TestPictures.h"
#include "tests/pipeline/PixelProbe.h"

#include "tests/support/PollFor.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>

using namespace quorvel;

namespace {

// A 96 × 54 output: 1/20 pixel per design point.
constexpr double kScale = 0.05;
const QSize kCanvas(96, 54);

Layer rectangle(const QRectF &frame, const QColor &colour)
{
    ShapeContent shape;
    shape.shape = ShapeType::rectangle;
    shape.fill = Fill::solid(RGBA{colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()});
    return Layer(QStringLiteral("box"), shape, LayerFrame{frame.x(), frame.y(), frame.width(), frame.height()});
}

Template templateOf(const QList<Layer> &layers)
{
    Template tpl(QStringLiteral("t"));
    tpl.layers = layers;
    return tpl;
}

QImage blackCanvas(QSize size = kCanvas)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

QImage renderOnce(OverlayRenderer &renderer, const Template &tpl, std::optional<double> activatedAt, double now,
                  const QImage *camera = nullptr, bool placeholder = false, double scale = kScale,
                  QSize size = kCanvas, const QDateTime &date = QDateTime::currentDateTime())
{
    QImage out = blackCanvas(size);
    QPainter painter(&out);
    renderer.render(painter, tpl, camera, activatedAt, placeholder, now, scale, date);
    painter.end();
    return out;
}

pixelprobe::Premultiplied at(const QImage &image, int x, int y)
{
    return pixelprobe::premultipliedAt(image, x, y);
}

} // namespace

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(LayerContent)
Q_DECLARE_METATYPE(TemplateBackground)
Q_DECLARE_METATYPE(Fill)

class TestOverlayRenderer : public QObject {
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
    void preparedBitmapsSpareTheFirstFrame();
    void preparingWhileRenderingChangesNothing();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AssetLibrary> m_assets;
    std::unique_ptr<OverlayRenderer> m_renderer;
    QString m_videoDir = QStringLiteral(QUORVEL_TEST_DATA);

    void put(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(testpictures::writeFile(m_dir.filePath(name), bytes));
    }
};

void TestOverlayRenderer::init()
{
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.path();
    m_assets = std::make_unique<AssetLibrary>([folder](const QString &id) -> std::optional<QString> {
        const QString path = folder + QLatin1Char('/') + id;
        return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
    });
    const QString videos = m_videoDir;
    m_renderer = std::make_unique<OverlayRenderer>(
        m_assets.get(),
        [videos](const QString &id) -> std::optional<QString> {
            const QString path = videos + QLatin1Char('/') + id;
            return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
        },
        QStringLiteral("en_US"));
}

void TestOverlayRenderer::laterLayersDrawOnTop()
{
    const Layer red = rectangle(QRectF(0, 0, 1200, 1080), Qt::red);
    const Layer blue = rectangle(QRectF(720, 0, 1200, 1080), Qt::blue);
    const QImage out = renderOnce(*m_renderer, templateOf({red, blue}), std::nullopt, 1);
    QCOMPARE(out.pixel(10, 27), qRgb(255, 0, 0));
    QCOMPARE(out.pixel(50, 27), qRgb(0, 0, 255)); // overlap: the later one
    QCOMPARE(out.pixel(90, 27), qRgb(0, 0, 255));

    const QImage swapped = renderOnce(*m_renderer, templateOf({blue, red}), std::nullopt, 1);
    QCOMPARE(swapped.pixel(50, 27), qRgb(255, 0, 0));
    QVERIFY(renderOnce(*m_renderer, Template(), std::nullopt, 1) == blackCanvas());
}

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
    QTest::newRow("fade at a quarter: smoothstep") << 1.0 << 4.0 << 0.0 << std::optional<double>(now - 1)
                                                   << 0.15625;
    QTest::newRow("fade done") << 1.0 << 2.0 << 0.0 << std::optional<double>(now - 2) << 1.0;
    QTest::newRow("delay 1, fade 2, 2 s in") << 0.8 << 2.0 << 1.0 << std::optional<double>(now - 2) << 0.4;
    QTest::newRow("still in its delay") << 1.0 << 2.0 << 3.0 << std::optional<double>(now - 2) << 0.0;
    QTest::newRow("no fade: full at the delay") << 1.0 << 0.0 << 1.0 << std::optional<double>(now - 1) << 1.0;
    QTest::newRow("no activation: plain opacity") << 0.6 << 2.0 << 5.0 << std::optional<double>() << 0.6;
    QTest::newRow("opacity 0.001 not drawn") << 0.001 << 0.0 << 0.0 << std::optional<double>() << 0.0;
    QTest::newRow("opacity 0.9995 drawn full") << 0.9995 << 0.0 << 0.0 << std::optional<double>() << 1.0;
    QTest::newRow("opacity not a number") << std::nan("") << 0.0 << 0.0 << std::optional<double>() << 0.0;
}

void TestOverlayRenderer::fadeAndOpacity()
{
    QFETCH(double, opacity);
    QFETCH(double, fadeIn);
    QFETCH(double, fadeDelay);
    QFETCH(std::optional<double>, activatedAt);
    QFETCH(double, alpha);

    Layer white = rectangle(QRectF(0, 0, 1920, 1080), Qt::white);
    white.opacity = opacity;
    white.fadeIn = fadeIn;
    white.fadeDelay = fadeDelay;
    const QImage out = renderOnce(*m_renderer, templateOf({white}), activatedAt, 100);
    QVERIFY(std::abs(at(out, 48, 27).r - 255 * alpha) <= 2);
    QCOMPARE(at(out, 48, 27).a, 255);
}

void TestOverlayRenderer::skippedLayersTouchNoCache()
{
    Layer hidden = rectangle(QRectF(0, 0, 1920, 1080), Qt::white);
    hidden.isHidden = true;
    Layer waiting = rectangle(QRectF(0, 0, 1920, 1080), Qt::white);
    waiting.fadeDelay = 3;
    CameraContent webcam;
    Layer hiddenCamera(QStringLiteral("cam"), webcam, LayerFrame{0, 0, 1920, 1080});
    hiddenCamera.isHidden = true;
    const QImage out = renderOnce(*m_renderer, templateOf({hidden, waiting, hiddenCamera}), 99.0, 100);
    QVERIFY(out == blackCanvas());
    QCOMPARE(m_renderer->drawCount(), 0);
    QCOMPARE(m_renderer->cachedEntryCount(), 0);
}

void TestOverlayRenderer::unchangedLayersAreNotDrawnAgain()
{
    TextContent text;
    text.text = QStringLiteral("Ada");
    Layer label(QStringLiteral("label"), text, LayerFrame{100, 100, 800, 200});
    label.shadow.enabled = true;
    label.fadeIn = 2;
    const Template tpl = templateOf({rectangle(QRectF(0, 0, 400, 400), Qt::red), label});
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
    for (const char *change : {"x", "width", "rotation", "opacity", "fadeIn", "fadeDelay", "name", "shadow",
                               "fill", "corner", "scale"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestOverlayRenderer::anyChangeDrawsAgain()
{
    QFETCH(QString, change);
    Layer layer = rectangle(QRectF(100, 100, 400, 300), Qt::red);
    renderOnce(*m_renderer, templateOf({layer}), std::nullopt, 1);
    QCOMPARE(m_renderer->drawCount(), 1);

    double scale = kScale;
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
    renderOnce(*m_renderer, templateOf({layer}), std::nullopt, 1, nullptr, false, scale);
    QCOMPARE(m_renderer->drawCount(), 2);
    QCOMPARE(m_renderer->cachedEntryCount(), 1);
}

void TestOverlayRenderer::moveByWholePixelsKeepsBitmap_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<bool>("kept");
    // At 0.05 pixels per point, 20 points are one pixel.
    QTest::newRow("one pixel right") << 20.0 << 0.0 << true;
    QTest::newRow("three left, two down") << -60.0 << 40.0 << true;
    QTest::newRow("half a pixel") << 10.0 << 0.0 << false;
    QTest::newRow("whole and half") << 20.0 << 30.0 << false;
}

void TestOverlayRenderer::moveByWholePixelsKeepsBitmap()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(bool, kept);
    TextContent text;
    text.text = QStringLiteral("Ada");
    text.background.fill = Fill::solid(RGBA{0.2, 0.4, 0.9, 1});
    Layer label(QStringLiteral("label"), text, LayerFrame{203, 101, 800, 300});
    label.shadow.enabled = true;
    label.rotation = 7;
    ClockContent clock;
    clock.format = QStringLiteral("HH:mm");
    Layer time(QStringLiteral("clock"), clock, LayerFrame{1000, 600, 400, 200});
    const QDateTime date(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC);
    renderOnce(*m_renderer, templateOf({label, time}), std::nullopt, 1, nullptr, false, kScale, kCanvas, date);
    QCOMPARE(m_renderer->drawCount(), 2);
    for (Layer *layer : {&label, &time}) {
        layer->frame.x += dx;
        layer->frame.y += dy;
    }
    const QImage moved
        = renderOnce(*m_renderer, templateOf({label, time}), std::nullopt, 1, nullptr, false, kScale, kCanvas, date);
    QCOMPARE(m_renderer->drawCount(), kept ? 2 : 4);
    // Exactly what a renderer without the cached bitmaps makes.
    OverlayRenderer fresh(m_assets.get(), {}, QStringLiteral("en_US"));
    QVERIFY(moved
            == renderOnce(fresh, templateOf({label, time}), std::nullopt, 1, nullptr, false, kScale, kCanvas, date));
}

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
    m_renderer->purge(115.5);
    QCOMPARE(m_renderer->cachedEntryCount(), 0);

    renderOnce(*m_renderer, tpl, std::nullopt, 116);
    m_renderer->reset();
    QCOMPARE(m_renderer->cachedEntryCount(), 0);
}

void TestOverlayRenderer::contentMargins_data()
{
    QTest::addColumn<LayerContent>("content");
    QTest::addColumn<double>("margin");

    TextContent text;
    text.style.fontSize = 60;
    text.style.stroke.enabled = false;
    text.background.stroke = Stroke{false, RGBA{0, 0, 0, 1}, 4};
    QTest::newRow("text, box outline off") << LayerContent(text) << 27.0;
    text.style.stroke = Stroke{true, RGBA{0, 0, 0, 1}, 3};
    QTest::newRow("text with an outline") << LayerContent(text) << 30.0;
    text.background.stroke.width = 40;
    QTest::newRow("wide box outline") << LayerContent(text) << 40.0;
    ShapeContent shape;
    shape.stroke = Stroke{true, RGBA{0, 0, 0, 1}, 7};
    QTest::newRow("shape stroked") << LayerContent(shape) << 7.0;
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
    QVERIFY(OverlayRenderer::placeRect(QSizeF(0, 500), ImageFit(fit), QRectF(0, 0, 500, 500)).isEmpty());
}

void TestOverlayRenderer::clockIsDrawnAgainOnlyWhenItsTextChanges()
{
    ClockContent clock;
    clock.format = QStringLiteral("HH:mm");
    clock.timeZoneID = QStringLiteral("UTC");
    const Template tpl = templateOf({Layer(QStringLiteral("clock"), clock, LayerFrame{0, 0, 600, 200})});
    const auto utc = [](int h, int m, int s) { return QDateTime(QDate(2024, 5, 1), QTime(h, m, s), Qt::UTC); };
    renderOnce(*m_renderer, tpl, std::nullopt, 1, nullptr, false, kScale, kCanvas, utc(10, 0, 5));
    renderOnce(*m_renderer, tpl, std::nullopt, 2, nullptr, false, kScale, kCanvas, utc(10, 0, 40));
    QCOMPARE(m_renderer->drawCount(), 1);
    renderOnce(*m_renderer, tpl, std::nullopt, 3, nullptr, false, kScale, kCanvas, utc(10, 1, 0));
    QCOMPARE(m_renderer->drawCount(), 2);
}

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
    radial.fill = Fill::linear({red, blue}, 0);
    radial.fill.kind = FillKind::radial;
    QTest::newRow("radial: centre to corners") << radial << QPoint(48, 27) << QPoint(0, 0);
}

void TestOverlayRenderer::backgroundKinds()
{
    QFETCH(TemplateBackground, background);
    QFETCH(QPoint, first);
    QFETCH(QPoint, last);
    const std::optional<QImage> image = m_renderer->background(background, QUuid::createUuid(), kScale,
                                                               QRect(QPoint(0, 0), kCanvas));
    QVERIFY(image);
    QCOMPARE(image->size(), kCanvas);
    QVERIFY(qRed(image->pixel(first)) > 235);
    QVERIFY(qBlue(image->pixel(first)) < 20);
    QVERIFY(qBlue(image->pixel(last)) > 235);
    QVERIFY(qRed(image->pixel(last)) < 20);
}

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
    QTest::newRow("radial") << radial << QPoint(72, 27);
}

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
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    m_renderer->render(painter, templateOf({layer}), nullptr, std::nullopt, false, 1, kScale,
                       QDateTime::currentDateTime());
    painter.end();

    for (const QImage &image : {*backdrop, drawn}) {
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

void TestOverlayRenderer::backgroundsAreCachedAndDroppedPastEight()
{
    TemplateBackground clear;
    clear.kind = BackgroundKind::color;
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
    QCOMPARE(m_renderer->background(solid, id, kScale, canvas)->pixel(5, 5), qRgb(0, 255, 0));
    QCOMPARE(m_renderer->drawCount(), 2);
    for (int i = 0; i < 7; ++i)
        m_renderer->background(solid, QUuid::createUuid(), kScale, canvas);
    m_renderer->purge(10);
    QCOMPARE(m_renderer->cachedBackgroundCount(), 8);
    m_renderer->background(solid, QUuid::createUuid(), kScale, canvas);
    m_renderer->purge(20);
    QCOMPARE(m_renderer->cachedBackgroundCount(), 0);
}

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
    QCOMPARE(image->pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image->pixel(95, 53), qRgb(255, 0, 0));
}

namespace {

// An animation of `count` frames, 0.1 s each; frame i is (i, 0, 255 − i).
QByteArray countingAnimation(int count)
{
    std::vector<testpictures::ApngFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back({testpictures::solid(QSize(4, 4), QColor(i, 0, 255 - i)), 0, 0, 1, 10, 0, 0});
    return testpictures::apng(QSize(4, 4), frames);
}

Layer pictureLayer(const QString &assetID)
{
    ImageContent content;
    content.assetID = assetID;
    content.fit = ImageFit::stretch;
    return Layer(QStringLiteral("picture"), content, LayerFrame{0, 0, 1920, 1080});
}

} // namespace

void TestOverlayRenderer::animationShowsTheFrameOfTheMediaTime()
{
    put(QStringLiteral("COUNT.png"), countingAnimation(5));
    const Template tpl = templateOf({pictureLayer(QStringLiteral("COUNT.png"))});
    // 0.5 s per run: 7.25 s is 0.25 s into a run, frame 2; activation plays no part.
    QCOMPARE(qRed(renderOnce(*m_renderer, tpl, 7.0, 7.25).pixel(48, 27)), 2);
    QCOMPARE(qRed(renderOnce(*m_renderer, tpl, std::nullopt, 7.45).pixel(48, 27)), 4);
    QCOMPARE(qRed(renderOnce(*m_renderer, tpl, std::nullopt, 7.51).pixel(48, 27)), 0);
    QCOMPARE(m_renderer->cachedAnimationFrames(tpl.layers[0].id), 3);
    const int drawn = m_renderer->drawCount();
    QCOMPARE(qRed(renderOnce(*m_renderer, tpl, std::nullopt, 9.25).pixel(48, 27)), 2);
    QCOMPARE(m_renderer->drawCount(), drawn);
}

void TestOverlayRenderer::animationKeepsAtMostOneHundredTwentyFrames()
{
    put(QStringLiteral("LONG.png"), countingAnimation(150));
    const Template tpl = templateOf({pictureLayer(QStringLiteral("LONG.png"))});
    for (int i = 0; i < 150; ++i)
        QCOMPARE(qRed(renderOnce(*m_renderer, tpl, std::nullopt, i * 0.1 + 0.05).pixel(1, 1)), i);
    QCOMPARE(m_renderer->cachedAnimationFrames(tpl.layers[0].id), 120);
    QCOMPARE(m_renderer->drawCount(), 150);
    // Kept frames cost nothing; the later 30 are drawn every time they show.
    renderOnce(*m_renderer, tpl, std::nullopt, 15 + 10.05);
    QCOMPARE(m_renderer->drawCount(), 150);
    renderOnce(*m_renderer, tpl, std::nullopt, 15 + 13.05);
    QCOMPARE(m_renderer->drawCount(), 151);
}

void TestOverlayRenderer::tickerOffsets_data()
{
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("offset");
    QTest::newRow("leftwards") << 1000.5 << 140.0 << 700.0 << 70.0;
    QTest::newRow("rightwards") << 1000.5 << -140.0 << 700.0 << 630.0;
    QTest::newRow("standing") << 1000.5 << 0.0 << 700.0 << 0.0;
}

void TestOverlayRenderer::tickerOffsets()
{
    QFETCH(double, now);
    QFETCH(double, speed);
    QFETCH(double, width);
    QFETCH(double, offset);
    QCOMPARE(OverlayRenderer::tickerOffset(now, speed, width), offset);
}

namespace {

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
    ticker.speed = 1000;
    return Layer(QStringLiteral("ticker"), ticker, LayerFrame{0, 340, 1920, 400});
}

} // namespace

void TestOverlayRenderer::tickerWithoutInnerBoxShowsOnlyItsBox()
{
    Layer ticker = tickerLayer(1000, 0);
    ticker.rotation = 30; // drawn level all the same
    const QImage out = renderOnce(*m_renderer, templateOf({ticker}), std::nullopt, 3);
    for (int x : {1, 48, 94})
        QCOMPARE(out.pixel(x, 27), qRgb(0, 0, 255));
    QCOMPARE(out.pixel(48, 10), qRgb(0, 0, 0));
}

void TestOverlayRenderer::tickerScrollsInsideItsBox()
{
    const Template tpl = templateOf({tickerLayer(200, 0)});
    // Text shows only inside the padding; the strip moves between frames.
    const QImage a = renderOnce(*m_renderer, tpl, std::nullopt, 3);
    const QImage b = renderOnce(*m_renderer, tpl, std::nullopt, 3.3);
    const auto whiteIn = [](const QImage &image, int x0, int x1) {
        int count = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = 18; y < 36; ++y)
                count += qRed(image.pixel(x, y)) > 128 ? 1 : 0;
        return count;
    };
    QCOMPARE(whiteIn(a, 0, 8), 0);
    QCOMPARE(whiteIn(a, 88, 95), 0);
    QVERIFY(whiteIn(a, 12, 84) > 0);
    QVERIFY(a != b);
    const int drawn = m_renderer->drawCount();
    renderOnce(*m_renderer, tpl, std::nullopt, 3.6);
    QCOMPARE(m_renderer->drawCount(), drawn);
}

namespace {

QImage solidCanvas(QColor colour)
{
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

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

void TestOverlayRenderer::cameraLayerShowsTheCameraInItsShape()
{
    const QImage camera = solidCanvas(Qt::red);
    const QImage out = renderOnce(*m_renderer, templateOf({cameraLayer(ShapeType::ellipse)}), std::nullopt, 1,
                                  &camera);
    QCOMPARE(out.pixel(48, 27), qRgb(255, 0, 0));  // the middle
    QCOMPARE(out.pixel(26, 15), qRgb(0, 0, 0));    // the frame's corner, outside the ellipse
    QCOMPARE(out.pixel(5, 5), qRgb(0, 0, 0));      // outside the layer
    QCOMPARE(out.pixel(24, 27), qRgb(0, 255, 0));  // the border on the frame's left edge
    // A triangle shows the camera in a rectangle.
    const QImage triangle = renderOnce(*m_renderer, templateOf({cameraLayer(ShapeType::triangle)}), std::nullopt, 1,
                                       &camera);
    QCOMPARE(triangle.pixel(27, 16), qRgb(255, 0, 0));
}

void TestOverlayRenderer::cameraLayerWithoutPictureShowsBlackOrPlaceholder()
{
    Layer layer = cameraLayer(ShapeType::rectangle);
    std::get<CameraContent>(layer.content).border.enabled = false;
    QImage white = solidCanvas(Qt::white);
    const Template tpl = templateOf({layer});
    auto over = [&](const QImage *camera, bool placeholder) {
        QImage out = white.copy();
        QPainter p(&out);
        m_renderer->render(p, tpl, camera, std::nullopt, placeholder, 1, kScale, QDateTime::currentDateTime());
        return out;
    };
    QCOMPARE(over(nullptr, false).pixel(30, 20), qRgb(0, 0, 0));
    const QRgb placeholder = over(nullptr, true).pixel(30, 20);
    QVERIFY(placeholder != qRgb(0, 0, 0) && placeholder != qRgb(255, 255, 255));
    // As soon as a camera picture comes, it shows.
    const QImage camera = solidCanvas(Qt::red);
    QCOMPARE(over(&camera, true).pixel(30, 20), qRgb(255, 0, 0));
    QCOMPARE(over(&camera, true).pixel(5, 5), qRgb(255, 255, 255));
}

void TestOverlayRenderer::fadingCameraLayerFadesAsOnePicture()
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

Layer videoLayer(bool loop)
{
    VideoContent video;
    video.assetID = QStringLiteral("alpha-10frames.mov");
    video.fit = ImageFit::stretch;
    video.loop = loop;
    return Layer(QStringLiteral("video"), video, LayerFrame{0, 0, 1920, 1080});
}

} // namespace

void TestOverlayRenderer::videoLayerShowsTheFrameOfItsTimeAndLoops()
{
    const Template tpl = templateOf({videoLayer(true)});
    const double t0 = 50;
    // The first call makes the source, playing from t0.
    renderOnce(*m_renderer, tpl, t0, t0);
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 0.45)); }, 4), 4);
    const QImage four = renderOnce(*m_renderer, tpl, t0, t0 + 0.45);
    QCOMPARE(four.pixel(80, 27), qRgb(0, 0, 0)); // transparent right half: the base shows
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 0.95)); }, 9), 9);
    // Past the end it starts over.
    QVERIFY(testing::pollUntil([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 1.2)); }, [](int n) { return n < 5; }) < 5);
    QCOMPARE(m_renderer->videoSourceCount(), 1);
    m_renderer->purge(t0 + 20);
    QCOMPARE(m_renderer->videoSourceCount(), 0);
}

void TestOverlayRenderer::videoLayerRestartsWhenActivationChanges()
{
    Template tpl = templateOf({videoLayer(false)});
    const double t0 = 50;
    renderOnce(*m_renderer, tpl, t0, t0);
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 0.75)); }, 7), 7);
    // A change of fit keeps it running.
    std::get<VideoContent>(tpl.layers[0].content).cornerRadius = 20;
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t0, t0 + 0.85)); }, 8), 8);
    // Replayed fades start it over.
    const double t1 = t0 + 1;
    renderOnce(*m_renderer, tpl, t1, t1);
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t1, t1 + 0.25)); }, 2), 2);
    // Without looping the last frame stays.
    QCOMPARE(testing::pollFor([&] { return videoFrameNumber(renderOnce(*m_renderer, tpl, t1, t1 + 0.95)); }, 9), 9);
    QCOMPARE(videoFrameNumber(renderOnce(*m_renderer, tpl, t1, t1 + 1.5)), 9);
}

void TestOverlayRenderer::videoWithoutFileShowsMissingMediaBox()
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
    hidden.isHidden = true;
    tpl.layers << hidden;
    return tpl;
}

QImage renderWithBackground(OverlayRenderer &renderer, const Template &tpl, double now, const QDateTime &date)
{
    QImage out = blackCanvas();
    QPainter painter(&out);
    if (const std::optional<QImage> background
        = renderer.background(*tpl.background, tpl.id, kScale, QRect(QPoint(0, 0), kCanvas)))
        painter.drawImage(QPoint(0, 0), *background);
    renderer.render(painter, tpl, nullptr, 0.0, false, now, kScale, date);
    painter.end();
    return out;
}

} // namespace

void TestOverlayRenderer::preparedBitmapsSpareTheFirstFrame()
{
    put(QStringLiteral("STILL.png"), testpictures::encoded(testpictures::solid(QSize(8, 8), Qt::yellow), "PNG"));
    put(QStringLiteral("MOVING.png"), countingAnimation(3));
    const Template tpl = preparedKinds();
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0, 5), Qt::UTC);

    // What a renderer draws without preparation, once the label is in.
    const QImage expected = renderWithBackground(*m_renderer, tpl, 3.25, date);
    const int drawnWhenShown = m_renderer->drawCount();

    OverlayRenderer prepared(m_assets.get(), {}, QStringLiteral("en_US"));
    std::thread([&] { prepared.prepare(tpl, kScale, QRect(QPoint(0, 0), kCanvas), date); }).join();
    const int drawnAhead = prepared.drawCount();
    // All but the animation's frame, which is drawn as it shows.
    QCOMPARE(drawnAhead, drawnWhenShown - 1);
    // The first frame, with the label still faded out, draws nothing but the
    // animation's frame (the same one as at 3.25 s); the label waits for its
    // turn.
    renderWithBackground(prepared, tpl, 0.55, date);
    QCOMPARE(prepared.drawCount(), drawnAhead + 1);
    QVERIFY(renderWithBackground(prepared, tpl, 3.25, date) == expected);
    QCOMPARE(prepared.drawCount(), drawnAhead + 1);

    // A later preparation replaces what waits; a reset drops it.
    OverlayRenderer replaced(m_assets.get(), {}, QStringLiteral("en_US"));
    replaced.prepare(tpl, kScale, QRect(QPoint(0, 0), kCanvas), date);
    replaced.prepare(templateOf({rectangle(QRectF(0, 0, 10, 10), Qt::blue)}), kScale, QRect(QPoint(0, 0), kCanvas),
                     date);
    replaced.prepare(tpl, kScale, QRect(QPoint(0, 0), kCanvas), date);
    const int afterReplacing = replaced.drawCount();
    QCOMPARE(afterReplacing, 2 * drawnAhead + 1);
    replaced.reset();
    QVERIFY(renderWithBackground(replaced, tpl, 3.25, date) == expected);
    QCOMPARE(replaced.drawCount(), afterReplacing + drawnWhenShown);
}

void TestOverlayRenderer::preparingWhileRenderingChangesNothing()
{
    put(QStringLiteral("STILL.png"), testpictures::encoded(testpictures::solid(QSize(8, 8), Qt::yellow), "PNG"));
    put(QStringLiteral("MOVING.png"), countingAnimation(3));
    Template tpl = preparedKinds();
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0, 5), Qt::UTC);
    const QImage expected = renderWithBackground(*m_renderer, tpl, 3.25, date);

    OverlayRenderer renderer(m_assets.get(), {}, QStringLiteral("en_US"));
    std::atomic<bool> done{false};
    std::thread preparing([&] {
        // Alternates two templates that share layer ids, so frames keep
        // finding entries to take or to throw away.
        Template other = tpl;
        std::get<TextContent>(other.layers[1].content).text = QStringLiteral("Bea");
        for (int i = 0; !done; ++i)
            renderer.prepare(i % 2 ? tpl : other, kScale, QRect(QPoint(0, 0), kCanvas), date);
    });
    bool same = true;
    for (int i = 0; i < 40 && same; ++i) {
        if (i % 10 == 0)
            renderer.reset();
        same = renderWithBackground(renderer, tpl, 3.25, date) == expected;
    }
    done = true;
    preparing.join();
    QVERIFY(same);
}

QTEST_MAIN(TestOverlayRenderer)
#include "tst_overlayrenderer.moc"
