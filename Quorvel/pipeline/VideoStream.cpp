/*
 * Chooses the reader for a video file: WebM is tried first, and FFmpeg takes what it declines.
 */
#include "Quorvel/pipeline/VideoStream.h"

#include "Quorvel/pipeline/FFmpegVideoStream.h"
#include "Quorvel/pipeline/WebMVideoStream.h"

namespace quorvel {

std::unique_ptr<VideoStream> VideoStream::open(const QString &path)
{
    if (auto webm = WebMVideoStream::open(path))
        return webm;
    return FFmpegVideoStream::open(path);
}

} // namespace quorvel
