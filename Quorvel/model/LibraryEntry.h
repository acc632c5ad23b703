#pragma once

#include "Quorvel/model/Template.h"

#include <functional>

namespace quorvel {

// One row of the built-in template library: a recipe that builds a fresh
// template on demand. Templates made from a row carry its id as libraryID.
struct LibraryEntry {
    QString id;
    QString name;
    int version = 1; // the library version that introduced the row
    std::function<Template()> build;

    // The version written under "templateLibraryVersion" after a merge, one
    // above the newest row.
    static constexpr int currentVersion = 3;

    // The fifteen rows, in the order of the library menu and of appending.
    static const QList<LibraryEntry> &all();

    struct MergeResult {
        QList<Template> templates;
        // Save the list and store currentVersion under "templateLibraryVersion".
        bool mustSave = false;
    };

    // Brings the library into the templates loaded at start-up. `loaded` is
    // absent when there was no readable template file; `storedVersion` is the
    // "templateLibraryVersion" setting, absent when the key is missing.
    static MergeResult merge(const std::optional<QList<Template>> &loaded, std::optional<int> storedVersion);
};

} // namespace quorvel
