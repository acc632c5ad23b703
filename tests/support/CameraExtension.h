#pragma once

#include "tests/support/ChildProcess.h"

#include "platform/vcam/Registry.h"

#include <QThread>

#include <memory>

namespace quorvel::testing {

// The camera extension as its own program, running once it has published the
// device `deviceID`; none when it has not within 30 s. `childSetup` runs in the
// child before the program starts.
inline std::unique_ptr<ChildProcess> startCameraExtension(const QString &program, const QString &deviceID,
                                                          std::function<void()> childSetup = {})
{
    auto extension = std::make_unique<ChildProcess>(program, QStringList{}, std::move(childSetup));
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && extension->process.state() != QProcess::NotRunning) {
        if (const auto entry = vcam::Registry::find(deviceID, QString());
            entry && entry->pid == extension->process.processId())
            return extension;
        QThread::msleep(20);
    }
    return nullptr;
}

} // namespace quorvel::testing
