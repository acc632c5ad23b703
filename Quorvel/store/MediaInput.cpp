/*
 * Opens a local media file with FFmpeg, limiting which containers and protocols it may use through
 * the options it passes.
 */
#include "Quorvel/store/MediaInput.h"

#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace quorvel {

int openMediaInput(AVFormatContext **context, const QString &path)
{
    AVDictionary *options = nullptr;
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
    const int opened = avformat_open_input(context, url.constData(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether opening
    // worked or not.
    av_dict_free(&options);
    return opened;
}

} // namespace quorvel
