/*
 * Reads single entries and extracts whole archives. extract() first turns the listing into steps,
 * checking names, headers, budget and data ranges, then carries the steps out in listing order:
 * folders go straight to the sink, files through writeFile, which streams them with data(). An
 * entry whose header check fails ends the planning but not the extraction, so the entries before
 * it are still written and its error is thrown when its step is reached.
 */
#include "Quorvel/importer/ZipArchive.h"

#include "Quorvel/importer/ExtractionBudget.h"
#include "Quorvel/importer/ExtractionSink.h"
#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/ZipEntryName.h"
#include "Quorvel/importer/ZipInflater.h"
#include "Quorvel/importer/ZipSource.h"
#include "Quorvel/model/ImportError.h"

#include <zlib.h>

#include <algorithm>
#include <variant>
#include <vector>

namespace quorvel::ZipArchive {

namespace {

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint64_t localHeaderBytes = 30;
// Sizes and offsets this large cannot describe data in any file.
constexpr std::uint64_t largestValue = std::uint64_t(INT64_MAX);
constexpr std::uint16_t encryptedFlags = 0x0001 | 0x0040;

ImportError damaged(const Entry &entry)
{
    return ImportError(QStringLiteral("“%1” in the archive is damaged.").arg(entry.path));
}

ImportError incomplete(const Entry &entry)
{
    return ImportError(QStringLiteral("“%1” in the archive is incomplete.").arg(entry.path));
}

ImportError undecodable(const Entry &entry)
{
    return ImportError(QStringLiteral("“%1” in the archive couldn't be decompressed.").arg(entry.path));
}

// Agrees with what data() delivers: a stored entry is copied for compressedSize bytes whatever its
// declared size says.
std::uint64_t outputSize(const Entry &entry)
{
    return entry.method == 0 ? entry.compressedSize : entry.size;
}

// An entry to write, or the error that ends the extraction when reached.
struct Step {
    // Points into the list given to extract, which must stay alive and unchanged until the steps
    // are done.
    const Entry *entry = nullptr;
    ZipEntryName name;
    // Stays 0 for folders and failed entries. It serves the overlap check only; data() works out
    // the offset again.
    std::uint64_t dataOffset = 0;
    // Can be set on the last step only, since planning stops there.
    std::optional<ImportError> error;
};

// The bytes from an entry's local header to the end of its data, with end itself excluded.
struct Range {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Writes one file entry through the sink; false when its name was taken.
bool writeFile(const Step &step, ZipSource &source, const QString &archiveName, ExtractionSink &sink,
               ExtractionBudget &budget)
{
    const Entry &entry = *step.entry;
    std::unique_ptr<ExtractionSink::File> file = sink.createFile(step.name.components);
    if (!file)
        return false;
    std::uint64_t produced = 0;
    // The budget is charged before the write, so a chunk whose charge throws never reaches the
    // file. produced is the entry's running total, size this chunk alone.
    data(entry, source, [&](const char *bytes, std::size_t size) {
        produced += size;
        budget.consume(archiveName, entry.path, entry.method, entry.compressedSize, produced, size);
        file->write(bytes, size);
    });
    // Reached only after data() has matched the CRC-32; if it throws, the file object is destroyed
    // without a commit.
    return file->commit();
}

} // namespace

std::uint64_t readableDataOffset(const Entry &entry, ZipSource &source)
{
    const std::uint64_t length = source.size();
    const std::uint64_t o = entry.localHeaderOffset;
    if (o > length || length - o < localHeaderBytes)
        throw damaged(entry);
    const QByteArray header = source.readBytes(o, localHeaderBytes);
    if (readUInt32(header, 0) != localSignature)
        throw damaged(entry);
    // The lengths come from the local header because its extra field may differ from the
    // directory's. A header at 100 with an 8-byte name and 28 extra bytes puts the data at 166.
    const std::uint64_t start = o + localHeaderBytes + readUInt16(header, 26) + readUInt16(header, 28);
    if (start > length || entry.compressedSize > length - start)
        throw incomplete(entry);
    if (entry.size > largestValue)
        throw damaged(entry);
    if (entry.flags & encryptedFlags)
        throw ImportError(QStringLiteral("“%1” in the archive is encrypted. Quorvel can't open password-protected "
                                         "archives.")
                              .arg(entry.path));
    if (entry.method != 0 && entry.method != 8)
        throw ImportError(QStringLiteral("“%1” uses a ZIP compression method Quorvel doesn't support. Unzip the pack "
                                         "in your file manager and import the folder instead.")
                              .arg(entry.path));
    return start;
}

void data(const Entry &entry, ZipSource &source, const Writer &write)
{
    const std::uint64_t start = readableDataOffset(entry, source);
    // The starting value is 0, so an entry that yields no bytes passes only if its recorded CRC-32
    // is 0.
    uLong crc = crc32(0, nullptr, 0);
    const auto checked = [&](const char *bytes, std::size_t size) {
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(bytes), size);
        write(bytes, size);
    };

