#pragma once

#include "Quorvel/importer/PackItem.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvel {

// What a pack reader left out, collected over one read and turned into the
// scan's note lines. However much a pack leaves out, the lines stay few and
// short: a kind of note with many details, and the lists of missing files
// and fonts, show their first names and how many more there are.
struct ImportNotes {
    // Note text ("slideshow(s) imported as their first picture") → times seen.
    QHash<QString, int> counts;
    // Notes of one kind that name what they are about ("unsupported
    // source(s)" → "fancy_source" → times seen).
    QHash<QString, QHash<QString, int>> details;
    // Files the pack refers to that were not found.
    QSet<QString> missing;
    // Font families the pack uses that the system lacks.
    QSet<QString> fonts;
    // Items that the pack shows mirrored.
    int mirrored = 0;

    void count(const QString &text);
    // Notes what a text source's reading says (a font the system lacks, a
    // text cut short); true when the text is worth a layer (not blank).
    bool keepsText(const PackItem::TextItem &text);
    // Counted as the text "<kind> (<detail>)".
    void countDetail(const QString &kind, const QString &detail);
    // Counter lines sorted by their text by code point (a kind with details
    // lists its first `listed` and then how many more kinds), the mirrored
    // items, the missing files, then the fonts (each list sorted, its first
    // `listed` names and then how many more).
    QStringList lines() const;

    // Names and details listed per kind of note, and the characters kept of
    // each name.
    static constexpr qsizetype listed = 8;
    static constexpr qsizetype nameLength = 120;

    bool operator==(const ImportNotes &) const = default;
};

} // namespace quorvel
