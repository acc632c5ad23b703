/*
 * Turns the state of the two bridges, PipeWire and v4l2loopback, into sentences for the user. A
 * bridge counts as open only when it is offered or writing; reachesAny and programs test the same
 * two values, so programs has text exactly when reachesAny is true. readyStatus and details ask
 * reachesAny first and build on that, so the two tests have to change together. Nothing is kept
 * between calls.
 */
#include "Quorvel/app/CameraReach.h"

#include <QStringList>

namespace quorvel::CameraReach {

namespace {

using PipeWire = vcam::BridgeState::PipeWire;
using Loopback = vcam::BridgeState::Loopback;

QString loopbackPrograms(const vcam::BridgeState &state)
{
    // The state may name no device; a general phrase then fills the gap, so the sentence never
    // ends after "use".
    const QString node
        = state.loopbackDevice.isEmpty() ? QStringLiteral("the v4l2loopback device") : state.loopbackDevice;
    return QStringLiteral("apps that use ") + node;
}

QString capitalised(QString text)
{
    // An empty text has no first character to change, so it is returned as it came.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString modprobeLine()
{
    return QStringLiteral("sudo modprobe v4l2loopback devices=1 card_label=Quorvel exclusive_caps=1");
}

bool reachesAny(const vcam::BridgeState &state)
{
    return state.pipeWire == PipeWire::offered || state.loopback == Loopback::writing;
}

QString programs(const vcam::BridgeState &state)
{
    const bool pipeWire = state.pipeWire == PipeWire::offered;
    const bool loopback = state.loopback == Loopback::writing;
    if (pipeWire && loopback)
        return QStringLiteral("browsers, PipeWire apps and ") + loopbackPrograms(state);
    if (pipeWire)
        return QStringLiteral("browsers and PipeWire apps");
    return loopback ? loopbackPrograms(state) : QString();
}

QString readyStatus(const vcam::BridgeState &state)
{
    if (!reachesAny(state))
        return QStringLiteral("No call app can see the camera \u2013 start PipeWire or load v4l2loopback");
    return QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in ") + programs(state);
}

QString details(const vcam::BridgeState &state)
{
    // Each entry starts a new line when joined, and a command brings its own line break. With
    // PipeWire offered and the loopback missing, the result has three lines: who can see the
    // camera, the install hint and the modprobe command.
    QStringList sentences;
    if (reachesAny(state))
        sentences << capitalised(programs(state)) + QStringLiteral(" can see the camera.");
    else
        sentences << QStringLiteral("Only Quorvel's own reader can open the camera now.");
    // A bridge that works adds nothing here or in the next switch, since the first sentence
    // already names its programs.
    switch (state.pipeWire) {
    case PipeWire::unavailable:
        sentences << QStringLiteral("For browsers and PipeWire apps, start PipeWire (systemctl --user start pipewire "
                                    "wireplumber); browsers also need the desktop portal (xdg-desktop-portal).");
        break;
    case PipeWire::off:
        sentences << QStringLiteral("The camera extension was started without PipeWire (--no-pipewire).");
        break;
    case PipeWire::offered:
        break;
    }
    switch (state.loopback) {
    case Loopback::missing:
        sentences << QStringLiteral("For apps that use /dev/video, install v4l2loopback-dkms and load it with:\n")
                + modprobeLine();
        break;
    case Loopback::refused:
        sentences << (state.loopbackDevice.isEmpty() ? QStringLiteral("The loopback device") : state.loopbackDevice)
                + QStringLiteral(" cannot take the camera; load v4l2loopback with:\n") + modprobeLine();
        break;
    case Loopback::off:
        sentences << QStringLiteral("The camera extension was started without the loopback device (--loopback off).");
        break;
    case Loopback::writing:
        break;
    }
    return sentences.join(u'\n');
}

} // namespace quorvel::CameraReach
