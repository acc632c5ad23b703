#pragma once

#include "platform/camera/ICameraWatcher.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace quorvel {

// Tells when video device nodes appear, vanish or change access under the
// device folder (/dev), through inotify. Lives on the thread that creates it.
class CameraWatcher : public QObject, public ICameraWatcher {
    Q_OBJECT
public:
    explicit CameraWatcher(const QString &deviceFolder = QStringLiteral("/dev"), QObject *parent = nullptr);
    ~CameraWatcher() override;

    // False when the folder cannot be watched; then no signal ever comes.
    bool isWatching() const { return m_fd >= 0; }

    void setOnCamerasChanged(std::function<void()> callback) override;

signals:
    // Once per batch of changes to nodes named video<N>.
    void camerasChanged();

private:
    void readEvents();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QMetaObject::Connection m_callbackConnection;
};

} // namespace quorvel
