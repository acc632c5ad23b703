/*
 * Drives a CanvasView with synthetic mouse, hover and drop events and checks what reaches the
 * template binding, the selection, the guides and the cursor. Fixture pins the widget's size, so a
 * design point has a known pixel: a test names design coordinates, at() turns them into widget
 * ones, and the view turns them back and writes changed frames to the binding, where frameOf()
 * reads them. A drag is press, move and release in that order, and the write counter runs on
 * through a test, so its checks are running totals. The grid test works on bare images instead.
 */
#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/editor/CanvasView.h"

#include "platform/VirtualScheduler.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel;

namespace {

Layer shapeLayer(const QString &name, const LayerFrame &frame)
{
    return Layer(name, ShapeContent{}, frame);
}

// A canvas at half scale: the canvas's top-left at (14, 16) in the widget.
struct Fixture {
    // Declared before the view, which is built from the clock and the binding; members are
    // destroyed in reverse order, so the view goes first.
    VirtualScheduler clock{5000};
    MemoryTemplateBinding binding;
    CanvasView view{binding, clock};

    explicit Fixture(const Template &tpl) : binding(tpl)
    {
        // A visible canvas with the camera shown keeps redrawing, as
        // redrawsOnlyWhileSomethingMoves checks, so the camera is off unless a test turns it on.
        view.setShowCamera(false);
        view.setFrameCount([](const QString &) { return 1; });
        // A 960 × 540 canvas leaves 28 points across and 50 down, so the width sets the scale: 960
        // / 1920 = 0.5.
        view.resize(960 + 28, 560 + 30);
    }

    // Design (200, 150) gives (114, 91). The cast drops fractions, so an odd coordinate lands half
    // a point short: 201 gives 114.5, cut to 114, which is design 200. Distances stay exact when
    // both ends are even or both are odd.
    QPoint at(double x, double y) const { return QPoint(int(14 + x / 2), int(16 + y / 2)); }

