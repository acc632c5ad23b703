#pragma once

#include <QString>

namespace quorvel {

// What a load of the saved template list could not read, for telling the
// user: how many templates were set aside, and where the copy of the whole
// file, as it was, lies.
struct UnreadableTemplates {
    // Templates that did not decode; 0 when the list as a whole could not be
    // read (not JSON, not a list, not readable).
    int count = 0;
    // Empty when no copy could be made; the file is then kept as it is and
    // no save replaces it.
    QString backupPath;

    bool wholeList() const { return count == 0; }
    bool operator==(const UnreadableTemplates &) const = default;
};

} // namespace quorvel
