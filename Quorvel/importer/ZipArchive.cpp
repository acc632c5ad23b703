/*
 * Finds and decodes a ZIP archive's central directory, the list near its end that names the
 * entries and says where their data lie. entries() gets the end record from
 * findEndOfCentralDirectory, takes the directory's place and entry count from it or from its ZIP64
 * counterpart, then walks the headers in one buffer. The local headers and the data themselves are
 * not touched here, so an Entry holds only what the directory claims.
 */
#include "Quorvel/importer/ZipArchive.h"

#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/ZipSource.h"
#include "Quorvel/model/ImportError.h"

#include <QLocale>
#include <QStringDecoder>

#include <algorithm>

namespace quorvel::ZipArchive {

namespace {

constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint64_t endRecordBytes = 22;
constexpr std::uint64_t centralHeaderBytes = 46;
// A 32-bit field with this value says that the real number is in the ZIP64 data.
constexpr std::uint64_t placeholder32 = 0xFFFFFFFF;

template<typename T> T readLittleEndian(QByteArrayView bytes, std::uint64_t offset)
{
    // Comparing the remaining bytes avoids computing offset + sizeof(T), which could wrap around
    // for an offset near the 64-bit limit and pass the test.
    if (offset > std::uint64_t(bytes.size()) || std::uint64_t(bytes.size()) - offset < sizeof(T))
        return 0;
    T value = 0;
    // The first byte is the lowest: 50 4B 05 06 becomes 0x06054b50, the end record's signature.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= T(std::uint8_t(bytes[qsizetype(offset + i)])) << (8 * i);
    return value;
}

bool isUnixLink(std::uint16_t madeBy, std::uint32_t externalAttributes)
{
    // The high byte names the system that made the entry: 3 is Unix, 19 macOS. Only for these are
    // the upper 16 attribute bits taken as a Unix mode; 0xA1FF0000 gives 0120777, whose type bits
    // 0120000 mean a symbolic link.
    const int host = madeBy >> 8;
    const bool unixHost = host == 3 || host == 19;
    return unixHost && ((externalAttributes >> 16) & 0170000) == 0120000;
}

} // namespace

std::uint16_t readUInt16(QByteArrayView bytes, std::uint64_t offset)
{
    return readLittleEndian<std::uint16_t>(bytes, offset);
}

std::uint32_t readUInt32(QByteArrayView bytes, std::uint64_t offset)
{
    return readLittleEndian<std::uint32_t>(bytes, offset);
}

std::uint64_t readUInt64(QByteArrayView bytes, std::uint64_t offset)
{
    return readLittleEndian<std::uint64_t>(bytes, offset);
}

QString decodeName(QByteArrayView bytes, bool utf8Flag)
{
    if (utf8Flag)
        return QString::fromUtf8(bytes);
    // Stateless makes a sequence cut off at the end of the name an error, so a name ending in a
    // lone 0xE9 falls through to Latin-1 instead of losing that byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

std::optional<std::uint64_t> findEndOfCentralDirectory(ZipSource &source)
{
    const std::uint64_t length = source.size();
    if (length < endRecordBytes)
        return std::nullopt;
    // An archive shorter than the search range is read from its start, since std::min keeps the
    // subtraction from going below 0.
    const std::uint64_t start = length - std::min(length, ImportLimits::endRecordSearchBytes);
    const QByteArray tail = source.readBytes(start, std::size_t(length - start));
    if (std::uint64_t(tail.size()) < endRecordBytes)
        return std::nullopt;
    // The test comes before the decrement, so the unsigned counter reaches 0 without wrapping: a
    // 22-byte tail starts at 1 and is tried once, at 0. Searching backwards is needed because a
    // comment of variable length may follow the record, and it picks the last signature.
    for (std::uint64_t at = std::uint64_t(tail.size()) - endRecordBytes + 1; at-- > 0;) {
        if (readUInt32(tail, at) == endSignature)
            return start + at;
    }
    return std::nullopt;
}

QList<Entry> entries(ZipSource &source, const QString &archiveName)
{
    const std::uint64_t length = source.size();
    const std::optional<std::uint64_t> end = findEndOfCentralDirectory(source);
    if (!end)
        throw ImportError(QStringLiteral("“%1” isn't a ZIP archive Quorvel can open.").arg(archiveName));

    const QByteArray record = source.readBytes(*end, endRecordBytes);
    std::uint64_t count = readUInt16(record, 10);
    std::uint64_t directorySize = readUInt32(record, 12);
    std::uint64_t directoryOffset = readUInt32(record, 16);

    // A ZIP64 locator is the 20 bytes right before the end record and holds, at 8, the offset of
    // the 56-byte ZIP64 end record. When the locator, its offset or either signature doesn't fit,
    // the values of the plain record stay in force.
    if ((count == 0xFFFF || directoryOffset == placeholder32) && *end >= 20) {
        const QByteArray locator = source.readBytes(*end - 20, 20);
        if (readUInt32(locator, 0) == zip64LocatorSignature) {
            const std::uint64_t z = readUInt64(locator, 8);
            if (z <= length && length - z >= 56) {
                const QByteArray zip64 = source.readBytes(z, 56);
                if (readUInt32(zip64, 0) == zip64EndSignature) {
                    count = readUInt64(zip64, 32);
                    directorySize = readUInt64(zip64, 40);
                    directoryOffset = readUInt64(zip64, 48);
                }
            }
        }
    }

    // Written with a subtraction so that large ZIP64 values can't wrap: for 1,000 bytes and an
    // offset of 900, a directory of 200 is refused because only 100 remain.
    if (directoryOffset > length || directorySize > length - directoryOffset)
        throw ImportError(QStringLiteral("“%1” is damaged or incomplete.").arg(archiveName));
    if (directorySize > ImportLimits::maxCentralDirectoryBytes)
        throw ImportError(QStringLiteral("“%1” lists more than %2 MiB of contents, more than Quorvel reads from one "
                                         "archive.")
                              .arg(archiveName, QString::number(ImportLimits::maxCentralDirectoryBytes >> 20)));
    if (count == 0)
        return {};

    // The walk may run past the declared directory size, as far as the
    // archive's bytes go, but never past the bounded window.
    const std::uint64_t window = std::min(length - directoryOffset, ImportLimits::maxCentralDirectoryBytes);
    const QByteArray directory = source.readBytes(directoryOffset, std::size_t(window));
    const std::uint64_t available = std::uint64_t(directory.size());

    QList<Entry> list;
    std::uint64_t at = 0;
    // count is only an upper limit. A ZIP64 record may claim any number, but the walk stops at the
    // first position without a whole header and its signature.
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at > available || available - at < centralHeaderBytes || readUInt32(directory, at) != centralSignature)
            break;
        const std::uint16_t madeBy = readUInt16(directory, at + 4);
        const std::uint16_t flags = readUInt16(directory, at + 8);
        const std::uint16_t method = readUInt16(directory, at + 10);
        const std::uint32_t crc = readUInt32(directory, at + 16);
        std::uint64_t compressedSize = readUInt32(directory, at + 20);
        std::uint64_t size = readUInt32(directory, at + 24);
        const std::uint64_t n = readUInt16(directory, at + 28);
        const std::uint64_t m = readUInt16(directory, at + 30);
        const std::uint64_t k = readUInt16(directory, at + 32);
        const std::uint32_t externalAttributes = readUInt32(directory, at + 38);
        std::uint64_t localHeaderOffset = readUInt32(directory, at + 42);
        // Only the name has to fit. An extra field that runs past the buffer is clamped below, and
        // a comment that does makes the next round's first test fail.
        if (available - at - centralHeaderBytes < n)
            break;
        if (std::uint64_t(list.size()) >= ImportLimits::maxArchiveEntries)
            throw ImportError(
                QStringLiteral("“%1” holds more than %2 files, more than Quorvel extracts from one "
                               "archive.")
                    .arg(archiveName, QLocale(QLocale::English).toString(qulonglong(ImportLimits::maxArchiveEntries))));

        const QByteArrayView name = QByteArrayView(directory).sliced(qsizetype(at + centralHeaderBytes), qsizetype(n));

        const std::uint64_t extraStart = at + centralHeaderBytes + n;
        const std::uint64_t extraEnd = std::min(extraStart + m, available);
        // Each block is a 2-byte ID, a 2-byte length and its data. The length may carry block past
        // extraEnd, so that is tested before the subtraction.
        for (std::uint64_t block = extraStart; block <= extraEnd && extraEnd - block >= 4;) {
            const std::uint16_t id = readUInt16(directory, block);
            const std::uint64_t blockLength = readUInt16(directory, block + 2);
            if (id == 1) {
                // Only the end of the extra field bounds these reads, not the
                // block's own length.
                std::uint64_t value = block + 4;
                // ZIP64 stores these values in this fixed order and leaves out those that fit in
                // 32 bits. With placeholders in size and localHeaderOffset only, size is read at
                // block + 4 and the offset at block + 12.
                for (std::uint64_t *field : {&size, &compressedSize, &localHeaderOffset}) {
                    if (*field != placeholder32)
                        continue;
                    if (value <= extraEnd && extraEnd - value >= 8)
                        *field = readUInt64(directory, value);
                    value += 8;
                }
            }
            // The 4 bytes of the block's own header make the walk advance even when the length is
            // 0.
            block += 4 + blockLength;
        }

        Entry entry;
        entry.path = decodeName(name, flags & 0x0800);
        entry.method = method;
        entry.flags = flags;
        entry.crc32 = crc;
        entry.compressedSize = compressedSize;
        entry.size = size;
        entry.localHeaderOffset = localHeaderOffset;
        entry.isSymlink = isUnixLink(madeBy, externalAttributes);
        list << entry;
        // The next header follows the name, extra field and comment: with an 8-byte name and
        // neither of the others, it is 54 bytes further on.
        at += centralHeaderBytes + n + m + k;
    }
    return list;
}

} // namespace quorvel::ZipArchive
