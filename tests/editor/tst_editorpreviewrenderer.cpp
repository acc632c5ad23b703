/*
 * Checks the pictures EditorPreviewRenderer draws of a template: their size, what lies over what,
 * fades, and whether the result is reported as opaque. Each test passes render() a template, a
 * camera picture or null, an activation time and a width, then mostly samples pixels at points
 * given in design units of 1920x1080. All renderers read the same virtual clock, which no test
 * moves; elapsed time is set by passing an earlier activation time instead.
 */
#include "Quorvel/editor/EditorPreviewRenderer.h"

#include "platform/VirtualScheduler.h"

#include <QTest>

using namespace quorvel;

namespace {

// The default size has the 16:9 shape of the design, so a camera picture made here matches its
// proportions.
QImage solid(QColor color, QSize size = {320, 180})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

Layer shape(const LayerFrame &frame, QColor color)
{
    ShapeContent content;
    content.fill = Fill::solid(RGBA::fromColor(color));
    return Layer(QStringLiteral("Shape"), content, frame);
}

Layer webcam(const LayerFrame &frame, bool hidden = false)
{
    Layer layer(QStringLiteral("Webcam"), CameraContent{}, frame);
    layer.isHidden = hidden;
    return layer;
}

Template withBlueBackground()
{
    Template tpl;
    TemplateBackground background;
    background.kind = BackgroundKind::color;
    background.fill = Fill::solid(RGBA{0, 0, 1, 1});
    tpl.background = background;
    return tpl;
}

// A pixel of the picture at a design point.
QColor at(const QImage &image, double x, double y)
{
    // One scale serves both axes because the picture keeps the shape of the design. At width 640
    // it is 1/3, so design point (1000, 600) is read at pixel (333, 200).
    const double s = image.width() / 1920.0;
    return image.pixelColor(int(x * s), int(y * s));
}

// Compares channel by channel, to forgive rounding from blending. Alpha counts too, so a
// transparent pixel never passes for an opaque colour.
bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

class EditorPreviewRendererTest : public QObject {
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void cameraCoversBackground();
    void hiddenWebcamLayerShowsNoCamera();
    void webcamLayerShowsPlaceholderOrCamera();
    void transparentWhereNothingPaints();
    void fadesCountFromActivation();
    void emptyCameraIsIgnored();
    void opaqueOnlyOverAnOpaqueCamera();

private:
    // Shared by the tests, while each makes a renderer of its own.
    VirtualScheduler m_clock{5000};
};

void EditorPreviewRendererTest::sizes_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QSize>("size");
    QTest::newRow("floor") << 100.0 << QSize(192, 108);
    QTest::newRow("cap") << 4000.0 << QSize(1920, 1080);
    QTest::newRow("between") << 1280.0 << QSize(1280, 720);
    // The height comes from the width before rounding: 1000.5 * 9 / 16 = 562.8, rounded up to 563.
    // Starting from 1001 would give 563.06 and so 564.
    QTest::newRow("fractions round outward") << 1000.5 << QSize(1001, 563);
    // Comparisons with NaN are false, so an ordinary clamp would let it through.
    QTest::newRow("not a number takes the floor") << qQNaN() << QSize(192, 108);
}

void EditorPreviewRendererTest::sizes()
{
    QFETCH(double, width);
    QFETCH(QSize, size);
    EditorPreviewRenderer renderer(m_clock);
    const std::optional<QImage> picture = renderer.render(Template(), nullptr, 0, width);
    QVERIFY(picture);
    QCOMPARE(picture->size(), size);
    QCOMPARE(picture->format(), QImage::Format_ARGB32_Premultiplied);
}

// The order from the bottom is background, camera, layers: red hides the blue, and the green shape
// stays visible on top.
void EditorPreviewRendererTest::cameraCoversBackground()
{
    EditorPreviewRenderer renderer(m_clock);
    Template tpl = withBlueBackground();
    tpl.layers << shape({0, 0, 200, 200}, Qt::green);
    const QImage camera = solid(Qt::red);
    const QImage withCamera = *renderer.render(tpl, &camera, 0, 640);
    QVERIFY(near(at(withCamera, 1000, 600), Qt::red));
    QVERIFY(near(at(withCamera, 100, 100), Qt::green));
    const QImage without = *renderer.render(tpl, nullptr, 0, 640);
    QVERIFY(near(at(without, 1000, 600), Qt::blue));
}

void EditorPreviewRendererTest::hiddenWebcamLayerShowsNoCamera()
{
    EditorPreviewRenderer renderer(m_clock);
    Template tpl;
    // Even a hidden webcam layer keeps the camera from being laid under the whole template. With
    // no background set, both points, outside and inside the layer, must stay fully transparent.
    tpl.layers << webcam({100, 100, 800, 450}, true);
    const QImage camera = solid(Qt::red);
    const QImage picture = *renderer.render(tpl, &camera, 0, 640);
    QCOMPARE(at(picture, 1500, 900).alpha(), 0);
    QCOMPARE(at(picture, 500, 300).alpha(), 0);
}

