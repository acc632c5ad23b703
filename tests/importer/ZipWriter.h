/*
 * Serialises a list of entries in one pass over a growing byte array: local records, an optional
 * gap, the central directory and the end records. Offsets and data gathered in the local part feed
 * the directory, whose start and length feed the end records. By default the headers agree with
 * the entry's content; an override changes the declared number alone and leaves the bytes as they
 * are, so single fields can be made to disagree. Nothing is validated on the way.
 */
#pragma once

// Builds ZIP archives byte by byte, so tests can make exactly the broken,
// hostile or unusual archives they need.

#include <QByteArray>
#include <QList>

#include <zlib.h>

#include <cstdint>
#include <optional>

namespace quorvel::test {

// Returns a bare DEFLATE stream, the form ZIP stores: the negative window bits leave out zlib's
// header and checksum. One deflate call is enough, since the buffer holds the worst case and all
// input is there from the start.
inline QByteArray deflateRaw(const QByteArray &data, int level = 9)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

inline std::uint32_t crcOf(const QByteArray &data)
{
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

struct ZipWriter {
    struct Entry {
        QByteArray name;
        // The entry's bytes before compression.
        QByteArray content;
        // With 8 the content is compressed; with any other number it goes out as it is, though the
        // header still names that method.
        std::uint16_t method = 8;
        std::uint16_t flags = 0;
        // Written as the entry's data instead of content (compressed as the
        // method says).
        std::optional<QByteArray> rawData;
        // Declared values; by default those of content and its data.
        std::optional<std::uint32_t> crc;
        std::optional<std::uint64_t> size;
        std::optional<std::uint64_t> compressedSize;
        QByteArray centralExtra;
        // Goes out unchanged even with zip64, whose block is added to the central record alone.
        QByteArray localExtra;
        std::uint16_t madeBy = 0x031E; // Unix, version 3.0
        // The upper half holds the Unix mode, here a regular file with rw-r--r--.
        std::uint32_t externalAttributes = 0100644u << 16;
        // The central record points at that earlier entry's local header.
        std::optional<int> sharesDataOf;
        // 0xFFFFFFFF in the header's sizes and offset, the values in a ZIP64
        // extra block (unless zip64Block is false).
        bool zip64 = false;
        bool zip64Block = true;
        std::uint32_t localSignature = 0x04034b50;

        static Entry stored(const QByteArray &name, const QByteArray &content)
        {
            Entry entry;
            entry.name = name;
            entry.content = content;
            entry.method = 0;
            return entry;
        }
        static Entry deflated(const QByteArray &name, const QByteArray &content)
        {
            Entry entry;
            entry.name = name;
            entry.content = content;
            return entry;
        }
        // The name is written as given, so the caller supplies the trailing slash that marks a
        // folder in ZIP.
        static Entry folder(const QByteArray &name)
        {
            Entry entry = stored(name, {});
            // Marks a folder twice: Unix mode drwxr-xr-x in the upper half and the DOS directory
            // bit 0x10 in the lower.
            entry.externalAttributes = (040755u << 16) | 0x10;
            return entry;
        }
    };

    QList<Entry> entries;
    // End record overrides (the classic record holds 16 and 32 bits).
    std::optional<std::uint64_t> count;
    std::optional<std::uint64_t> directoryOffset;
    std::optional<std::uint64_t> directorySize;
    QByteArray comment;
    // A ZIP64 end record and locator, with placeholders in the classic record.
    bool zip64End = false;
    // Bytes between the last local entry and the central directory.
    QByteArray gap;

    // Little-endian, as ZIP wants; higher bits are dropped silently, so 70000 is written as 4464.
    static void put16(QByteArray &out, std::uint64_t v)
    {
        for (int i = 0; i < 2; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    }
    static void put32(QByteArray &out, std::uint64_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    }
    static void put64(QByteArray &out, std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    }

    QByteArray build() const
    {
        QByteArray out;
        QList<std::uint64_t> offsets;
        QList<QByteArray> datas;
        for (const Entry &entry : entries) {
            // rawData replaces the bytes and the default compressed size, while the default CRC
            // and size still come from content.
            QByteArray data = entry.rawData.value_or(entry.method == 8 ? deflateRaw(entry.content) : entry.content);
            // Writes no local record and takes over the earlier entry's offset and data. The index
            // must name an entry already handled, since the lists reach no further. Adding to both
            // lists keeps them parallel to entries, which the directory loop relies on.
            if (entry.sharesDataOf) {
                offsets << offsets[*entry.sharesDataOf];
                datas << datas[*entry.sharesDataOf];
                continue;
            }
            offsets << std::uint64_t(out.size());
            put32(out, entry.localSignature);
            put16(out, entry.zip64 ? 45 : 20);
            put16(out, entry.flags);
            put16(out, entry.method);
            put16(out, 0);
            // A fixed DOS date, 1 January 1980 (year 0, month 1 << 5, day 1), so no clock enters
            // the output.
            put16(out, 0x21);
            put32(out, entry.crc.value_or(crcOf(entry.content)));
            put32(out, entry.zip64 ? 0xFFFFFFFF : entry.compressedSize.value_or(std::uint64_t(data.size())));
            put32(out, entry.zip64 ? 0xFFFFFFFF : entry.size.value_or(std::uint64_t(entry.content.size())));
            put16(out, std::uint64_t(entry.name.size()));
            put16(out, std::uint64_t(entry.localExtra.size()));
            out += entry.name;
            out += entry.localExtra;
            out += data;
            datas << data;
        }
        out += gap;

        // Taken after the gap, so the default offset is right however long the gap is.
        const std::uint64_t directoryStart = std::uint64_t(out.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Entry &entry = entries[i];
            const std::uint64_t compressed = entry.compressedSize.value_or(std::uint64_t(datas[i].size()));
            const std::uint64_t size = entry.size.value_or(std::uint64_t(entry.content.size()));
            QByteArray extra = entry.centralExtra;
            if (entry.zip64 && entry.zip64Block) {
                // Block id 1 and its length, 24 bytes for three 64-bit values; ZIP64 fixes their
                // order as size, compressed size, offset.
                put16(extra, 1);
                put16(extra, 24);
                put64(extra, size);
                put64(extra, compressed);
                put64(extra, offsets[i]);
            }
            put32(out, 0x02014b50);
            put16(out, entry.madeBy);
            put16(out, entry.zip64 ? 45 : 20);
            put16(out, entry.flags);
            put16(out, entry.method);
            put16(out, 0);
            put16(out, 0x21);
            put32(out, entry.crc.value_or(crcOf(entry.content)));
            put32(out, entry.zip64 ? 0xFFFFFFFF : compressed);
            put32(out, entry.zip64 ? 0xFFFFFFFF : size);
            put16(out, std::uint64_t(entry.name.size()));
            put16(out, std::uint64_t(extra.size()));
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, entry.externalAttributes);
            put32(out, entry.zip64 ? 0xFFFFFFFF : offsets[i]);
            out += entry.name;
            out += extra;
        }
        const std::uint64_t directoryBytes = std::uint64_t(out.size()) - directoryStart;
        const std::uint64_t total = count.value_or(std::uint64_t(entries.size()));
        const std::uint64_t dirOffset = directoryOffset.value_or(directoryStart);
        const std::uint64_t dirSize = directorySize.value_or(directoryBytes);

        if (zip64End) {
            const std::uint64_t record = std::uint64_t(out.size());
            put32(out, 0x06064b50);
            // Length of the record after this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
            put64(out, 44);
            put16(out, 45);
            put16(out, 45);
            put32(out, 0);
            put32(out, 0);
            put64(out, total);
            put64(out, total);
            put64(out, dirSize);
            put64(out, dirOffset);
            // The locator leads a reader to the ZIP64 end record, through the offset saved before
            // that record was written.
            put32(out, 0x07064b50);
            put32(out, 0);
            put64(out, record);
            put32(out, 1);
        }
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, zip64End ? 0xFFFF : total);
        put16(out, zip64End ? 0xFFFF : total);
        put32(out, zip64End ? 0xFFFFFFFF : dirSize);
        put32(out, zip64End ? 0xFFFFFFFF : dirOffset);
        put16(out, std::uint64_t(comment.size()));
        out += comment;
        return out;
    }
};

} // namespace quorvel::test
