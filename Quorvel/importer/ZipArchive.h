#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel {

class ExtractionBudget;
class ExtractionSink;
class ZipSource;

// A small reader of ZIP archives (stored and DEFLATE entries, ZIP64 sizes),
// made for packs from the internet: every read is bounds-checked, nothing is
// allocated from a size the archive declares, and extraction never writes
// outside its folder. Failures the user reads are ImportError.
namespace ZipArchive {

// One central-directory record.
struct Entry {
    // The stored name, decoded (UTF-8, else Latin-1).
    QString path;
    // 0 stored, 8 DEFLATE; others are refused when the entry is read.
    std::uint16_t method = 0;
    // General-purpose flags (bit 0 and 6: encrypted; bit 11: UTF-8 name).
    std::uint16_t flags = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeaderOffset = 0;
    // A Unix symbolic link; never extracted.
    bool isSymlink = false;

    bool operator==(const Entry &) const = default;
};

// Little-endian numbers; a value whose bytes do not all lie inside reads as 0.
std::uint16_t readUInt16(QByteArrayView bytes, std::uint64_t offset);
std::uint32_t readUInt32(QByteArrayView bytes, std::uint64_t offset);
std::uint64_t readUInt64(QByteArrayView bytes, std::uint64_t offset);

// UTF-8 when flagged (invalid sequences become U+FFFD); otherwise UTF-8 when
// valid, else Latin-1.
QString decodeName(QByteArrayView bytes, bool utf8Flag);

// Offset of the end of central directory record, searched backwards over the
// last 65,557 bytes.
std::optional<std::uint64_t> findEndOfCentralDirectory(ZipSource &source);

// The central directory in order. A damaged directory ends the list quietly
// at its first bad header. archiveName names the archive in messages.
QList<Entry> entries(ZipSource &source, const QString &archiveName);

// Where the entry's data begin, once its local header, data range,
// encryption and method have been checked.
std::uint64_t readableDataOffset(const Entry &entry, ZipSource &source);

// Streams the entry's bytes to write in chunks of at most 256 KiB: a stored
// entry's compressedSize bytes, a DEFLATE entry's output cut at its size. The
// CRC-32 is checked at the end, so a caller that keeps the bytes keeps them
// only once this returns.
using Writer = std::function<void(const char *data, std::size_t size)>;
void data(const Entry &entry, ZipSource &source, const Writer &write);

// Writes the entries into sink, skipping metadata ("__MACOSX", "._name"),
// links and names that are empty, unsafe or too long; the first of two
// entries with one name wins. The archive is refused before anything is
// written when its declared output passes the limits or its entries share
// data. Returns the sink's locations of the files written; the first entry
// that fails ends the extraction with its error.
QStringList extract(ZipSource &source, const QString &archiveName, ExtractionSink &sink, ExtractionBudget &budget);
// The same for entries already listed from source.
QStringList extract(const QList<Entry> &listed, ZipSource &source, const QString &archiveName, ExtractionSink &sink,
                    ExtractionBudget &budget);

// Extracts the archive file into a new folder (mode 0700; it must not exist
// yet). Returns the paths of the files written.
QStringList extract(const QString &zip, const QString &folder, ExtractionBudget &budget);
QStringList extract(const QString &zip, const QString &folder);

} // namespace ZipArchive

} // namespace quorvel
