#pragma once

#include <QSet>
#include <QString>

namespace quorvel {

// Lower-case file extensions that tell pictures, videos and fonts apart;
// callers compare them with a file's lower-cased extension.
const QSet<QString> &imageExtensions();
const QSet<QString> &videoExtensions();
const QSet<QString> &fontExtensions();

} // namespace quorvel