    void press(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&view, Qt::LeftButton, modifiers, point);
    }
    // Built by hand because QTest::mouseMove cannot say that a button is held. NoButton is the
    // cause of the event, the left button the one held down. sendEvent delivers before it returns,
    // so a test can check the result on its next line.
    void move(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(point), view.mapToGlobal(QPointF(point)), Qt::NoButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(&view, &event);
    }
    void release(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(&view, Qt::LeftButton, modifiers, point);
    }
    void hover(QPoint point)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(point), view.mapToGlobal(QPointF(point)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    LayerFrame frameOf(int index) const { return binding.value().layers[index].frame; }
};

Template oneLayer(const LayerFrame &frame)
{
    Template tpl;
    tpl.layers << shapeLayer(QStringLiteral("A"), frame);
    return tpl;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the one it
// is named after. The class has no members, so no test leaves state for the next.
class CanvasViewTest : public QObject {
    Q_OBJECT
private slots:
    void fitsIntoPaddedSpace();
    void dragWritesOncePerChangedStep();
    void clickWritesNothing_data();
    void clickWritesNothing();
    void clickOnEmptyCanvasDeselects();
    void altDragDoesNotSnap();
    void dragBackRestoresStartFrame();
    void resizeByHandle();
    void hoverOutlinesAndCursor();
    void redrawsOnlyWhileSomethingMoves();
    void clickGivesFocus();
    void dropHookGetsDesignPoint();
    void paintsAtEveryScale();
    void gridPixels();
};

void CanvasViewTest::fitsIntoPaddedSpace()
{
    Fixture f(Template{});
    const CanvasFit fit = f.view.fit();
    QCOMPARE(fit.canvas, QRectF(14, 16, 960, 540));
    QCOMPARE(fit.scale, 0.5);
}

void CanvasViewTest::dragWritesOncePerChangedStep()
{
    Fixture f(oneLayer({100, 100, 200, 100}));
    // Counted over the whole drag: one signal when the guide appears, one when the release clears
    // it. The move from 958 to 962 keeps the same guide and adds none.
    QSignalSpy guides(&f.view, &CanvasView::guidesChanged);
    f.press(f.at(200, 150));
    QCOMPARE(f.view.selectedLayerID(), std::optional<QUuid>(f.binding.value().layers[0].id));
    QCOMPARE(f.view.canvasCursor(), CanvasCursor::closedHand);
    QCOMPARE(f.binding.writeCount(), 0);
    f.move(f.at(240, 170)); // +40, +20
    QCOMPARE(f.binding.writeCount(), 1);
    QCOMPARE(f.frameOf(0), (LayerFrame{140, 120, 200, 100}));
    f.move(f.at(240, 170)); // the same place: nothing new to write
    QCOMPARE(f.binding.writeCount(), 1);
    // Centre near the canvas's centre line: it snaps and shows a guide.
    f.move(f.at(958, 170));
    QCOMPARE(f.binding.writeCount(), 2);
    // The pointer is 758 units from the press, so the exact x is 858 and the centre 958; snapping
    // adds 2 to bring the centre to 960.
    QCOMPARE(f.frameOf(0).x, 860.0);
    QCOMPARE(f.view.guides().xs, QList<double>{960});
    // Another pointer position that snaps to the same place writes nothing.
    f.move(f.at(962, 170));
    // The exact x is 862 now, pulled back to 860, which equals the frame written last.
    QCOMPARE(f.binding.writeCount(), 2);
    f.release(f.at(962, 170));
    QVERIFY(f.view.guides().isEmpty());
    QVERIFY(!f.view.isDragging());
    QCOMPARE(f.view.canvasCursor(), CanvasCursor::arrow);
    QCOMPARE(f.binding.writeCount(), 2);
    QCOMPARE(guides.count(), 2);
}

void CanvasViewTest::clickWritesNothing_data()
{
    // After the plain case the rows hold frames that would move if a press already snapped: a
    // centre at 857 + 100 = 957, a left edge at 503 with the other layer ending at 500, and a
    // place and size off the grid.
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("snapToGrid");
    QTest::addColumn<bool>("selectedFirst");
    QTest::newRow("plain layer") << QRectF(1101, 99, 200, 100) << false << false;
    QTest::newRow("centre 3 units from the centre line") << QRectF(857, 301, 200, 100) << false << false;
    QTest::newRow("left edge beside another layer's edge") << QRectF(503, 700, 200, 100) << false << false;
    QTest::newRow("off the grid with snapping to it") << QRectF(131, 133, 77, 51) << true << false;
    QTest::newRow("selected, off the grid") << QRectF(131, 133, 77, 51) << true << true;
}

void CanvasViewTest::clickWritesNothing()
{
    QFETCH(QRectF, frame);
    QFETCH(bool, snapToGrid);
    QFETCH(bool, selectedFirst);
    Template tpl = oneLayer({frame.x(), frame.y(), frame.width(), frame.height()});
    tpl.layers << shapeLayer(QStringLiteral("Other"), {300, 900, 200, 100});
    Fixture f(tpl);
    CanvasGridSettings grid;
    grid.snapToGrid = snapToGrid;
    f.view.setGrid(grid);
    if (selectedFirst)
        f.view.setSelectedLayerID(tpl.layers[0].id);
    const QPoint centre = f.at(frame.center().x(), frame.center().y());
    f.press(centre);
    f.release(centre);
    QCOMPARE(f.binding.writeCount(), 0);
    QCOMPARE(f.view.selectedLayerID(), std::optional<QUuid>(tpl.layers[0].id));
    QVERIFY(f.view.guides().isEmpty());
    // The same on a corner handle: a click starts a resize that changes nothing.
    const QPoint corner = f.at(frame.right(), frame.bottom());
    // The first click left the layer selected, so this press meets the corner of a selected layer.
    // QRectF::right() is x + width, unlike QRect's, so the point is the true corner: 131 + 77 =
    // 208.
    f.press(corner);
    f.release(corner);
    QCOMPARE(f.binding.writeCount(), 0);
}

void CanvasViewTest::clickOnEmptyCanvasDeselects()
{
    Fixture f(oneLayer({100, 100, 200, 100}));
    f.view.setSelectedLayerID(f.binding.value().layers[0].id);
    QSignalSpy selection(&f.view, &CanvasView::selectedLayerIDChanged);
    f.press(f.at(1500, 800));
    QCOMPARE(f.view.selectedLayerID(), std::nullopt);
    QCOMPARE(selection.count(), 1);
    // The pointer comes over the layer with the button still down. A press that began on empty
    // canvas must not pick it up on the way.
    f.move(f.at(200, 150));
    f.release(f.at(200, 150));
    QCOMPARE(f.binding.writeCount(), 0);
    QCOMPARE(f.frameOf(0), (LayerFrame{100, 100, 200, 100}));
}

void CanvasViewTest::altDragDoesNotSnap()
{
    Fixture f(oneLayer({100, 100, 200, 100}));
    f.press(f.at(200, 150));
    f.move(f.at(958, 170));
    QCOMPARE(f.frameOf(0).x, 860.0);
    QVERIFY(!f.view.guides().isEmpty());
    // Holding Alt from the next step on: exact position, the guides go.
    f.move(f.at(958, 170), Qt::AltModifier);
    // The pointer has not moved, yet x is 858 instead of 860: each step is worked out from the
    // frame at the press plus the whole distance, 100 + 758, so snapping can go on and off without
    // leaving an offset behind.
    QCOMPARE(f.frameOf(0).x, 858.0);
    QVERIFY(f.view.guides().isEmpty());
    f.move(f.at(958, 170));
    QCOMPARE(f.frameOf(0).x, 860.0);
    f.release(f.at(958, 170));
}

void CanvasViewTest::dragBackRestoresStartFrame()
{
    // Odd start values. Press and move lose the same half point in at(), 114 to 164, so the drag
    // is 50 points or 100 units, and going back must give 101 and 99 exactly.
    Fixture f(oneLayer({101, 99, 200, 100}));
    f.press(f.at(201, 149));
    f.move(f.at(301, 149));
    QCOMPARE(f.frameOf(0).x, 201.0);
    f.move(f.at(201, 149));
    QCOMPARE(f.frameOf(0), (LayerFrame{101, 99, 200, 100}));
    f.release(f.at(201, 149));
}

void CanvasViewTest::resizeByHandle()
{
    Fixture f(oneLayer({100, 100, 400, 200}));
    f.view.setSelectedLayerID(f.binding.value().layers[0].id);
    f.press(f.at(500, 300));
    QCOMPARE(f.view.canvasCursor(), CanvasCursor::resizeBottomRight);
    f.move(f.at(700, 300), Qt::ShiftModifier);
    // Shift keeps the 2:1 shape: the width grows by 200 to 600, so the height becomes 300 although
    // the pointer stayed at y = 300.
    QCOMPARE(f.frameOf(0), (LayerFrame{100, 100, 600, 300}));
    f.move(f.at(-500, 300));
    // Without Shift the height is 200 again, as each step starts from the frame at the press. The
    // pointer is left of the layer's left edge now; the width stops at 8 and x stays, so the frame
    // does not flip over.
    QCOMPARE(f.frameOf(0), (LayerFrame{100, 100, 8, 200}));
    f.release(f.at(-500, 300));
}

void CanvasViewTest::hoverOutlinesAndCursor()
{
    Fixture f(oneLayer({100, 100, 200, 100}));
    const QUuid id = f.binding.value().layers[0].id;
    f.hover(f.at(150, 150));
    QCOMPARE(f.view.hoveredLayerID(), std::optional<QUuid>(id));
    QCOMPARE(f.view.canvasCursor(), CanvasCursor::openHand);
    f.hover(f.at(1500, 900));
    QCOMPARE(f.view.hoveredLayerID(), std::nullopt);
    QCOMPARE(f.view.canvasCursor(), CanvasCursor::arrow);
    f.hover(f.at(150, 150));
    // Off the surface, in the padding: the pointer has left the canvas.
    f.hover(QPoint(3, 3));
    QCOMPARE(f.view.hoveredLayerID(), std::nullopt);
    QCOMPARE(f.view.canvasCursor(), CanvasCursor::arrow);
}

void CanvasViewTest::redrawsOnlyWhileSomethingMoves()
{
    Fixture f(oneLayer({100, 100, 200, 100}));
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QVERIFY(!f.view.isRedrawing());
    f.view.setShowCamera(true);
    QVERIFY(f.view.isRedrawing());
    f.press(f.at(150, 150));
    // The press pauses the redrawing, the drag goes on without it, and the release resumes it
    // because the camera is still shown.
    QVERIFY(!f.view.isRedrawing());
    f.move(f.at(170, 150));
    QVERIFY(!f.view.isRedrawing());
    f.release(f.at(170, 150));
    QVERIFY(f.view.isRedrawing());
    f.view.hide();
    QVERIFY(!f.view.isRedrawing());
    f.view.show();
    f.view.setShowCamera(false);
    QVERIFY(!f.view.isRedrawing());
    // A fade in progress redraws until it is over.
    Template tpl = f.binding.value();
    tpl.layers[0].fadeIn = 1;
    f.binding.setValue(tpl);
    // The fade runs on the virtual clock, so it cannot end by itself, however slowly the test
    // runs.
    f.view.setPreviewActivatedAt(f.clock.now());
    QVERIFY(f.view.isRedrawing());
    f.clock.advance(1.5);
    // Taken after the clock has passed the end of the fade, so the last check demands at least one
    // more render before redrawing stops.
    const int rendered = f.view.renderCount();
    QTRY_VERIFY(!f.view.isRedrawing());
    QVERIFY(f.view.renderCount() > rendered);
}

void CanvasViewTest::clickGivesFocus()
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    VirtualScheduler clock;
    MemoryTemplateBinding binding(oneLayer({100, 100, 200, 100}));
    auto *view = new CanvasView(binding, clock, &window);
    view->setShowCamera(false);
    // The fixture's size again, below a strip of 40 points for the field. The click at (800, 500)
    // is design (1572, 968), clear of the layer, so empty canvas has to take the focus too.
    view->setGeometry(0, 40, 988, 590);
    window.resize(988, 630);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QVERIFY(field->hasFocus());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(800, 500));
    QVERIFY(view->hasFocus());
}

