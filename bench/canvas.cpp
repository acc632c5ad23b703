// Times the design canvas: one frame of the canvas 1600 pixels wide over a
// camera picture with the typical template and all its chrome, and one drag
// step from the mouse move through the template write to the repainted
// canvas. The write is a recorded edit of the application model's draft
// (over the test fakes) when those are built, else a write to memory.
// Prints median and 95th percentile.
#include "bench/BenchTemplates.h"

#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/pipeline/FrameStore.h"
#include "Quorvel/store/AssetLibrary.h"
#include "platform/Clock.h"

#ifdef QUORVEL_BENCH_WITH_MODEL
#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/editor/ModelTemplateBinding.h"
#include "Quorvel/model/LibraryEntry.h"
#include "tools/fakes/FakeServices.h"
#endif

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quorvel;

namespace {

QImage syntheticCamera(int shade)
{
    // The size of the model's camera snapshots.
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 960, 540);
    g.setColorAt(0, QColor(40, 90, 160 - shade));
    g.setColorAt(1, QColor(200, 150, 90));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(230, 200, 180));
    p.drawEllipse(QRectF(360, 120, 240, 300));
    return image;
}

struct Figures {
    double median = 0;
    double p95 = 0;
};

Figures time(int warmup, int runs, const std::function<void(int)> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < warmup + runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step(i);
        const auto end = std::chrono::steady_clock::now();
        if (i >= warmup)
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

void sendMove(QWidget &widget, QPointF position)
{
    QMouseEvent event(QEvent::MouseMove, position, widget.mapToGlobal(position), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    QTemporaryDir dir;
    bench::writePictures(dir.path());
    const auto resolve = bench::assetResolver(dir.path());
    AssetLibrary assets(resolve);

#ifdef QUORVEL_BENCH_WITH_MODEL
    testing::FakeServices fakes;
    const Template typical = bench::typicalTemplate();
    fakes.store.stored = QList<Template>{typical};
    fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
    AppModel model(fakes.services());
    model.start();
    ModelTemplateBinding binding(model, typical.id);
    const char *writes = "recorded edits of the model's draft";
#else
    MemoryTemplateBinding binding(bench::typicalTemplate());
    const char *writes = "writes to memory";
#endif
    // Two camera pictures: each canvas frame gets a new snapshot, as it does
    // while the camera runs.
    const QImage cameras[2] = {syntheticCamera(0), syntheticCamera(40)};
    FrameStore camera;
    camera.setImage(cameras[0]);
    CanvasView canvas(binding);
    canvas.setPreviewRenderer(std::make_unique<EditorPreviewRenderer>(MonotonicClock::instance(), &assets, resolve));
    canvas.setFrameCount([&](const QString &id) { return assets.frameCount(id); });
    canvas.setCameraFrames(&camera);
    CanvasGridSettings grid;
    grid.showGrid = true;
    canvas.setGrid(grid);
    // The canvas itself 1600 points wide at one pixel per point.
    const QMargins pad = CanvasView::padding;
    canvas.resize(1600 + pad.left() + pad.right(), 900 + 20 + pad.top() + pad.bottom());
    canvas.show();
    app.processEvents();
    const CanvasFit fit = canvas.fit();
    std::printf("canvas %.0f x %.0f points at scale %.4f, pixel ratio %.1f\n", fit.canvas.width(), fit.canvas.height(),
                fit.scale, canvas.devicePixelRatioF());

    // Selection and hover, so the chrome is drawn.
    const Template tpl = binding.value();
    canvas.setSelectedLayerID(tpl.layers[0].id);
    const auto at = [&](double x, double y) { return fit.canvas.topLeft() + QPointF(x, y) * fit.scale; };
    canvas.pointerHovered(at(1790, 130));

    // A frame as the redraw timer makes one: a new picture, then the paint.
    const Figures frame = time(20, runs, [&](int i) {
        camera.setImage(cameras[i % 2]);
        // What the redraw timer does: the picture is made again.
        emit binding.valueChanged();
        canvas.repaint();
    });
    std::printf("canvas frame: median %.2f ms, p95 %.2f ms (target median <= 10 ms)\n", frame.median, frame.p95);

    // Drag the lower third back and forth; every step moves it. The timer
    // waits during a drag, so the camera picture stays as it was.
    const LayerFrame third = tpl.layers[0].frame;
    const QPointF grab = at(third.x + 200, third.y + 40);
    canvas.pointerPressed(grab, {});
    const Figures drag = time(20, runs, [&](int i) {
        sendMove(canvas, grab + QPointF(3 + (i % 40) * 7, -(i % 17) * 4));
        canvas.repaint();
    });
    canvas.pointerReleased();
    std::printf("drag step: median %.2f ms, p95 %.2f ms (target median <= 16 ms), %s\n", drag.median, drag.p95, writes);
    return 0;
}
