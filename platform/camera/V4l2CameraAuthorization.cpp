/*
 * Derives a camera permission from trial opens of the videoN nodes in one folder. status() lists
 * the nodes, runs the probe on each and hands the errno values to statusFromProbes, which folds
 * them into one answer; requestAccess posts that same answer to the main thread. No result is
 * kept, so changed permissions show on the next call.
 */
#include "platform/camera/V4l2CameraAuthorization.h"

#include "platform/MainThread.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

V4l2CameraAuthorization::V4l2CameraAuthorization(const QString &deviceFolder, Probe probe)
    : m_folder(deviceFolder), m_probe(probe ? std::move(probe) : Probe(&V4l2CameraAuthorization::openProbe))
{ }

int V4l2CameraAuthorization::openProbe(const QByteArray &path)
{
    // Asks for reading and writing together, so a node this user may only read gives EACCES as
    // well.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

CameraAuthorizationStatus V4l2CameraAuthorization::statusFromProbes(const QList<int> &results)
{
    bool refused = false;
    for (const int result : results) {
        // A node that vanished while we looked says nothing either way.
        if (result == ENOENT || result == ENODEV || result == ENXIO)
            continue;
        // One node that opened (0) or is merely busy settles it: {EACCES, EBUSY} gives authorized,
        // {EACCES, ENOENT} gives denied.
        if (result != EACCES)
            return CameraAuthorizationStatus::authorized;
        refused = true;
    }
    return refused ? CameraAuthorizationStatus::denied : CameraAuthorizationStatus::authorized;
}

CameraAuthorizationStatus V4l2CameraAuthorization::status() const
{
    static const QRegularExpression nodeName(QStringLiteral("^video\\d+$"));
    const QDir folder(m_folder);
    QList<int> results;
    for (const QString &name : folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (nodeName.match(name).hasMatch())
            results << m_probe(QFile::encodeName(folder.filePath(name)));
    }
    return statusFromProbes(results);
}

void V4l2CameraAuthorization::requestAccess(std::function<void(bool granted)> answer)
{
    // Taken before posting: the lambda carries a plain bool and never touches this object, which
    // may be gone when it runs.
    const bool granted = status() == CameraAuthorizationStatus::authorized;
    runOnMainThread(nullptr, [answer = std::move(answer), granted] {
        if (answer)
            answer(granted);
    });
}

} // namespace quorvel
