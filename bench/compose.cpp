// Times one output tick (camera fill, background, layers, dissolve, preview)
// for a typical and a heavy template. Prints median and 95th percentile.
// Arguments: the frames to time (300), then "typical" or "heavy" to time one
// template only (for instruction counts under callgrind), or "video <asset>"
// for the typical template under a full-frame video layer of that clip.
#include "bench/BenchTemplates.h"

#include "Quorvel/pipeline/FrameSink.h"
#include "Quorvel/pipeline/OutputPipeline.h"
#include "Quorvel/pipeline/OverlayRenderer.h"
#include "Quorvel/store/AssetLibrary.h"
#include "platform/Clock.h"
#include "platform/camera/SyntheticCameraBackend.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace quorvel;

namespace {

// Claims to be connected and throws the frames away, so the times hold no cost of delivering them.
class DroppingSink final : public FrameSink {
public:
    bool isConnected() const override { return true; }
    void enqueue(const QImage &) override { }
};

// Drawn once in main and reused for each tick, so painting it is not part of the times.
QImage syntheticCamera()
{
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1280, 720);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(1, QColor(200, 150, 90));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(230, 200, 180));
    p.drawEllipse(QRectF(480, 160, 320, 400));
    return image;
}

// Both values are in milliseconds.
struct Figures {
    double median = 0;
    double p95 = 0;
};

// Runs the warm-up ticks like the others but leaves their times out. At least one timed frame is
// needed, since the percentiles index into the list; main asks for 10 or more.
Figures timeTicks(OutputPipeline &pipeline, const QImage &camera, int warmup, int frames)
{
    std::vector<double> ms;
    for (int i = 0; i < warmup + frames; ++i) {
        // Handed over before the clock starts, so only renderFrame is timed.
        pipeline.setCameraFrame(camera, mediaTime());
        const auto start = std::chrono::steady_clock::now();
        pipeline.renderFrame();
        const auto end = std::chrono::steady_clock::now();
        if (i >= warmup)
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        // Real time must pass for the video to play on.
        const double spent = std::chrono::duration<double>(end - start).count();
        // Paces the loop at 30 ticks a second: a tick of 4 ms sleeps for about 29 ms, and one
        // longer than 33.3 ms is followed by the next at once. The sleep lies outside the measured
        // span.
        if (spent < 1.0 / 30)
            std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 30 - spent));
    }
    std::sort(ms.begin(), ms.end());
    // With 300 sorted times these are the entries at index 150 and 285. With 10, 10 * 95 / 100 is
    // 9, so the 95th percentile is the slowest tick.
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform plugin when it is
    // constructed; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that is not a number reads as 0 and becomes 10, so the count has to be given before a
    // template name.
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QTemporaryDir dir;
    bench::writePictures(dir.path());
    const auto resolve = bench::assetResolver(dir.path());
    AssetLibrary assets(resolve);
    // Renderer and sink are declared before the pipeline that uses them and so are destroyed after
    // it.
    OverlayRenderer renderer(&assets, resolve);
    DroppingSink sink;
    OutputPipeline pipeline(renderer, sink, std::make_shared<SyntheticCameraBackend>());
    const QImage camera = syntheticCamera();

    if (only.isEmpty() || only == QLatin1String("typical")) {
        pipeline.setTemplate(bench::typicalTemplate());
        const Figures typical = timeTicks(pipeline, camera, 30, frames);
        std::printf("compose typical: median %.2f ms, p95 %.2f ms per frame (target median <= 4 ms)\n", typical.median,
                    typical.p95);
    }
    // Without a second argument this follows the typical run on the same pipeline, so the heavy
    // template replaces the typical one there.
    if (only.isEmpty() || only == QLatin1String("heavy")) {
        const QString video = bench::heavyVideo();
        pipeline.setTemplate(bench::heavyTemplate(video));
        const Figures heavy = timeTicks(pipeline, camera, 30, frames);
        std::printf("compose heavy during a dissolve (%s): median %.2f ms, p95 %.2f ms per frame (target p95 <= 30 "
                    "ms)\n",
                    qPrintable(video), heavy.median, heavy.p95);
    }
    if (only == QLatin1String("video") && argc > 3) {
        const QString video = QString::fromLocal8Bit(argv[3]);
        // Resolves the name up front, so a missing clip ends the run with an error instead of
        // giving figures for a template without its video.
        if (!resolve(video)) {
            std::fprintf(stderr, "%s is not among the benchmark clips in %s\n", qPrintable(video),
                         qPrintable(bench::mediaFolder()));
            return 1;
        }
        pipeline.setTemplate(bench::videoTemplate(video));
        const Figures figures = timeTicks(pipeline, camera, 30, frames);
        std::printf("compose with the video %s: median %.2f ms, p95 %.2f ms per frame\n", qPrintable(video),
                    figures.median, figures.p95);
    }
    return 0;
}
