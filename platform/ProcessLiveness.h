#pragma once

#include <QtGlobal>

namespace quorvel {

// Whether the process still runs. One that has ended but not yet been
// collected by its parent (a zombie, state Z in /proc/<pid>/stat) counts as
// gone: it will never answer again.
bool isProcessRunning(qint64 pid);

} // namespace quorvel
