/*
 * Registers fonts with Qt at most once per file or per content. Files are remembered by path and
 * raw bytes by SHA-256 digest, in separate sets, so neither way notices a font registered by the
 * other.
 */
#include "Quorvel/store/FontRegistry.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

#include <mutex>

namespace quorvel {

namespace {

std::mutex registryMutex;

QSet<QString> &registeredFiles()
{
    static QSet<QString> files;
    return files;
}

QSet<QByteArray> &registeredData()
{
    static QSet<QByteArray> digests;
    return digests;
}

// Resolves symbolic links, so two paths to one file share a key. The canonical path is empty for a
// missing file, hence the absolute one.
QString keyOf(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

bool FontRegistry::registerFontFile(const QString &path)
{
    const QString key = keyOf(path);
    // Held from the check to the insert, so two threads can't both register the same file.
    std::lock_guard guard(registryMutex);
    if (registeredFiles().contains(key))
        return false;
    if (QFontDatabase::addApplicationFont(key) < 0)
        return false;
    registeredFiles().insert(key);
    return true;
}

bool FontRegistry::registerFontData(const QByteArray &bytes)
{
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    std::lock_guard guard(registryMutex);
    if (registeredData().contains(digest))
        return false;
    if (QFontDatabase::addApplicationFontFromData(bytes) < 0)
        return false;
    registeredData().insert(digest);
    return true;
}

bool FontRegistry::isRegistered(const QString &path)
{
    std::lock_guard guard(registryMutex);
    return registeredFiles().contains(keyOf(path));
}

} // namespace quorvel
