#pragma once

#include "Quorvel/model/Hotkey.h"

#include <functional>
#include <optional>

class QKeyEvent;

namespace quorvel {

// What a key press does to a shortcut recorder that records, and the texts
// the recorder shows. No state: the recorder acts on the step.
class HotkeyRecording {
public:
    // The name of whatever already uses a shortcut; none when it is free.
    using ConflictCheck = std::function<std::optional<QString>(const Hotkey &)>;

    struct Step {
        enum class Kind {
            keepWaiting, // a modifier key on its own
            cancel, // Esc: recording ends, the shortcut stays
            clear, // Backspace or Delete without modifiers: no shortcut
            refuse, // cannot be a shortcut: beep and warn, keep recording
            conflict, // used elsewhere: beep and warn, recording ends
            accept, // the new shortcut
        };
        Kind kind = Kind::keepWaiting;
        std::optional<Hotkey> hotkey; // for conflict and accept
        QString conflictName; // for conflict
    };

    static Step step(const QKeyEvent &event, const ConflictCheck &conflict);

    // Texts, with the keys named as Linux names them.
    static QString refusalMessage();
    // `shown` is the shortcut as the recorder shows it.
    static QString conflictMessage(const QString &shown, const QString &name);
    static QString recordingTitle();
    static QString emptyTitle();
    static QString recordingHelp();
    static QString idleHelp();
    static QString clearHelp();
};

} // namespace quorvel
