/*
 * Finds the size at which a movie's first real video track is shown: it opens the container, takes
 * that track's coded size and applies the display matrix if one is attached. The opened context
 * goes straight into a unique_ptr, so every later throw closes it. A file that cannot be opened,
 * parsed or sized gives one shared message; a file without video gives its own.
 */
#include "Quorvel/store/VideoProbe.h"

#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/AsyncTask.h"
#include "Quorvel/store/MediaInput.h"

#include <QFileInfo>

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace quorvel {

namespace {

struct InputCloser {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

} // namespace

QSize VideoProbe::displaySize(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const auto unreadable = [&] {
        return ImportError(
            QStringLiteral("The file “%1” couldn't be opened because it isn't a video that Quorvel can read.")
                .arg(name));
    };

    AVFormatContext *raw = nullptr;
    if (openMediaInput(&raw, path) < 0)
        throw unreadable();
    std::unique_ptr<AVFormatContext, InputCloser> context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        throw unreadable();

    const AVStream *video = nullptr;
    for (unsigned i = 0; i < context->nb_streams && !video; ++i) {
        const AVStream *stream = context->streams[i];
        // Cover art of a sound file is no video.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = stream;
    }
    if (!video)
        throw ImportError(QStringLiteral("“%1” doesn't contain any video.").arg(name));
    const double width = video->codecpar->width, height = video->codecpar->height;
    if (width <= 0 || height <= 0)
        throw unreadable();

    size_t sideSize = 0;
    const uint8_t *side = av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &sideSize);
    // With no matrix, or one shorter than nine 32-bit values, the coded size is taken as the shown
    // size.
    if (!side || sideSize < 9 * sizeof(int32_t))
        return QSize(int(width), int(height));
    int32_t matrix[9];
    memcpy(matrix, side, sizeof(matrix));
    // The bounding box of the turned rectangle, as the track's matrix places it.
    const double a = matrix[0] / 65536.0, b = matrix[1] / 65536.0;
    // The entries are 16.16 fixed point, so 65536 means 1. A quarter turn has a = d = 0 and b, c =
    // ±1: a 1920 x 1080 track gives width 1 * 1080 and height 1 * 1920. The absolute values below
    // keep turned or mirrored sizes positive.
    const double c = matrix[3] / 65536.0, d = matrix[4] / 65536.0;
    const double shownWidth = std::abs(a * width) + std::abs(c * height);
    const double shownHeight = std::abs(b * width) + std::abs(d * height);
    return QSize(int(std::lround(shownWidth)), int(std::lround(shownHeight)));
}

QFuture<QSize> videoSize(const QString &path)
{
    return runDetached([path] { return VideoProbe::displaySize(path); });
}

} // namespace quorvel
