#pragma once

#include <QString>

struct AVFormatContext;

namespace quorvel {

// Opens a media file for FFmpeg the one way Quorvel allows: a local file
// only (the "file" protocol, with a "file:" prefix so a colon in the name
// cannot pick another protocol) in one of the containers Quorvel imports.
// Returns avformat_open_input's result; on failure *context stays null.
int openMediaInput(AVFormatContext **context, const QString &path);

} // namespace quorvel
