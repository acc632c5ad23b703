#pragma once

#include "platform/files/WriteOnlyFile.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorvel::files {

// An open folder in which names are created relative to the folder itself,
// so that no symbolic link (planted or raced in) is ever followed and nothing
// lands outside it.
class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle &&other) noexcept;
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // Makes a folder that must not exist yet (mode 0700) and opens it; the
    // folders above it are made as needed. Failures give the errno.
    static FolderHandle createFresh(const QString &path, int *error);

    bool isOpen() const { return m_fd >= 0; }

    // Opens the child folder, making it (mode 0700) when asked. A child that
    // is a file or a link fails with ENOTDIR or ELOOP.
    FolderHandle child(const QString &name, bool create, int *error) const;
    // Whether anything (a link included) has this name.
    bool contains(const QString &name) const;
    // Creates a new file (mode 0600) under a unique hidden name, returned in
    // *name.
    WriteOnlyFile createTemporaryFile(QString *name, int *error) const;
    // Renames without replacing: an existing target fails with EEXIST.
    int renameNoReplace(const QString &from, const QString &to) const;
    void remove(const QString &name) const;
    // Bytes an unprivileged user may still write on this folder's file system.
    std::optional<std::uint64_t> freeBytes() const;

private:
    explicit FolderHandle(int fd) : m_fd(fd) { }
    int m_fd = -1;
};

} // namespace quorvel::files
