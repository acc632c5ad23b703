#pragma once

#include <QString>

namespace quorvel {

// The process's font configuration (fontconfig), which Qt's font database and
// its fallbacks read.
class FontConfiguration {
public:
    // Adds the rules of a configuration file (aliases, substitutions) to the
    // process's current configuration. Load it before Qt first lists or
    // resolves fonts, so no fallback is remembered without it. False with a
    // one-line reason when the file is missing or cannot be read. A file
    // already added to the current configuration is not added again.
    static bool loadFile(const QString &path, QString *error);
};

} // namespace quorvel
