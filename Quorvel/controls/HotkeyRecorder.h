#pragma once

#include "Quorvel/hotkeys/HotkeyRecording.h"
#include "Quorvel/model/Hotkey.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class ElidedLabel;
class GlassButton;
class HotkeyCenter;
class IconButton;
class KeyMonitor;

// The control that sets a global shortcut: a glass button that shows the
// shortcut and starts recording when clicked, then takes the next key press
// of the application as the new shortcut; a small button removes it.
//
// While it records, the centre's global shortcuts are released (a press of
// one reaches the recorder instead of firing) and no key press reaches any
// window or shortcut of the application. When it stops, `registerAgain`
// has the shortcuts registered again. Only one recorder records at a time:
// starting one stops the other.
//
// The shortcut is a value the owner binds: setHotkey() shows the owner's
// value, hotkeyEdited() reports the user's change (the owner stores it and
// registers shortcuts). Main thread only; the centre outlives the recorder.
class HotkeyRecorder : public QWidget {
    Q_OBJECT
public:
    HotkeyRecorder(HotkeyCenter &center, std::function<void()> registerAgain, QWidget *parent = nullptr);
    // Stops recording.
    ~HotkeyRecorder() override;

    const std::optional<Hotkey> &hotkey() const { return m_hotkey; }
    // Shows the owner's value; sends no hotkeyEdited().
    void setHotkey(const std::optional<Hotkey> &hotkey);
    // What uses a pressed shortcut already; none (or no check) accepts it.
    void setConflictCheck(HotkeyRecording::ConflictCheck check);

    bool isRecording() const { return m_recording; }
    // The last warning, shown under the control.
    const std::optional<QString> &message() const { return m_message; }
    bool isMonitoring() const;

    // The main button's action.
    void toggleRecording();
    void startRecording();
    void stopRecording();
    // The remove button's action: no shortcut. Registers nothing; the
    // owner does when it stores the change.
    void clear();

    // The recorder that records now, if any.
    static HotkeyRecorder *current();

    // How a refused key is signalled; the desktop's beep by default.
    void setBeep(std::function<void()> beep);

    // The shortcut as shown: Linux key names, the current layout's key.
    QString shownText(const Hotkey &hotkey) const;
    GlassButton *mainButton() const { return m_main; }
    IconButton *clearButton() const { return m_clear; }
    ElidedLabel *messageLabel() const { return m_messageLabel; }

signals:
    // The user changed the shortcut (recorded, removed, or cleared with
    // Backspace or Delete).
    void hotkeyEdited(const std::optional<quorvel::Hotkey> &hotkey);
    void recordingChanged(bool recording);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    enum class Ending {
        registerAgain, // the usual end: the shortcuts are grabbed again
        handOver, // another recorder starts: the shortcuts stay released
        destroyed, // as registerAgain, without signals or showing
    };

    void handleKeyPress(const QKeyEvent &event);
    void endRecording(Ending ending);
    void edit(const std::optional<Hotkey> &hotkey);
    void setMessage(const std::optional<QString> &message);
    void refresh();

    HotkeyCenter &m_center;
    std::function<void()> m_registerAgain;
    std::optional<Hotkey> m_hotkey;
    HotkeyRecording::ConflictCheck m_conflict;
    bool m_recording = false;
    KeyMonitor *m_monitor;
    std::optional<QString> m_message;
    std::function<void()> m_beep;

    GlassButton *m_main;
    IconButton *m_clear;
    ElidedLabel *m_messageLabel;
};

} // namespace quorvel
