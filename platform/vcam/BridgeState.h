#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel::vcam {

// Where the camera is published beyond this protocol, so that programs that
// do not speak it can open it: the device object's "brdg" property, a short
// JSON text such as {"pipewire":"offered","loopback":"writing","loopbackDevice":"/dev/video3"}.
struct BridgeState {
    enum class PipeWire {
        off, // not asked for
        unavailable, // no PipeWire daemon answers (the extension keeps trying)
        offered, // the node "Quorvel" is there for PipeWire programs
    };
    enum class Loopback {
        off, // not asked for
        missing, // no v4l2loopback node labelled Quorvel (the extension watches for one)
        refused, // the node named is no v4l2loopback node, or does not take the format
        writing, // the camera is written to `loopbackDevice`
    };

    PipeWire pipeWire = PipeWire::off;
    Loopback loopback = Loopback::off;
    QString loopbackDevice; // the node written or refused

    // Fits the protocol's property texts; a device path too long is left out.
    QByteArray toText() const;
    // None for a text that is no such state; unknown words are none too.
    static std::optional<BridgeState> fromText(const QByteArray &text);

    bool operator==(const BridgeState &) const = default;
};

} // namespace quorvel::vcam
