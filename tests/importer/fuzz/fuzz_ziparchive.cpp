// libFuzzer entry for the ZIP reader: any input must end in the reader's
// error or in files that lie under the extraction root and stay within the
// budget's limits.

#include "Quorvel/importer/ExtractionBudget.h"
#include "Quorvel/importer/MemoryExtractionSink.h"
#include "Quorvel/importer/MemoryZipSource.h"
#include "Quorvel/importer/ZipArchive.h"
#include "Quorvel/importer/ZipEntryName.h"
#include "Quorvel/model/ImportError.h"

#include <cstdlib>

using namespace quorvel;

namespace {

// Aborts unless the path is relative and made of plain parts. Splitting keeps empty parts, so
// "a//b" and "a/" fail as well as "..".
void checkInside(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        std::abort();
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            std::abort();
    }
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    MemoryZipSource source(std::span<const std::uint8_t>(data, size));
    ExtractionBudget::Limits limits;
    // 8 MiB an entry and 32 MiB in all, so four full entries use up the total.
    limits.entryBytes = 8 << 20;
    limits.totalBytes = 32 << 20;
    ExtractionBudget budget(limits);
    MemoryExtractionSink sink(false);
    try {
        // Cleaned names are checked from the listing too, so this check doesn't depend on how far
        // extraction gets.
        for (const ZipArchive::Entry &entry : ZipArchive::entries(source, QStringLiteral("fuzz.zip"))) {
            if (const auto name = ZipEntryName::clean(entry.path))
                checkInside(name->components.join(QLatin1Char('/')));
        }
        const QStringList written = ZipArchive::extract(source, QStringLiteral("fuzz.zip"), sink, budget);
        for (const QString &path : written)
            checkInside(path);
    } catch (const ImportError &) { }
    // Runs after an ImportError too, as files written before it must obey the same rules. Another
    // type of exception is not caught and ends the run.
    for (auto it = sink.fileSizes().cbegin(); it != sink.fileSizes().cend(); ++it) {
        checkInside(it.key());
        if (it.value() > limits.entryBytes)
            std::abort();
    }
    // The sink's bytes and the budget's own count are held to the limit separately.
    if (sink.totalBytes() > limits.totalBytes || budget.used() > limits.totalBytes)
        std::abort();
    return 0;
}
