#pragma once

#include <QByteArray>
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
    // Registers fonts from their bytes, which Qt keeps, so the file they came
    // from may go away. Each distinct content is registered once; false for
    // bytes registered before or holding no font.
    static bool registerFontData(const QByteArray &bytes);
};

} // namespace quorvel