    if (entry.method == 0) {
        QByteArray chunk(qsizetype(ImportLimits::streamChunkBytes), Qt::Uninitialized);
        // With 256 KiB chunks, 600 KiB are read as 256, 256 and 88. The count is compressedSize,
        // so an empty entry reads nothing.
        for (std::uint64_t done = 0; done < entry.compressedSize;) {
            const std::size_t want
                = std::size_t(std::min<std::uint64_t>(ImportLimits::streamChunkBytes, entry.compressedSize - done));
            const std::size_t got = source.read(start + done, chunk.data(), want);
            // A short read means the source ended early; the partial chunk is dropped, though
            // earlier ones have already gone to write.
            if (got < want)
                throw incomplete(entry);
            checked(chunk.constData(), got);
            done += got;
        }
    } else if (entry.size > 0) {
        // An entry with a declared size of 0 never gets here: its compressed bytes are ignored and
        // the CRC-32 check alone decides.
        ZipInflater inflater;
        switch (inflater.run(source, start, entry.compressedSize, entry.size, checked)) {
        case ZipInflater::Result::complete:
            break;
        case ZipInflater::Result::truncated:
            throw incomplete(entry);
        case ZipInflater::Result::broken:
            throw undecodable(entry);
        }
    }
    if (crc != entry.crc32)
        throw damaged(entry);
}

QStringList extract(ZipSource &source, const QString &archiveName, ExtractionSink &sink, ExtractionBudget &budget)
{
    // The temporary list lives until the inner call returns, as the pointers in its steps require.
    return extract(entries(source, archiveName), source, archiveName, sink, budget);
}

QStringList extract(const QList<Entry> &list, ZipSource &source, const QString &archiveName, ExtractionSink &sink,
                    ExtractionBudget &budget)
{

    // Plan first: the declared output and the data ranges of everything up to
    // the first entry that cannot be read are checked before a byte is
    // written.
    std::vector<Step> steps;
    std::vector<Range> ranges;
    std::uint64_t total = 0;
    for (const Entry &entry : list) {
        std::optional<ZipEntryName> name = ZipEntryName::clean(entry.path);
        if (!name || entry.isSymlink)
            continue;
        Step step{&entry, *name, 0, std::nullopt};
        if (!name->isFolder) {
            try {
                step.dataOffset = readableDataOffset(entry, source);
            } catch (const ImportError &error) {
                // Kept instead of thrown, so that the entries listed before this one are still
                // extracted.
                step.error = error;
            }
        }
        const bool failed = step.error.has_value();
        steps.push_back(std::move(step));
        if (failed)
            break;
        if (name->isFolder)
            continue;
        const std::uint64_t output = outputSize(entry);
        budget.checkEntry(archiveName, entry.path, entry.method, entry.compressedSize, output);
        // The sum stops at the largest value instead of wrapping to a small one that could pass
        // checkArchive.
        total = output > UINT64_MAX - total ? UINT64_MAX : total + output;
        // step has been moved from by now, so the offset is read from the copy in steps.
        ranges.push_back({entry.localHeaderOffset, steps.back().dataOffset + entry.compressedSize});
    }

    // Once sorted by start, comparing neighbours is enough to find an overlap. Ranges 0–100 and
    // 100–250 only touch and pass; 0–100 and 60–150 are refused, as are two entries with the same
    // local header.
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].start < ranges[i - 1].end)
            throw ImportError(QStringLiteral("“%1” has files that share their data. Quorvel doesn't extract such "
                                             "archives, which are used to fill disks.")
                                  .arg(archiveName));
    }
    // The total includes later entries with a repeated name, although those are skipped when
    // writing.
    budget.checkArchive(archiveName, total, sink.freeBytes());

    QStringList written;
    for (const Step &step : steps) {
        if (step.error)
            throw *step.error;
        if (step.name.isFolder) {
            sink.makeFolder(step.name.components);
            continue;
        }
        // Only committed files are listed; folders and files whose name was taken are left out.
        if (writeFile(step, source, archiveName, sink, budget))
            written << sink.location(step.name.components);
    }
    return written;
}

} // namespace quorvel::ZipArchive
