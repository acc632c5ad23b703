#pragma once

#include "Quorvel/importer/ImportLimits.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorvel {

// What one pack may unpack, shared by every archive extracted for it (a .zip
// and the ".overlay" inside it draw on the same budget). Each archive is
// checked on its declared sizes before it writes, and every byte produced is
// counted again. Failures are ImportError naming the archive and the limit.
class ExtractionBudget {
public:
    struct Limits {
        std::uint64_t entryBytes = ImportLimits::maxEntryBytes;
        std::uint64_t totalBytes = ImportLimits::maxExtractedBytes;
        std::uint64_t ratio = ImportLimits::maxCompressionRatio;
        std::uint64_t ratioCheckedAbove = ImportLimits::ratioCheckedAboveBytes;
    };

    ExtractionBudget() = default;
    explicit ExtractionBudget(const Limits &limits) : m_limits(limits) { }

    const Limits &limits() const { return m_limits; }
    std::uint64_t used() const { return m_used; }

    // One entry that would unpack from compressed to output bytes.
    void checkEntry(const QString &archiveName, const QString &path, std::uint16_t method, std::uint64_t compressed,
                    std::uint64_t output) const;
    // A whole archive that would unpack to output bytes, where freeBytes are
    // still free (when known).
    void checkArchive(const QString &archiveName, std::uint64_t output, std::optional<std::uint64_t> freeBytes) const;
    // Counts bytes as they are produced: entryOutput is the entry's output so
    // far, including these bytes.
    void consume(const QString &archiveName, const QString &path, std::uint16_t method, std::uint64_t compressed,
                 std::uint64_t entryOutput, std::uint64_t bytes);

private:
    Limits m_limits;
    std::uint64_t m_used = 0;
};

} // namespace quorvel
