// Converts the sources that make_convert_media.sh makes and prints, for
// each, the seconds the conversion took, the movie's size against the
// source's, its bit rate and how close its frames are to the source's
// decoded frames (colour PSNR and the largest alpha difference). The movies
// stay beside their sources (<name>-converted.webm for sources with alpha,
// whose stream is kept, <name>-converted.mov for opaque ones), for the output
// benchmarks. A kept stream is read back as the player reads it.
// Usage: convert [folder with the sources] [runs] [source names...]

#include "Quorvel/media/MovieConverter.h"
#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/model/ImportError.h"
#include "bench/FrameComparison.h"
#include "bench/MovieFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <memory>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

// The converted frames in order, as a player shows them.
class ConvertedFrames {
public:
    explicit ConvertedFrames(const QString &path)
    {
        if (!path.endsWith(QLatin1String(".webm"))) {
            m_movie = std::make_unique<MovieFrames>(path);
            return;
        }
        try {
            m_kept = std::make_unique<WebMFrameReader>(path);
        } catch (const ImportError &) { }
    }

    bool isOpen() const { return m_kept || (m_movie && m_movie->isOpen()); }
    QString codecName() const { return m_kept ? QStringLiteral("vp9 kept") : m_movie->codecName(); }
    double duration() const
    {
        if (!m_kept)
            return m_movie->duration();
        const std::int64_t last = m_kept->frameCount() - 1;
        const auto &frames = m_kept->movie().frames;
        return double(frames[size_t(last)].time - frames.front().time + m_kept->frameDuration(last)) / 1e9;
    }
    std::optional<QImage> next()
    {
        if (!m_kept)
            return m_movie->next();
        while (!m_kept->atEnd()) {
            WebMFrameReader::DecodedFrame frame = m_kept->decodeNext();
            if (frame.image)
                return std::move(frame.image);
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<MovieFrames> m_movie;
    std::unique_ptr<WebMFrameReader> m_kept;
};

// Pairs the source's frames with the movie's in order; the benchmark sources
// have no frame that the conversion drops.
FrameComparison compare(const QString &source, ConvertedFrames &movie)
{
    FrameComparison comparison;
    WebMFrameReader reader(source);
    while (!reader.atEnd()) {
        const WebMFrameReader::DecodedFrame frame = reader.decodeNext();
        if (!frame.image)
            continue;
        const std::optional<QImage> converted = movie.next();
        if (!converted || !comparison.add(*frame.image, *converted)) {
            std::fprintf(stderr, "%s: frame %lld has no counterpart in the movie\n", qPrintable(source),
                         static_cast<long long>(frame.index));
            break;
        }
    }
    return comparison;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QDir media(arguments.value(1, QStringLiteral("convert-media")));
    const int runs = std::max(1, arguments.value(2, QStringLiteral("1")).toInt());

    QStringList names = arguments.mid(3);
    if (names.isEmpty())
        names = {QStringLiteral("alpha.webm"), QStringLiteral("opaque.webm"), QStringLiteral("lowerthird.webm"),
                 QStringLiteral("particles.webm")};
    for (const QString &name : names) {
        const QString source = media.filePath(name);
        if (!QFileInfo::exists(source)) {
            std::fprintf(stderr, "%s is missing; make it with bench/make_convert_media.sh %s\n", qPrintable(source),
                         qPrintable(media.path()));
            return 1;
        }
        QString destination;
        const auto beside = [&](const QString &extension) {
            destination
                = media.filePath(QFileInfo(name).completeBaseName() + QStringLiteral("-converted.") + extension);
            return destination;
        };
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            try {
                const QSize size = MovieConverter::convert(source, beside, {});
                const double megabytes = QFileInfo(destination).size() / 1e6;
                std::printf("%s: %.2f s (%dx%d, %.2f MB, %.1f %% of the source's %.2f MB)\n", qPrintable(name),
                            timer.nsecsElapsed() / 1e9, size.width(), size.height(), megabytes,
                            100 * megabytes / (QFileInfo(source).size() / 1e6), QFileInfo(source).size() / 1e6);
            } catch (const ImportError &error) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error.message()));
                return 1;
            }
        }

        ConvertedFrames movie(destination);
        if (!movie.isOpen() || !(movie.duration() > 0)) {
            std::fprintf(stderr, "%s: the movie cannot be read back\n", qPrintable(name));
            return 1;
        }
        const double megabits = QFileInfo(destination).size() * 8.0 / 1e6;
        const FrameComparison comparison = compare(source, movie);
        std::printf("  %s, %.1f Mb/s over %.2f s; colour PSNR %.1f dB where the source is not transparent "
                    "(worst frame %.1f dB), %.1f dB over whole frames; alpha within ±%d; %lld frames compared\n",
                    qPrintable(movie.codecName()), megabits / movie.duration(), movie.duration(),
                    comparison.coveredPsnr(), comparison.worstFramePsnr(), comparison.psnr(),
                    comparison.largestAlphaError(), static_cast<long long>(comparison.frames()));
    }
    return 0;
}
