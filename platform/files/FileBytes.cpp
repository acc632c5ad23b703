/*
 * Reads a file into memory under a byte limit; both public functions share readUpTo. The wholeFile
 * flag decides what passing the limit means: read gives up with tooLarge, readStart cuts the
 * surplus off. The size noted at opening serves as an early check and a reserve hint, but the loop
 * ends only on an empty read, an error or the limit.
 */
#include "platform/files/FileBytes.h"

#include "platform/files/ReadOnlyFile.h"

#include <algorithm>

namespace quorvel::files {

FileBytes FileBytes::read(const QString &path, std::int64_t maxBytes)
{
    return readUpTo(path, maxBytes, true);
}

FileBytes FileBytes::readStart(const QString &path, std::int64_t count)
{
    return readUpTo(path, count, false);
}

FileBytes FileBytes::readUpTo(const QString &path, std::int64_t maxBytes, bool wholeFile)
{
    // A negative limit becomes 0; cast to unsigned below, it would turn into a huge one.
    maxBytes = std::max<std::int64_t>(maxBytes, 0);
    FileBytes result;
    int error = 0;
    const ReadOnlyFile file = ReadOnlyFile::open(path, &error);
    if (!file.isOpen()) {
        result.status = ReadOnlyFile::refusedAsNotRegular(error) ? Status::notRegular : Status::failed;
        result.error = error;
        return result;
    }
    if (wholeFile && file.size() > std::uint64_t(maxBytes)) {
        result.status = Status::tooLarge;
        return result;
    }
    constexpr std::size_t chunk = std::size_t(1) << 20;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<std::uint64_t>(file.size(), std::uint64_t(maxBytes))));
    for (;;) {
        const qsizetype used = bytes.size();
        // One byte past the limit tells a file that grew meanwhile.
        const std::size_t want = std::min<std::uint64_t>(chunk, std::uint64_t(maxBytes - used) + 1);
        // With a limit of 10 and a 10-byte file, the first pass wants 11 and gets 10, the second
        // wants 1 and gets 0, which ends the loop.
        bytes.resize(used + qsizetype(want));
        const std::int64_t got = file.readAt(std::uint64_t(used), bytes.data() + used, want, &error);
        if (got < 0) {
            // The status is still the default, failed.
            result.error = error;
            return result;
        }
        bytes.resize(used + qsizetype(got));
        if (!wholeFile && bytes.size() > maxBytes) {
            bytes.truncate(qsizetype(maxBytes));
            break;
        }
        if (bytes.size() > maxBytes) {
            result.status = Status::tooLarge;
            return result;
        }
        if (got == 0)
            break;
    }
    result.status = Status::read;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace quorvel::files
