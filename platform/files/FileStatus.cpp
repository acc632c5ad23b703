/*
 * Tells what paths name and lists folders through direct system calls. The two lookups reduce a
 * stat mode with kindOf; listFolder takes the type readdir already supplies and falls back to
 * fstatat where there is none. Causes are not passed on: a failed lookup reads as missing, a
 * folder that cannot be opened as an empty list.
 */
#include "platform/files/FileStatus.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvel::files {

namespace {

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::folder;
    if (S_ISLNK(mode))
        return FileKind::symlink;
    return FileKind::other;
}

FileKind kindOfType(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return FileKind::regular;
    case DT_DIR:
        return FileKind::folder;
    case DT_LNK:
        return FileKind::symlink;
    // DT_UNKNOWN lands here too; listFolder replaces that answer with one from fstatat.
    default:
        return FileKind::other;
    }
}

} // namespace

FileKind fileKind(const QString &path)
{
    struct stat st;
    // Any failure counts, such as EACCES on a folder along the way, so missing does not prove that
    // the name is free.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::missing;
    return kindOf(st.st_mode);
}

FileKind fileKindFollowingLinks(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::missing;
    return kindOf(st.st_mode);
}

bool isReadable(const QString &path)
{
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), R_OK) == 0;
}

std::vector<FolderEntry> listFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // On success the stream owns fd and closedir closes it; until then fd stays usable for
    // fstatat.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return {};
    }
    std::vector<std::pair<QByteArray, FileKind>> raw;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        FileKind kind = kindOfType(entry->d_type);
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            // An entry deleted since readdir returned it stays in the list, as missing.
            kind = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? kindOf(st.st_mode) : FileKind::missing;
        }
        raw.emplace_back(QByteArray(entry->d_name), kind);
    }
    ::closedir(dir);
    // Sorted while still raw bytes, before decoding: "B" comes before "a", and "a10" before "a2".
    // Names in a folder are unique, so no second key is needed.
    std::sort(raw.begin(), raw.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    std::vector<FolderEntry> entries;
    entries.reserve(raw.size());
    for (const auto &[name, kind] : raw)
        entries.push_back({QFile::decodeName(name), kind});
    return entries;
}

QString errorText(int error)
{
    return qt_error_string(error);
}

} // namespace quorvel::files
