#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The place on disk of an archive entry's name, or none when the entry is
// not written.
struct ZipEntryName {
    QStringList components;
    bool isFolder = false;

    // Backslashes count as "/"; empty, "." and ".." parts are dropped. None
    // for metadata ("__MACOSX/…", "._name" anywhere), for names holding NUL
    // or other control characters, and for parts over 255 bytes or paths over
    // 4,096 bytes, and when nothing remains.
    static std::optional<ZipEntryName> clean(const QString &stored);

    bool operator==(const ZipEntryName &) const = default;
};

} // namespace quorvel
