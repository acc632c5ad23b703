#pragma once

#include "platform/vcam/BridgeState.h"

#include <QString>

namespace quorvel {

// Which programs can open the virtual camera, from what the camera extension
// says of its bridges, and what to do when none can. The words the status
// line, the pill and the settings use.
namespace CameraReach {

// The modprobe line that makes a v4l2loopback node the extension writes to.
QString modprobeLine();

// Some program besides our own reader can open the camera.
bool reachesAny(const vcam::BridgeState &state);
// "browsers and PipeWire apps", "apps that use /dev/video3", or
// "browsers, PipeWire apps and apps that use /dev/video3"; empty when none can.
QString programs(const vcam::BridgeState &state);

// The status line while connected and nobody reads: which programs to
// choose "Quorvel" in, or a warning when none can.
QString readyStatus(const vcam::BridgeState &state);

// For the settings: who can see the camera, and for each way that does not
// work, what makes it work: one line each, a command on a line of its own
// (without a full stop).
QString details(const vcam::BridgeState &state);

} // namespace CameraReach
} // namespace quorvel
