#pragma once

#include <QString>

namespace quorvel {

// The running program's own file, links resolved; empty when the system does
// not say. Usable before the application object exists.
QString currentProgramPath();

} // namespace quorvel
