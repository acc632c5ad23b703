#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Every regular file under a pack folder, listed once, and the answer to
// "which file does this path written in the pack mean?".
class FileIndex {
public:
    // Absolute paths written in a pack name files of this computer. They are
    // followed only for packs the user chose as a folder or a scene
    // collection, never for an extracted archive, and never into /proc, /sys
    // or /dev (links followed).
    enum class AbsolutePaths { refused, allowed };

    FileIndex() = default;
    // Walks root: each folder's entries in byte order of their names, folders
    // entered where they sort; hidden entries (".name") skipped without
    // descending; links neither followed nor listed. Stops once it holds more
    // than ImportLimits::maxIndexedFiles files.
    explicit FileIndex(const QString &root, AbsolutePaths absolutePaths = AbsolutePaths::refused);
    // An index over exactly these files, in this order.
    FileIndex(const QString &root, const QStringList &files, AbsolutePaths absolutePaths = AbsolutePaths::refused);

    const QString &root() const { return m_root; }
    const QStringList &files() const { return m_files; }
    // Lower-cased file name → files of that name, in index order.
    const QHash<QString, QStringList> &byName() const { return m_byName; }
    AbsolutePaths absolutePaths() const { return m_absolutePaths; }

    // Absolute path of the file a pack means by `written`, if any.
    std::optional<QString> resolve(const QString &written) const;

    // root joined with a relative path, when it names a regular file that lies
    // under root: "." and ".." are applied to the path itself and may not
    // climb above root, and no folder on the way may be a link.
    static std::optional<QString> containedFile(const QString &root, const QString &relative);

private:
    void addToNames();

    QString m_root;
    QStringList m_files;
    QHash<QString, QStringList> m_byName;
    AbsolutePaths m_absolutePaths = AbsolutePaths::refused;
};

} // namespace quorvel
