#pragma once

#include "Quorvel/importer/ExtractionSink.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

namespace quorvel {

// Keeps extracted entries in memory under their joined paths ("a/b.png"),
// with the folder rules of a real file system. keepBytes false only counts
// the bytes (the fuzz target).
class MemoryExtractionSink final : public ExtractionSink {
public:
    explicit MemoryExtractionSink(bool keepBytes = true, std::optional<std::uint64_t> freeBytes = std::nullopt)
        : m_keepBytes(keepBytes), m_freeBytes(freeBytes)
    { }

    bool makeFolder(const QStringList &components) override;
    std::unique_ptr<File> createFile(const QStringList &components) override;
    QString location(const QStringList &components) const override { return components.join(QLatin1Char('/')); }
    std::optional<std::uint64_t> freeBytes() const override { return m_freeBytes; }

    // Joined path → bytes (empty when not kept) of the committed files.
    const QHash<QString, QByteArray> &files() const { return m_files; }
    const QHash<QString, std::uint64_t> &fileSizes() const { return m_sizes; }
    bool isFolder(const QString &path) const { return m_folders.contains(path); }
    std::uint64_t totalBytes() const { return m_total; }

private:
    class MemoryFile;
    // Makes the folders above the last component; false on a file in the way.
    bool makeParents(const QStringList &components, qsizetype count);

    bool m_keepBytes;
    std::optional<std::uint64_t> m_freeBytes;
    QHash<QString, QByteArray> m_files;
    QHash<QString, std::uint64_t> m_sizes;
    QSet<QString> m_folders;
    std::uint64_t m_total = 0;
};

} // namespace quorvel
