#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvel {

// What a pack reader left out, collected over one read and turned into the
// scan's note lines.
struct ImportNotes {
    // Note text ("slideshow(s) imported as their first picture") → times seen.
    QHash<QString, int> counts;
    // Files the pack refers to that were not found.
    QSet<QString> missing;
    // Font families the pack uses that the system lacks.
    QSet<QString> fonts;

    void count(const QString &text);
    // Counter lines, then the missing files, then the fonts; texts sorted by
    // code point.
    QStringList lines() const;

    bool operator==(const ImportNotes &) const = default;
};

} // namespace quorvel
