/*
 * Holds an extraction to limits on file size, compression ratio, total output and free disk space,
 * and throws an ImportError with a readable text when one is exceeded. The two checks change
 * nothing; consume runs both and only then adds to the running total, so a throw leaves the total
 * as it was.
 */
#include "Quorvel/importer/ExtractionBudget.h"

#include "Quorvel/model/ImportError.h"

#include <QLocale>

namespace quorvel {

namespace {

QString sizeText(std::uint64_t bytes)
{
    const QLocale english(QLocale::English);
    // Exact multiples get a whole number: 2147483648 bytes give "2 GiB". 1572864 bytes are one and
    // a half MiB and fall through to the rounded form.
    if (bytes % (std::uint64_t(1) << 30) == 0)
        return english.toString(qulonglong(bytes >> 30)) + QStringLiteral(" GiB");
    if (bytes % (std::uint64_t(1) << 20) == 0)
        return english.toString(qulonglong(bytes >> 20)) + QStringLiteral(" MiB");
    // formattedDataSize takes a signed size, so larger values are capped instead of turning
    // negative.
    return english.formattedDataSize(qint64(std::min<std::uint64_t>(bytes, INT64_MAX)), 1);
}

// output > ratio × compressed, without overflowing.
bool ratioAbove(std::uint64_t output, std::uint64_t compressed, std::uint64_t ratio)
{
    // With ratio 100 and 10 compressed bytes, an output of 1000 gives 9 and passes, while 1001
    // gives 10 and is above. An output of 0 would wrap, but the caller's threshold test lets only
    // larger values through. A ratio of 0 turns the check off.
    return ratio > 0 && (output - 1) / ratio >= compressed;
}

} // namespace

void ExtractionBudget::checkEntry(const QString &archiveName, const QString &path, std::uint16_t method,
                                  std::uint64_t compressed, std::uint64_t output) const
{
    if (output > m_limits.entryBytes)
        throw ImportError(
            QStringLiteral("“%1” in “%2” would unpack to more than %3, the most Quorvel extracts from one file.")
                .arg(path, archiveName, sizeText(m_limits.entryBytes)));
    if (method != 0 && output > m_limits.ratioCheckedAbove && ratioAbove(output, compressed, m_limits.ratio))
        throw ImportError(QStringLiteral("“%1” in “%2” is compressed more than %3 to 1. Quorvel doesn't extract such "
                                         "files, which are used to fill disks.")
                              .arg(path, archiveName, QLocale(QLocale::English).toString(qulonglong(m_limits.ratio))));
}

void ExtractionBudget::checkArchive(const QString &archiveName, std::uint64_t output,
                                    std::optional<std::uint64_t> freeBytes) const
{
    // The first test keeps the subtraction from wrapping, and subtracting avoids a sum with m_used
    // that could overflow.
    if (output > m_limits.totalBytes || m_used > m_limits.totalBytes - output)
        throw ImportError(QStringLiteral("“%1” would unpack to more than %2, the most Quorvel extracts from one pack.")
                              .arg(archiveName, sizeText(m_limits.totalBytes)));
    if (freeBytes && output > *freeBytes / ImportLimits::freeSpaceDivisor)
        throw ImportError(QStringLiteral("“%1” would unpack to %2, more than half of the %3 free on the disk.")
                              .arg(archiveName, sizeText(output), sizeText(*freeBytes)));
}

void ExtractionBudget::consume(const QString &archiveName, const QString &path, std::uint16_t method,
                               std::uint64_t compressed, std::uint64_t entryOutput, std::uint64_t bytes)
{
    checkEntry(archiveName, path, method, compressed, entryOutput);
    // Only the new bytes count against the total here, and without a free size the disk test is
    // skipped.
    checkArchive(archiveName, bytes, std::nullopt);
    m_used += bytes;
}

} // namespace quorvel
