/*
 * Reads a file, whole or just its start, through the platform's FileBytes and translates the
 * outcome into the importer's own status. Both public functions go through readUpTo, and a failure
 * comes back in the result.
 */
#include "Quorvel/importer/PackFileBytes.h"

#include "platform/files/FileBytes.h"
#include "platform/files/FileStatus.h"

namespace quorvel {

PackFileBytes PackFileBytes::read(const QString &path, std::int64_t maxBytes)
{
    return readUpTo(path, maxBytes, true);
}

PackFileBytes PackFileBytes::readStart(const QString &path, std::int64_t count)
{
    return readUpTo(path, count, false);
}

PackFileBytes PackFileBytes::readUpTo(const QString &path, std::int64_t maxBytes, bool wholeFile)
{
    files::FileBytes file
        = wholeFile ? files::FileBytes::read(path, maxBytes) : files::FileBytes::readStart(path, maxBytes);
    PackFileBytes result;
    switch (file.status) {
    case files::FileBytes::Status::read:
        result.status = Status::read;
        result.bytes = std::move(file.bytes);
        break;
    case files::FileBytes::Status::tooLarge:
        result.status = Status::tooLarge;
        break;
    // Status keeps its initial value, unreadable, and bytes stay empty; the reason is filled in
    // for these two cases alone.
    case files::FileBytes::Status::notRegular:
    case files::FileBytes::Status::failed:
        result.reason = files::errorText(file.error);
        break;
    }
    return result;
}

} // namespace quorvel
