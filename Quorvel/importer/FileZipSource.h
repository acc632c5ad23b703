#pragma once

#include "Quorvel/importer/ZipSource.h"
#include "platform/files/ReadOnlyFile.h"

#include <QString>

namespace quorvel {

// An archive file read with pread.
class FileZipSource final : public ZipSource {
public:
    // Throws ImportError naming the file when it cannot be opened; anything
    // but a regular file is no archive.
    explicit FileZipSource(const QString &path);

    std::uint64_t size() const override { return m_file.size(); }
    std::size_t read(std::uint64_t offset, char *into, std::size_t count) override;

private:
    QString m_name;
    files::ReadOnlyFile m_file;
};

} // namespace quorvel