void EditorPreviewRendererTest::webcamLayerShowsPlaceholderOrCamera()
{
    EditorPreviewRenderer renderer(m_clock);
    Template tpl = withBlueBackground();
    tpl.layers << webcam({100, 100, 800, 450});
    const QImage placeholder = *renderer.render(tpl, nullptr, 0, 640);
    // The point lies 30 units inside the layer's top left corner.
    QVERIFY(near(at(placeholder, 130, 130), QColor::fromRgbF(0.17f, 0.19f, 0.26f), 4));
    QVERIFY(near(at(placeholder, 1500, 900), Qt::blue));
    // With a camera picture the layer shows it; the background stays around
    // it, since the camera is not laid under a template with a webcam layer.
    const QImage camera = solid(Qt::red);
    const QImage live = *renderer.render(tpl, &camera, 0, 640);
    QVERIFY(near(at(live, 130, 130), Qt::red));
    QVERIFY(near(at(live, 1500, 900), Qt::blue));
}

void EditorPreviewRendererTest::transparentWhereNothingPaints()
{
    EditorPreviewRenderer renderer(m_clock);
    Template tpl;
    // Covers just the left half, so x = 400 is painted and x = 1400 is not.
    tpl.layers << shape({0, 0, 960, 1080}, Qt::white);
    const QImage picture = *renderer.render(tpl, nullptr, 0, 480);
    QVERIFY(near(at(picture, 400, 500), Qt::white));
    QCOMPARE(at(picture, 1400, 500).alpha(), 0);
}

void EditorPreviewRendererTest::fadesCountFromActivation()
{
    EditorPreviewRenderer renderer(m_clock);
    Template tpl;
    Layer delayed = shape({0, 0, 960, 1080}, Qt::white);
    delayed.fadeDelay = 0.5;
    Layer fading = shape({960, 0, 960, 1080}, Qt::white);
    fading.fadeIn = 1;
    tpl.layers << delayed << fading;
    const double now = m_clock.now();
    // Activated at this very moment, so no time has passed: the left shape is still in its delay
    // and the right one is at the start of its fade.
    const QImage justActivated = *renderer.render(tpl, nullptr, now, 480);
    QCOMPARE(at(justActivated, 400, 500).alpha(), 0);
    QCOMPARE(at(justActivated, 1400, 500).alpha(), 0);
    // Ten seconds have passed, beyond both the 0.5 delay and the 1 second fade.
    const QImage longAgo = *renderer.render(tpl, nullptr, now - 10, 480);
    QCOMPARE(at(longAgo, 400, 500).alpha(), 255);
    QCOMPARE(at(longAgo, 1400, 500).alpha(), 255);
}

void EditorPreviewRendererTest::emptyCameraIsIgnored()
{
    EditorPreviewRenderer renderer(m_clock);
    const Template tpl = withBlueBackground();
    // The pointers passed below are not null although the pictures are empty. The renderer has to
    // look at the picture itself and treat it as no camera, leaving the background visible.
    const QImage empty;
    const QImage flat(0, 10, QImage::Format_ARGB32_Premultiplied);
    QVERIFY(near(at(*renderer.render(tpl, &empty, 0, 640), 500, 500), Qt::blue));
    QVERIFY(near(at(*renderer.render(tpl, &flat, 0, 640), 500, 500), Qt::blue));
}

void EditorPreviewRendererTest::opaqueOnlyOverAnOpaqueCamera()
{
    EditorPreviewRenderer renderer(m_clock);
    Template tpl = withBlueBackground();
    tpl.layers << shape({0, 0, 200, 200}, QColor(0, 255, 0, 128));
    const QImage camera = solid(Qt::red);
    const QImage picture = *renderer.render(tpl, &camera, 0, 640);
    QVERIFY(renderer.lastPictureIsOpaque());
    // The background stays hidden under the camera; layers still blend over it.
    QVERIFY(near(at(picture, 1000, 600), Qt::red));
    const QColor blended = at(picture, 100, 100);
    // Green at 128 / 255, about half, over red gives roughly (127, 128, 0). Alpha stays at 255
    // because the camera beneath is opaque.
    QVERIFY(blended.red() > 100 && blended.green() > 100 && blended.alpha() == 255);
    const QImage seeThrough = solid(QColor(255, 0, 0, 200));
    // The picture is not needed here; lastPictureIsOpaque() speaks of the latest render, so each
    // check must directly follow its own.
    renderer.render(tpl, &seeThrough, 0, 640);
    QVERIFY(!renderer.lastPictureIsOpaque());
    // Without a camera the answer is no, even though the blue background is opaque.
    renderer.render(tpl, nullptr, 0, 640);
    QVERIFY(!renderer.lastPictureIsOpaque());
    // A webcam layer, hidden or not, stops the camera from covering the picture, so an opaque
    // camera no longer makes the result count as opaque.
    tpl.layers << webcam({0, 0, 10, 10}, true);
    renderer.render(tpl, &camera, 0, 640);
    QVERIFY(!renderer.lastPictureIsOpaque());
}

QTEST_MAIN(EditorPreviewRendererTest)
#include "tst_editorpreviewrenderer.moc"