void CanvasViewTest::dropHookGetsDesignPoint()
{
    Fixture f(Template{});
    QList<QPointF> drops;
    // The first function says whether the data is welcome, the second receives it with the point
    // in design units. A failing QCOMPARE leaves just the lambda, before the point is stored, so
    // the check of drops fails as well.
    f.view.setDropHandler({[](const QMimeData &data) { return data.hasText(); },
                           [&](const QMimeData &data, const QPointF &point) {
                               QCOMPARE(data.text(), QStringLiteral("payload"));
                               drops << point;
                           }});
    QMimeData text;
    text.setText(QStringLiteral("payload"));
    QDragEnterEvent enter(f.at(400, 200), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.view, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(f.view.isDropTarget());
    QDragMoveEvent outside(QPoint(3, 3), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.view, &outside);
    QVERIFY(!f.view.isDropTarget());
    // The drop is judged by its own position: the last move was in the padding, yet this one is
    // delivered.
    QDropEvent drop(QPointF(f.at(400, 200)), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.view, &drop);
    QVERIFY(!f.view.isDropTarget());
    QCOMPARE(drops, QList<QPointF>{QPointF(400, 200)});
    // What the hook does not take is refused.
    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), "x");
    QDragEnterEvent refused(f.at(400, 200), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.view, &refused);
    QVERIFY(!refused.isAccepted());
    QVERIFY(!f.view.isDropTarget());
}

