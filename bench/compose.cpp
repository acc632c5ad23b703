// Times one output tick (camera fill, background, layers, dissolve, preview)
// for a typical and a heavy template. Prints median and 95th percentile.
#include "Quorvel/pipeline/FrameSink.h"
#include "Quorvel/pipeline/OutputPipeline.h"
#include "Quorvel/pipeline/OverlayRenderer.h"
#include "Quorvel/store/AssetLibrary.h"
#include "platform/Clock.h"
#include "platform/camera/SyntheticCameraBackend.h"

#include <QFileInfo>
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

class DroppingSink final : public FrameSink {
public:
    bool isConnected() const override { return true; }
    void enqueue(const QImage &) override {}
};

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

RGBA rgba(double r, double g, double b, double a = 1) { return RGBA{r, g, b, a}; }

Template typicalTemplate()
{
    Template tpl(QStringLiteral("typical"));
    TemplateBackground background;
    background.kind = BackgroundKind::gradient;
    background.fill = Fill::linear({rgba(0.1, 0.1, 0.3), rgba(0.4, 0.1, 0.5)}, 30);
    tpl.background = background;

    TextContent name;
    name.text = QStringLiteral("Ada Lovelace · Analytical Engines");
    name.style.fontFamily = QStringLiteral("DejaVu Sans");
    name.style.fontSize = 44;
    name.background.fill = Fill::solid(rgba(0.05, 0.1, 0.3, 0.85));
    name.background.cornerRadius = 14;
    name.padding = 18;
    Layer third(QStringLiteral("lower third"), name, LayerFrame{80, 820, 900, 110});
    third.shadow.enabled = true;
    third.fadeIn = 0.6;
    tpl.layers << third;

    ImageContent logo;
    logo.assetID = QStringLiteral("logo.png");
    tpl.layers << Layer(QStringLiteral("logo"), logo, LayerFrame{1700, 40, 180, 180});

    TickerContent ticker;
    tpl.layers << Layer(QStringLiteral("ticker"), ticker, LayerFrame{0, 1010, 1920, 70});

    ClockContent clock;
    clock.format = QStringLiteral("HH:mm:ss");
    tpl.layers << Layer(QStringLiteral("clock"), clock, LayerFrame{40, 40, 260, 80});
    return tpl;
}

Template heavyTemplate()
{
    Template tpl(QStringLiteral("heavy"));
    tpl.transitionDuration = 1e9; // dissolving for the whole run
    ImageContent overlay;
    overlay.assetID = QStringLiteral("overlay.png");
    overlay.fit = ImageFit::stretch;
    tpl.layers << Layer(QStringLiteral("overlay"), overlay, LayerFrame{0, 0, 1920, 1080});
    VideoContent video;
    video.assetID = QStringLiteral("alpha-10frames.mov");
    video.fit = ImageFit::stretch;
    tpl.layers << Layer(QStringLiteral("video"), video, LayerFrame{0, 0, 1920, 1080});
    ImageContent gif;
    gif.assetID = QStringLiteral("animated.webp");
    gif.fit = ImageFit::stretch;
    tpl.layers << Layer(QStringLiteral("animation"), gif, LayerFrame{0, 0, 1920, 1080});
    return tpl;
}

void writePictures(const QString &folder)
{
    QImage logo(360, 360, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(250, 180, 30));
        p.drawEllipse(logo.rect().adjusted(10, 10, -10, -10));
    }
    logo.save(folder + QStringLiteral("/logo.png"));
    // A frame overlay: opaque border, transparent middle.
    QImage overlay(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    {
        QPainter p(&overlay);
        p.setPen(QPen(QColor(255, 255, 255, 200), 60));
        p.drawRect(overlay.rect().adjusted(30, 30, -30, -30));
    }
    overlay.save(folder + QStringLiteral("/overlay.png"));
}

struct Figures {
    double median = 0;
    double p95 = 0;
};

Figures timeTicks(OutputPipeline &pipeline, const QImage &camera, int warmup, int frames)
{
    std::vector<double> ms;
    for (int i = 0; i < warmup + frames; ++i) {
        pipeline.setCameraFrame(camera, mediaTime());
        const auto start = std::chrono::steady_clock::now();
        pipeline.renderFrame();
        const auto end = std::chrono::steady_clock::now();
        if (i >= warmup)
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        // Real time must pass for the video to play on.
        const double spent = std::chrono::duration<double>(end - start).count();
        if (spent < 1.0 / 30)
            std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 30 - spent));
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    QTemporaryDir dir;
    writePictures(dir.path());
    const QStringList folders{dir.path(), QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/pipeline/data"),
                              QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/store/data")};
    const auto resolve = [folders](const QString &id) -> std::optional<QString> {
        for (const QString &folder : folders) {
            const QString path = folder + QLatin1Char('/') + id;
            if (QFileInfo::exists(path))
                return path;
        }
        return std::nullopt;
    };
    AssetLibrary assets(resolve);
    OverlayRenderer renderer(&assets, resolve);
    DroppingSink sink;
    OutputPipeline pipeline(renderer, sink, std::make_shared<SyntheticCameraBackend>());
    const QImage camera = syntheticCamera();

    pipeline.setTemplate(typicalTemplate());
    const Figures typical = timeTicks(pipeline, camera, 30, frames);
    std::printf("compose typical: median %.2f ms, p95 %.2f ms per frame (target median <= 6 ms)\n", typical.median,
                typical.p95);

    pipeline.setTemplate(heavyTemplate());
    const Figures heavy = timeTicks(pipeline, camera, 30, frames);
    std::printf("compose heavy during a dissolve: median %.2f ms, p95 %.2f ms per frame (target median <= 30 ms)\n",
                heavy.median, heavy.p95);
    return 0;
}
