#pragma once

#include <QString>

#include <vector>

namespace quorvel::files {

enum class FileKind { missing, regular, folder, symlink, other };

// What a path names, without following a final symbolic link.
FileKind fileKind(const QString &path);
// What a path names after following symbolic links (a link to a device is a
// device, a dangling link is missing).
FileKind fileKindFollowingLinks(const QString &path);
// Whether this process may read the path.
bool isReadable(const QString &path);

struct FolderEntry {
    QString name;
    FileKind kind = FileKind::other;
};

// The entries of one folder ("." and ".." left out), sorted by the bytes of
// their names so that every file system gives the same order. Links are
// reported as links, never followed. An unreadable folder lists nothing.
std::vector<FolderEntry> listFolder(const QString &path);

// The system's description of an errno value.
QString errorText(int error);

} // namespace quorvel::files
