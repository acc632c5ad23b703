#pragma once

#include "platform/vcam/BridgeState.h"

#include <QString>

namespace quorvel::testing {

// The four ways the camera extension's bridges can stand, as tests and
// screenshots show them: PipeWire only, the loopback node only, both, neither.
enum class Reach { pipeWireOnly, loopbackOnly, both, neither };

inline vcam::BridgeState bridgeState(Reach reach)
{
    using PipeWire = vcam::BridgeState::PipeWire;
    using Loopback = vcam::BridgeState::Loopback;
    const QString node = QStringLiteral("/dev/video3");
    switch (reach) {
    case Reach::pipeWireOnly:
        return {PipeWire::offered, Loopback::missing, QString()};
    case Reach::loopbackOnly:
        return {PipeWire::unavailable, Loopback::writing, node};
    case Reach::both:
        return {PipeWire::offered, Loopback::writing, node};
    case Reach::neither:
        break;
    }
    return {PipeWire::unavailable, Loopback::missing, QString()};
}

} // namespace quorvel::testing
