#pragma once

#include "platform/camera/ICameraAuthorization.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

// Camera access on Linux is the permission to open the video device nodes;
// nobody is asked. Access counts as denied only when every node refuses this
// user (EACCES); with no node at all, or any node that opens or fails for
// another reason, it is authorised.
class V4l2CameraAuthorization final : public ICameraAuthorization {
public:
    // Opens one node and closes it again; 0 when it opened, else errno.
    using Probe = std::function<int(const QByteArray &path)>;

    explicit V4l2CameraAuthorization(const QString &deviceFolder = QStringLiteral("/dev"), Probe probe = {});

    CameraAuthorizationStatus status() const override;
    // There is nobody to ask: the answer is the status, given on the next turn
    // of the main loop.
    void requestAccess(std::function<void(bool granted)> answer) override;

    // The status from what probing every node gave.
    static CameraAuthorizationStatus statusFromProbes(const QList<int> &results);
    static int openProbe(const QByteArray &path);

private:
    QString m_folder;
    Probe m_probe;
};

} // namespace quorvel
