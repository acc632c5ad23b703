#pragma once

#include <QImage>
#include <QString>

namespace quorvel {

// Writes the picture as a PNG file, replacing the file at once or not at all.
// Throws ImportError with a complete message when it cannot be written.
void writePNG(const QImage &image, const QString &path);

} // namespace quorvel
