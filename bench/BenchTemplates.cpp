/*
 * Builds the templates that the benchmarks draw, together with the files they need. Templates name
 * their assets by bare file name; writePictures draws two of these into a folder, and
 * assetResolver, given the same folder, turns names into paths. The pictures therefore have to be
 * written before a template is rendered. heavyVideo and assetResolver both look in mediaFolder, so
 * the converted clip that one picks is found by the other.
 */
#include "bench/BenchTemplates.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cstdio>

namespace quorvel::bench {

namespace {
RGBA rgba(double r, double g, double b, double a = 1)
{
    return RGBA{r, g, b, a};
}
} // namespace

// Frames are in pixels of a 1920 x 1080 canvas. The lower third has to stay the first layer, since
// the canvas benchmark selects and drags layers[0].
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
    // Ends at 820 + 110 = 930, which leaves 80 pixels free above the ticker at 1010.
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

// Appends the video as the last layer, so it covers the others. The asset has to be a name that
// the resolver finds.
Template videoTemplate(const QString &videoAsset)
{
    Template tpl = typicalTemplate();
    tpl.name = QStringLiteral("typical with a video");
    VideoContent video;
    video.assetID = videoAsset;
    video.fit = ImageFit::stretch;
    video.loop = true;
    tpl.layers << Layer(QStringLiteral("video"), video, LayerFrame{0, 0, 1920, 1080});
    return tpl;
}

QString mediaFolder()
{
    const QString folder = qEnvironmentVariable("QUORVEL_BENCH_MEDIA");
    return folder.isEmpty() ? QStringLiteral("convert-media") : folder;
}

// Returns a bare file name in both cases, as the resolver puts the folder in front itself. The
// note on stderr matters because figures taken with the small clip do not compare with those of
// the full-frame one.
QString heavyVideo()
{
    const QString particles = QStringLiteral("particles-converted.webm");
    if (QFileInfo::exists(mediaFolder() + QLatin1Char('/') + particles))
        return particles;
    std::fprintf(stderr,
                 "%s/%s is missing (make it with bench/make_convert_media.sh and convert): the heavy template "
                 "plays the tests' 64 x 64 clip instead\n",
                 qPrintable(mediaFolder()), qPrintable(particles));
    return QStringLiteral("alpha-10frames.mov");
}

Template heavyTemplate(const QString &videoAsset)
{
    Template tpl(QStringLiteral("heavy"));
    tpl.transitionDuration = 1e9; // dissolving for the whole run
    ImageContent overlay;
    overlay.assetID = QStringLiteral("overlay.png");
    overlay.fit = ImageFit::stretch;
    tpl.layers << Layer(QStringLiteral("overlay"), overlay, LayerFrame{0, 0, 1920, 1080});
    VideoContent video;
    video.assetID = videoAsset;
    video.fit = ImageFit::stretch;
    tpl.layers << Layer(QStringLiteral("video"), video, LayerFrame{0, 0, 1920, 1080});
    ImageContent gif;
    gif.assetID = QStringLiteral("animated.webp");
    gif.fit = ImageFit::stretch;
    // writePictures does not make this file, so the resolver has to find it in one of its other
    // folders.
    tpl.layers << Layer(QStringLiteral("animation"), gif, LayerFrame{0, 0, 1920, 1080});
    return tpl;
}

void writePictures(const QString &folder)
{
    QImage logo(360, 360, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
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
        // The 60 pixel stroke is centred on the rectangle's outline, so an inset of 30 makes it
        // cover 0 to 60 from each edge and none of it is cut off.
        p.setPen(QPen(QColor(255, 255, 255, 200), 60));
        p.drawRect(overlay.rect().adjusted(30, 30, -30, -30));
    }
    overlay.save(folder + QStringLiteral("/overlay.png"));
}

std::function<std::optional<QString>(const QString &assetID)> assetResolver(const QString &folder)
{
    // The list is built once and copied into the lambda, so a later change of the environment
    // variable does not reach a resolver already made. The order decides between equal names: the
    // caller's folder wins over the clips and the test data.
    const QStringList folders{folder, mediaFolder(), QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/pipeline/data"),
                              QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/store/data")};
    return [folders](const QString &id) -> std::optional<QString> {
        for (const QString &f : folders) {
            const QString path = f + QLatin1Char('/') + id;
            if (QFileInfo::exists(path))
                return path;
        }
        return std::nullopt;
    };
}

} // namespace quorvel::bench
