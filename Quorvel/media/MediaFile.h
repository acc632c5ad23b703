#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvel {

// Reads a whole file into memory owned by the caller, in chunks and never
// more than maxBytes. Unlike a memory map, a file that shrinks or grows while
// it is read cannot crash the process. Throws ImportError.
QByteArray readMediaFile(const QString &path, std::int64_t maxBytes);

} // namespace quorvel
