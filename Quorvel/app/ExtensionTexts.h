#pragma once

#include "Quorvel/app/ExtensionStatus.h"
#include "platform/sysext/SystemExtensionTypes.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// Every text the camera-extension manager shows or builds, in one place.
// Sentences that send the user to places of the original platform are worded
// for Linux: ./run.sh installs, the journal or the log file explains, and
// logging out and back in stands for a restart.
namespace ExtensionTexts {

// The help sentence of every status but `failed`.
QString detail(ExtensionStatus::Kind kind);

// Install without an extension in the installation.
QString missingExtension();
// The `failed` message of a system-extension error code that fails with a
// message (every code but 3, 11 and 12).
QString requestFailed(qint64 code, const QString &localizedDescription);

// The diagnosis after the device stayed away.
QString runningButNoCamera(const QString &bundledBuild);
QString olderBuildRunning(const QString &runningBuild, const QString &bundledBuild);
QString switchedOff();
QString notKept();

// "Build 7 · switched on;  Build 6 · being removed", or "Not installed".
QString systemInfo(const QList<SystemExtensionProperties> &copies);

// The log line of a failed request.
QString requestFailedLogLine(const SystemExtensionError &error);

} // namespace ExtensionTexts
} // namespace quorvel
