/*
 * Keeps a folder open as a descriptor and works on names relative to it, so renaming the folder or
 * replacing its path does not redirect later calls. createFresh starts from a path and child goes
 * one level down. createTemporaryFile and renameNoReplace together let a file be written in full
 * before its final name appears. A handle owns its descriptor, and -1 means it has none.
 */
#include "platform/files/FolderHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quorvel::files {

namespace {

// O_NOFOLLOW refuses a link and O_DIRECTORY a plain file, both judged on the last part of the
// path.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

} // namespace

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Leaves -1 behind, so the other handle's destructor does not close the descriptor that now lives
// here.
FolderHandle::FolderHandle(FolderHandle &&other) noexcept : m_fd(std::exchange(other.m_fd, -1))
{ }

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FolderHandle FolderHandle::createFresh(const QString &path, int *error)
{
    const QByteArray name = encoded(path);
    int made = ::mkdir(name.constData(), 0700);
    // Only a missing parent leads to mkpath. Its result is not needed, because the second mkdir
    // fails with the errno to report. An existing folder gives EEXIST and is never reused.
    if (made != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        made = ::mkdir(name.constData(), 0700);
    }
    if (made != 0) {
        *error = errno;
        return {};
    }
    const int fd = ::open(name.constData(), folderFlags);
    if (fd < 0) {
        *error = errno;
        return {};
    }
    *error = 0;
    return FolderHandle(fd);
}

FolderHandle FolderHandle::child(const QString &name, bool create, int *error) const
{
    const QByteArray bytes = encoded(name);
    // EEXIST passes, since the openat below finds out whether the existing name is a real folder.
    if (create && ::mkdirat(m_fd, bytes.constData(), 0700) != 0 && errno != EEXIST) {
        *error = errno;
        return {};
    }
    const int fd = ::openat(m_fd, bytes.constData(), folderFlags);
    if (fd < 0) {
        *error = errno;
        return {};
    }
    *error = 0;
    return FolderHandle(fd);
}

bool FolderHandle::contains(const QString &name) const
{
    struct stat st;
    return ::fstatat(m_fd, encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

WriteOnlyFile FolderHandle::createTemporaryFile(QString *name, int *error) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Sixteen hex digits, padded with zeros: 255 gives ".quorvel-00000000000000ff.part".
        const QString candidate = QStringLiteral(".quorvel-%1.part")
                                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        // O_EXCL makes the creation itself the test for a free name, leaving no gap between a
        // check and the open.
        const int fd = ::openat(m_fd, encoded(candidate).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *name = candidate;
            *error = 0;
            return WriteOnlyFile(fd);
        }
        // Only a taken name is worth another number; a full disk or a lack of permission would
        // fail again.
        if (errno != EEXIST) {
            *error = errno;
            return {};
        }
    }
    *error = EEXIST;
    return {};
}

int FolderHandle::renameNoReplace(const QString &from, const QString &to) const
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    if (::renameat2(m_fd, source.constData(), m_fd, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two say the flag is not supported; EEXIST and the rest are final answers. The fallback
    // serves files, as folders cannot be hard-linked.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing
    // target just the same.
    if (::linkat(m_fd, source.constData(), m_fd, target.constData(), 0) != 0)
        return errno;
    ::unlinkat(m_fd, source.constData(), 0);
    return 0;
}

void FolderHandle::remove(const QString &name) const
{
    ::unlinkat(m_fd, encoded(name).constData(), 0);
}

std::optional<std::uint64_t> FolderHandle::freeBytes() const
{
    struct statvfs st;
    if (::fstatvfs(m_fd, &st) != 0)
        return std::nullopt;
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
    // 4096 give 4096000 bytes.
    return std::uint64_t(st.f_bavail) * std::uint64_t(st.f_frsize);
}

} // namespace quorvel::files