void CanvasViewTest::paintsAtEveryScale()
{
    Template tpl = oneLayer({100, 100, 200, 100});
    tpl.layers << Layer(QStringLiteral("Webcam"), CameraContent{}, {1000, 500, 640, 360});
    Fixture f(tpl);
    f.view.setSelectedLayerID(tpl.layers[0].id);
    CanvasGridSettings grid;
    grid.showGrid = true;
    f.view.setGrid(grid);
    for (const QSize size : {QSize(988, 590), QSize(40, 40), QSize(3000, 300)}) {
        f.view.resize(size);
        const QImage image = f.view.grab().toImage();
        QCOMPARE(image.size(), f.view.size());
    }
    QVERIFY(f.view.renderCount() >= 3);
}

void CanvasViewTest::gridPixels()
{
    // A canvas 200 × 100 points at two pixels per point, black, with its
    // left quarter not drawn (transparent).
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, 0);
    // Lines every 30 points at two pixels per point fall on pixels 60, 120, 180 and so on. Row 15
    // is 7.5 points down, between the horizontal lines, so the checks in it meet vertical lines
    // alone.
    CanvasSurface::bakeGrid(image, {200, 100}, 30, 2);
    const auto grey = [&](int x, int y) { return qRed(image.pixel(x, y)); };
    // Lines at 30, 60, 90 … points: half a point is one pixel each side of
    // 60 px; the centre cross (at 100 points, between lines) is brighter.
    QVERIFY(grey(119, 15) > 0 && grey(120, 15) > 0);
    QCOMPARE(grey(118, 15), 0);
    QCOMPARE(grey(121, 15), 0);
    // The cross at 100 points lies on pixels 199 and 200; either one may be the brighter.
    QVERIFY(grey(199, 15) > grey(120, 15) || grey(200, 15) > grey(120, 15));
    QCOMPARE(grey(150, 15), 0);
    // None on the edges; nothing where the canvas is not drawn.
    QCOMPARE(grey(399, 15), 0);
    QCOMPARE(grey(150, 0), 0);
    // The line at 30 points is pixel 60, inside the undrawn quarter, and (60, 60) is where two
    // lines would cross.
    QCOMPARE(qAlpha(image.pixel(60, 15)), 0);
    QCOMPARE(image.pixel(60, 60), 0u);
    // Under 4 points of spacing, nothing at all, not even the cross.
    QImage plain(400, 200, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::black);
    // QImage copies share their pixels until one is written to; a write to plain would detach it
    // and leave this copy as it was.
    const QImage before = plain;
    CanvasSurface::bakeGrid(plain, {200, 100}, 3.9, 2);
    QVERIFY(plain == before);
}

// The .moc include has to follow because the Q_OBJECT class is defined in a .cpp and not in a
// header.
QTEST_MAIN(CanvasViewTest)
#include "tst_canvasview.moc"
