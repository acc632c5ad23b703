/*
 * Writes extracted entries below a freshly made folder, going from one open folder handle to the
 * next instead of through full paths. createFile hands out a FolderFile that collects its bytes
 * under a temporary name, and only commit gives it the final one. A name that is already taken is
 * an ordinary answer (false or null), while other errors are thrown as ImportError.
 */
#include "Quorvel/importer/FolderExtractionSink.h"

#include "Quorvel/model/ImportError.h"
#include "platform/files/FileStatus.h"

#include <QFileInfo>

#include <cerrno>

namespace quorvel {

namespace {

// The name on the way is a file or a link: the entry loses to what was there.
bool isNameConflict(int error)
{
    return error == ENOTDIR || error == ELOOP || error == EEXIST;
}

class FolderFile final : public ExtractionSink::File {
public:
    FolderFile(files::FolderHandle folder, files::WriteOnlyFile file, QString temporaryName, QString name)
        : m_folder(std::move(folder)),
          m_file(std::move(file)),
          m_temporaryName(std::move(temporaryName)),
          m_name(std::move(name))
    { }

    ~FolderFile() override
    {
        // Covers a file dropped halfway, an error thrown by write or commit, and a commit that
        // lost its name to another file.
        if (!m_committed) {
            m_file.close();
            m_folder.remove(m_temporaryName);
        }
    }

    void write(const char *data, std::size_t size) override
    {
        if (const int error = m_file.write(data, size))
            fail(error);
    }

    bool commit() override
    {
        // Closing comes before the rename, so an error that shows only on closing keeps the file
        // from appearing under its final name.
        if (const int error = m_file.close())
            fail(error);
        const int error = m_folder.renameNoReplace(m_temporaryName, m_name);
        if (error == EEXIST)
            return false;
        if (error)
            fail(error);
        // Set only after the rename; an earlier return or throw leaves the temporary file to the
        // destructor.
        m_committed = true;
        return true;
    }

private:
    [[noreturn]] void fail(int error) const
    {
        throw ImportError(QStringLiteral("Couldn't write “%1” (%2).").arg(m_name, files::errorText(error)));
    }

    files::FolderHandle m_folder;
    files::WriteOnlyFile m_file;
    QString m_temporaryName;
    QString m_name;
    bool m_committed = false;
};

} // namespace

FolderExtractionSink::FolderExtractionSink(const QString &path) : m_path(path)
{
    int error = 0;
    m_root = files::FolderHandle::createFresh(path, &error);
    if (!m_root.isOpen())
        throw ImportError(QStringLiteral("Couldn't create the folder “%1” (%2).")
                              .arg(QFileInfo(path).fileName(), files::errorText(error)));
}

files::FolderHandle FolderExtractionSink::parentOf(const QStringList &components, bool create) const
{
    int error = 0;
    // A separate handle on the root, which the loop can replace step by step while m_root stays as
    // it is.
    files::FolderHandle folder = m_root.child(QStringLiteral("."), false, &error);
    // The last component is left to the caller: {"a", "b", "c.png"} opens "a" and then "b", and a
    // single component gives the root. The list must not be empty, as callers go on to use last().
    for (qsizetype i = 0; i + 1 < components.size() && folder.isOpen(); ++i) {
        folder = folder.child(components[i], create, &error);
        // A name conflict ends the loop with a closed handle, which callers turn into false or
        // null.
        if (!folder.isOpen() && !isNameConflict(error))
            throw ImportError(
                QStringLiteral("Couldn't create the folder “%1” (%2).").arg(components[i], files::errorText(error)));
    }
    return folder;
}

bool FolderExtractionSink::makeFolder(const QStringList &components)
{
    files::FolderHandle parent = parentOf(components, true);
    if (!parent.isOpen())
        return false;
    int error = 0;
    if (parent.child(components.last(), true, &error).isOpen())
        return true;
    if (isNameConflict(error))
        return false;
    throw ImportError(
        QStringLiteral("Couldn't create the folder “%1” (%2).").arg(components.last(), files::errorText(error)));
}

std::unique_ptr<ExtractionSink::File> FolderExtractionSink::createFile(const QStringList &components)
{
    files::FolderHandle parent = parentOf(components, true);
    // Refusing here saves unpacking an entry that can't be kept; a name taken later is caught by
    // the rename in commit.
    if (!parent.isOpen() || parent.contains(components.last()))
        return nullptr;
    int error = 0;
    QString temporaryName;
    files::WriteOnlyFile file = parent.createTemporaryFile(&temporaryName, &error);
    if (!file.isOpen())
        throw ImportError(QStringLiteral("Couldn't write “%1” (%2).").arg(components.last(), files::errorText(error)));
    // The folder handle moves along, so that the rename and the clean-up work in the very folder
    // that holds the temporary file.
    return std::make_unique<FolderFile>(std::move(parent), std::move(file), temporaryName, components.last());
}

QString FolderExtractionSink::location(const QStringList &components) const
{
    return m_path + QLatin1Char('/') + components.join(QLatin1Char('/'));
}

std::optional<std::uint64_t> FolderExtractionSink::freeBytes() const
{
    return m_root.freeBytes();
}

} // namespace quorvel
