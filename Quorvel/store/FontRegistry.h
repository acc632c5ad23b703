#pragma once

#include <QString>

namespace quorvel {

// Makes font files available to this process. Qt accepts a file twice and
// gives it a second id, so the registry remembers which files it has
// registered and reports a repeat as a failure.
class FontRegistry {
public:
    // Whether the file's fonts were registered now; false for a file that is
    // already registered or holds no font.
    static bool registerFontFile(const QString &path);
    static bool isRegistered(const QString &path);
};

} // namespace quorvel
