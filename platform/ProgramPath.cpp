/*
 * Asks the kernel through /proc/self/exe, so argv and the working directory don't matter;
 * readlink() adds no terminator, hence the explicit length.
 */
#include "platform/ProgramPath.h"

#include <QFile>

#include <climits>
#include <unistd.h>

namespace quorvel {

QString currentProgramPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return QString();
    return QFile::decodeName(QByteArray(buffer, int(length)));
}

} // namespace quorvel
