/*
 * Lists the files of a pack folder and finds the one that a path written in a pack means. A
 * constructor fills m_files, by walking the folder or from a given list, and addToNames then
 * groups them by lower-cased name. resolve tries the written path itself first and falls back on
 * the file name alone, so a file that lies elsewhere in the pack is still found. That fallback
 * answers from the index without asking the disk again.
 */
#include "Quorvel/importer/FileIndex.h"

#include "Quorvel/importer/ImportLimits.h"
#include "platform/files/FileStatus.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace quorvel {

namespace {

using files::FileKind;

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// For "/p/Alerts/bg.png" the slashes at 9 and 2 enclose "Alerts"; a file directly under "/" gives
// an empty string.
QString parentFolderName(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return {};
    const qsizetype before = file.lastIndexOf(QLatin1Char('/'), slash - 1);
    return file.mid(before + 1, slash - before - 1);
}

// The kernel's and the devices' file systems: their "regular" files are no
// pictures, and some of them (a process's memory) must never be opened.
bool isSystemPath(const QString &path)
{
    for (const char *root : {"/proc", "/sys", "/dev"}) {
        const QLatin1String prefix(root);
        // The slash after the prefix keeps "/device" from matching "/dev"; testing equality first
        // keeps at() inside the string.
        if (path == prefix || (path.startsWith(prefix) && path.at(prefix.size()) == QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

FileIndex::FileIndex(const QString &root, AbsolutePaths absolutePaths) : m_root(root), m_absolutePaths(absolutePaths)
{
    // Depth first, with an explicit stack of listings: deep trees neither
    // recurse nor hold a folder open per level.
    struct Level {
        QString folder;
        std::vector<files::FolderEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({root, files::listFolder(root)});
    while (!stack.empty() && m_files.size() <= ImportLimits::maxIndexedFiles) {
        Level &level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        // Copied, and level isn't used after the push_back below: growing the stack may move the
        // levels.
        const files::FolderEntry entry = level.entries[level.next++];
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = joined(level.folder, entry.name);
        if (entry.kind == FileKind::regular)
            m_files << path;
        else if (entry.kind == FileKind::folder)
            stack.push_back({path, files::listFolder(path)});
    }
    addToNames();
}

FileIndex::FileIndex(const QString &root, const QStringList &files, AbsolutePaths absolutePaths)
    : m_root(root), m_files(files), m_absolutePaths(absolutePaths)
{
    addToNames();
}

void FileIndex::addToNames()
{
    // Needs m_files complete; appending in its order is what makes resolve's first match the first
    // in index order.
    for (const QString &file : std::as_const(m_files))
        m_byName[file.section(QLatin1Char('/'), -1).toLower()] << file;
}

std::optional<QString> FileIndex::containedFile(const QString &root, const QString &relative)
{
    // ".." is settled on the text before the disk is asked: "a/../b.png" becomes "b.png" even
    // without a folder "a", while "a/../../b.png" climbs above root and is refused.
    QStringList parts;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
            continue;
        }
        parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;

    QString path = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path = joined(path, parts[i]);
        if (files::fileKind(path) != FileKind::folder)
            return std::nullopt;
    }
    path = joined(path, parts.last());
    if (files::fileKind(path) != FileKind::regular || !files::isReadable(path))
        return std::nullopt;
    return path;
}

std::optional<QString> FileIndex::resolve(const QString &written) const
{
    QString path = written.trimmed();
    if (path.isEmpty())
        return std::nullopt;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));

    if (path.startsWith(QLatin1Char('/'))) {
        // The path is checked as written before the file is looked at, and again in canonical
        // form, since a link elsewhere may lead into a system folder.
        if (m_absolutePaths == AbsolutePaths::allowed && !isSystemPath(QDir::cleanPath(path))
            && files::fileKindFollowingLinks(path) == FileKind::regular && files::isReadable(path)
            && !isSystemPath(QFileInfo(path).canonicalFilePath()))
            return path;
    } else if (!path.contains(QLatin1Char(':'))) {
        if (auto file = containedFile(m_root, path))
            return file;
    }

    // Absolute paths that were refused and drive paths such as "C:/Packs/Alerts/bg.png" end up
    // here too.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    const auto found = m_byName.constFind(parts.last().toLower());
    if (found == m_byName.cend() || found->isEmpty())
        return std::nullopt;
    // Among several files of one name, the one whose parent folder matches as well wins; otherwise
    // the first is taken.
    if (found->size() >= 2 && parts.size() >= 2) {
        const QString wanted = parts[parts.size() - 2].toLower();
        for (const QString &file : *found) {
            if (parentFolderName(file).toLower() == wanted)
                return file;
        }
    }
    return found->first();
}

} // namespace quorvel
