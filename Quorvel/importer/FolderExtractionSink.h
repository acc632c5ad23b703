#pragma once

#include "Quorvel/importer/ExtractionSink.h"
#include "platform/files/FolderHandle.h"

namespace quorvel {

// Writes entries into a folder made fresh for them (mode 0700). Every name is
// made relative to an open folder without following links; a file is written
// under a unique temporary name and renamed into place without replacing
// anything.
class FolderExtractionSink final : public ExtractionSink {
public:
    // Throws ImportError when the folder exists already or cannot be made.
    explicit FolderExtractionSink(const QString &path);

    bool makeFolder(const QStringList &components) override;
    std::unique_ptr<File> createFile(const QStringList &components) override;
    QString location(const QStringList &components) const override;
    std::optional<std::uint64_t> freeBytes() const override;

private:
    // The folder that holds the last component, made as needed; an invalid
    // handle when a name on the way is taken.
    files::FolderHandle parentOf(const QStringList &components, bool create) const;

    QString m_path;
    files::FolderHandle m_root;
};

} // namespace quorvel
