#pragma once

#include "platform/hotkeys/IHotkeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <map>
#include <vector>

struct xcb_connection_t;

namespace quorvel {

// System-wide shortcuts as passive key grabs on the root windows, over the
// application's own X connection (Qt's), whose events it reads through a
// native event filter. Main thread only; needs a QCoreApplication.
//
// Keys are grabbed by position (KeyPositions), modifiers as Command = Control,
// Option = Alt, Control = Super, Shift = Shift, with the Alt, Super and
// NumLock bits read from the server's modifier map. Each combination is
// grabbed with and without Caps Lock and NumLock, so either lock leaves the
// shortcut working. Auto-repeat does not press again: detectable auto-repeat
// is switched on, and a press of a grabbed key that was not released since
// its last press is dropped.
class XcbHotkeyBackend final : public QObject, public IHotkeyBackend, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `unavailableReason`: what this session lacks (XWayland sees keys only
    // while an X11 window has focus); empty on a plain X11 session.
    XcbHotkeyBackend(xcb_connection_t *connection, QString unavailableReason = QString());
    ~XcbHotkeyBackend() override;

    QString unavailableReason() const override { return m_unavailableReason; }
    bool installHandler(PressHandler onPress) override;
    std::optional<Registration> registerHotkey(const Request &request) override;
    void unregisterHotkey(Registration registration) override;
    QString keyName(std::uint32_t keyCode) const override;
    void setOnKeymapChanged(std::function<void()> callback) override;

    // The X modifier state a stored mask grabs, with the current modifier map.
    std::uint16_t x11Modifiers(std::uint32_t modifiers) const;

private:
    struct Grab {
        std::uint32_t id = 0;
        std::uint8_t keycode = 0;
        std::uint16_t state = 0;
        // Every state grabbed: `state` with each lock variant.
        std::vector<std::uint16_t> grabbedStates;
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool handleKey(bool press, std::uint8_t keycode, std::uint16_t state, std::uint32_t time, std::uint32_t window);
    // True when anything that grabs or names keys changed.
    bool readKeymap();
    void keymapDidChange();
    std::vector<std::uint16_t> lockVariants() const;
    void ungrab(std::uint8_t keycode, const std::vector<std::uint16_t> &states);

    xcb_connection_t *m_connection;
    QString m_unavailableReason;
    std::vector<std::uint32_t> m_roots;
    std::uint8_t m_xkbFirstEvent = 0;
    bool m_hasXkb = false;
    bool m_detectableRepeat = false;

    // The keyboard map, refreshed when the server says it changed.
    std::uint8_t m_minKeycode = 8;
    std::uint8_t m_maxKeycode = 255;
    int m_keysymsPerKeycode = 0;
    QList<std::uint32_t> m_keysyms;
    std::uint16_t m_altMask = 0;
    std::uint16_t m_superMask = 0;
    std::uint16_t m_numLockMask = 0;
    bool m_keymapChangeQueued = false;

    std::map<Registration, Grab> m_grabs;
    Registration m_nextRegistration = 1;
    PressHandler m_onPress;
    std::function<void()> m_onKeymapChanged;

    // Grabbed keys pressed and not yet released, and the time of each key's
    // last release (where the server cannot make auto-repeat detectable, a
    // repeat is a release and a press with one time stamp).
    QSet<std::uint8_t> m_down;
    QHash<std::uint8_t, std::uint32_t> m_lastRelease;
};

} // namespace quorvel
