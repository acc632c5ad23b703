// What decoding alone costs a video layer: the processor time our reader
// and libvpx take for each frame of a VP9 clip, colour and alpha, with
// nothing converted or drawn. Prints the median of the passes per frame and
// per second of playing at 30 frames a second, beside which bench/pipeline's
// total for the same clip shows what drawing it costs. A clip with alpha
// also gets the colour stream's share alone.
// Usage: videodecode <clip> [passes] (a clip among the benchmark clips, see
// BenchTemplates.h, or a path)
#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/model/ImportError.h"
#include "bench/BenchTemplates.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace quorvel;

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: videodecode <clip> [passes]\n");
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString path = QFileInfo::exists(name) ? name : bench::mediaFolder() + QLatin1Char('/') + name;
    try {
        // Each pass decodes the whole clip; with `colourOnly` the alpha
        // stream is left undecoded, which tells the two streams' shares apart.
        std::int64_t frames = 0;
        bool alpha = false;
        auto medianPerFrame = [&](bool colourOnly) {
            std::vector<double> perFrame;
            for (int pass = 0; pass < passes; ++pass) {
                WebMFrameReader reader(path);
                reader.setDecodesAlpha(!colourOnly);
                alpha = reader.hasAlpha();
                frames = reader.frameCount();
                const double start = threadSeconds();
                while (!reader.atEnd())
                    reader.decodeNext(nullptr);
                perFrame.push_back((threadSeconds() - start) / double(std::max<std::int64_t>(frames, 1)));
            }
            std::sort(perFrame.begin(), perFrame.end());
            return perFrame[perFrame.size() / 2];
        };
        const double median = medianPerFrame(false);
        std::printf("decoding %s (%lld frames, colour%s): %.2f ms a frame, %.3f s per second at 30 frames a second "
                    "(median of %d passes)\n",
                    qPrintable(name), static_cast<long long>(frames), alpha ? " and alpha" : " only", median * 1000,
                    median * 30, passes);
        if (alpha) {
            const double colour = medianPerFrame(true);
            std::printf("  of which the colour stream %.2f ms (%.3f s per second), the alpha stream %.2f ms (%.3f s "
                        "per second)\n",
                        colour * 1000, colour * 30, (median - colour) * 1000, (median - colour) * 30);
        }
    } catch (const ImportError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
