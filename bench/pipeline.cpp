// Runs the live output for ten seconds on the synthetic camera with the
// typical template and a sink that takes every frame. Prints how long the
// start took, frames produced, frames later than one period after their
// tick, and the CPU time the process spent per second. `--preview` also asks
// for previews; `--video <asset>` adds a full-frame video layer of that clip
// (for example particles-converted.webm among the benchmark clips, see
// BenchTemplates.h);
// `--after <seconds>` lets the output run that long before the ten measured
// seconds (a looping clip's later passes).
#include "bench/BenchTemplates.h"

#include "Quorvel/pipeline/FrameSink.h"
#include "Quorvel/pipeline/OutputPipeline.h"
#include "Quorvel/pipeline/OverlayRenderer.h"
#include "Quorvel/store/AssetLibrary.h"
#include "platform/camera/SyntheticCameraBackend.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

using namespace quorvel;
using Steady = std::chrono::steady_clock;

namespace {

constexpr double kPeriod = 1.0 / 30;
constexpr int kSeconds = 10;

class RecordingSink final : public FrameSink {
public:
    bool isConnected() const override { return true; }
    void enqueue(const QImage &) override
    {
        const auto now = Steady::now();
        std::lock_guard lock(m_mutex);
        m_arrivals.push_back(now);
    }
    std::vector<Steady::time_point> arrivals() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Steady::time_point> m_arrivals;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool previews = false;
    QString video;
    double after = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preview") == 0)
            previews = true;
        else if (std::strcmp(argv[i], "--video") == 0 && i + 1 < argc)
            video = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--after") == 0 && i + 1 < argc)
            after = std::max(0.0, std::atof(argv[++i]));
    }

    QTemporaryDir dir;
    bench::writePictures(dir.path());
    const auto resolve = bench::assetResolver(dir.path());
    AssetLibrary assets(resolve);
    OverlayRenderer renderer(&assets, resolve);
    RecordingSink sink;
    auto cameras = std::make_shared<SyntheticCameraBackend>();
    const QString cameraID = QStringLiteral("bench-synthetic");
    cameras->addCamera(cameraID, QStringLiteral("Synthetic camera"));
    OutputPipeline pipeline(renderer, sink, cameras);
    int previewCount = 0;
    if (previews)
        pipeline.onPreview = [&previewCount](const QImage &) { ++previewCount; };
    if (!video.isEmpty() && !resolve(video)) {
        std::fprintf(stderr, "%s is not among the benchmark clips in %s\n", qPrintable(video),
                     qPrintable(bench::mediaFolder()));
        return 1;
    }
    pipeline.setTemplate(video.isEmpty() ? bench::typicalTemplate() : bench::videoTemplate(video));

    // The first tick comes at once, the rest on the grid start + k periods;
    // a tick that cannot keep up skips grid points.
    // The template was set just now, so start waits for its bitmaps.
    double cpuBefore = cpuSeconds();
    const Steady::time_point calledStart = Steady::now();
    pipeline.start(cameraID);
    const Steady::time_point start = Steady::now();
    Steady::time_point measured = start;
    if (after > 0) {
        QTimer::singleShot(int(after * 1000), Qt::PreciseTimer, &app, [&] {
            cpuBefore = cpuSeconds();
            measured = Steady::now();
        });
    }
    QTimer::singleShot(int((after + kSeconds) * 1000) + 100, Qt::PreciseTimer, &app, [&] {
        pipeline.stop();
        app.quit();
    });
    app.exec();
    const double elapsed = std::chrono::duration<double>(Steady::now() - measured).count();
    const double cpu = cpuSeconds() - cpuBefore;
    std::fprintf(stderr, "ticks: %lld in %.2f s\n", static_cast<long long>(pipeline.frameCount()), elapsed);
    std::printf("start, right after the template was set: %.1f ms\n",
                std::chrono::duration<double, std::milli>(start - calledStart).count());

    // The sink cannot see tick times, so each frame is matched to the latest
    // grid point it can belong to: after its predecessor's, and no more than
    // a period before it arrived. A frame late even so is counted late (a
    // lower bound); grid points without a frame show in the frame count.
    std::vector<double> arrivals;
    for (const Steady::time_point &arrival : sink.arrivals()) {
        const double at = std::chrono::duration<double>(arrival - start).count();
        if (at >= after && at < after + kSeconds)
            arrivals.push_back(at);
    }
    long late = 0;
    long gridPoint = -1;
    std::vector<double> delays;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        // The first tick is the one at start.
        const long latest = std::max(0L, long(std::ceil(arrivals[i] / kPeriod - 1)));
        gridPoint = i == 0 ? (after > 0 ? latest : 0) : std::max(gridPoint + 1, latest);
        const double delay = arrivals[i] - double(gridPoint) * kPeriod;
        if (delay > kPeriod) {
            ++late;
            std::fprintf(stderr, "late: frame %zu at %.3f s, %.1f ms after its tick\n", i, arrivals[i], delay * 1000);
        } else {
            delays.push_back(delay);
        }
    }
    std::sort(delays.begin(), delays.end());
    const double median = delays.empty() ? 0 : delays[delays.size() / 2];
    const double worst = delays.empty() ? 0 : delays.back();
    const double first = arrivals.empty() ? 0 : arrivals.front() - after;

    const QString with = (previews ? QStringLiteral(" with previews") : QString())
        + (video.isEmpty() ? QString() : QStringLiteral(" with the video ") + video);
    std::printf("pipeline%s: %zu frames in %d s (target 300 +- 2), %ld late by more than one period (target 0); "
                "first frame after %.1f ms, tick to sink of the others median %.2f ms, worst %.2f ms; "
                "CPU %.3f s per second (target <= %s)\n",
                qPrintable(with), arrivals.size(), kSeconds, late, first * 1000, median * 1000, worst * 1000,
                cpu / elapsed, video.isEmpty() ? (previews ? "0.14" : "0.12") : "0.5");
    if (previews)
        std::printf("previews: %d\n", previewCount);
    return 0;
}
