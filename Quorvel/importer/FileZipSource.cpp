/*
 * Opens an archive file and reads byte ranges of it on request, reporting failures as ImportError
 * with the file's name but not its folder.
 */
#include "Quorvel/importer/FileZipSource.h"

#include "Quorvel/model/ImportError.h"
#include "platform/files/FileStatus.h"

#include <QFileInfo>

#include <cerrno>

namespace quorvel {

FileZipSource::FileZipSource(const QString &path) : m_name(QFileInfo(path).fileName())
{
    int error = 0;
    m_file = files::ReadOnlyFile::open(path, &error);
    if (error == EINVAL)
        throw ImportError(QStringLiteral("“%1” isn't a ZIP archive Quorvel can open.").arg(m_name));
    if (!m_file.isOpen())
        throw ImportError(QStringLiteral("Couldn't read “%1” (%2).").arg(m_name, files::errorText(error)));
}

std::size_t FileZipSource::read(std::uint64_t offset, char *into, std::size_t count)
{
    int error = 0;
    const std::int64_t got = m_file.readAt(offset, into, count, &error);
    if (got < 0)
        throw ImportError(QStringLiteral("Couldn't read “%1” (%2).").arg(m_name, files::errorText(error)));
    // A short count is passed on as it is. The sign check must come first, as a negative value
    // would turn into a huge size.
    return std::size_t(got);
}

} // namespace quorvel
