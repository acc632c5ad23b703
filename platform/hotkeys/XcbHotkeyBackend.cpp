/*
 * Registers global shortcuts as X key grabs and reports their presses to one handler. Registering
 * translates a key position and modifier mask to a keycode and X state, grabs that on every root
 * window once per lock variant, and remembers the states in m_grabs. Key events then come in
 * through the native event filter, which matches them against m_grabs and swallows those that
 * belong to a shortcut. The keyboard map supplies the modifier bits for both directions, so it is
 * read in the constructor before anything can be registered, and again after a change notice.
 */
#include "platform/hotkeys/XcbHotkeyBackend.h"

#include "platform/Logger.h"
#include "platform/hotkeys/KeyPositions.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
// The XKB header names a member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace quorvel {

namespace {

// The X error for a combination another client already holds. It is an expected refusal, so
// registerHotkey does not log it.
constexpr std::uint8_t badAccess = 10;

// Keysyms that name the modifiers we need to find in the modifier map.
constexpr std::uint32_t keysymNumLock = 0xff7f;
// Meta serves only as a substitute for Alt, on maps where no modifier carries an Alt keysym.
constexpr std::uint32_t keysymMetaL = 0xffe7;
constexpr std::uint32_t keysymMetaR = 0xffe8;
constexpr std::uint32_t keysymAltL = 0xffe9;
constexpr std::uint32_t keysymAltR = 0xffea;
constexpr std::uint32_t keysymSuperL = 0xffeb;
constexpr std::uint32_t keysymSuperR = 0xffec;

// XCB replies and errors are allocated with malloc and belong to the caller, so they need free()
// rather than delete.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

XcbHotkeyBackend::XcbHotkeyBackend(xcb_connection_t *connection, QString unavailableReason)
    : m_connection(connection), m_unavailableReason(std::move(unavailableReason))
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // One root per screen; a grab on one root does not cover the others, so each is kept.
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it))
        m_roots.push_back(it.data->root);

    // This reply belongs to XCB's own cache and must not be freed, hence the plain pointer instead
    // of Reply.
    const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(m_connection, &xcb_xkb_id);
    if (xkb && xkb->present) {
        // The XKB version has to be agreed on before the server accepts other XKB requests, so
        // this comes before the flags are set.
        Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
            m_connection, xcb_xkb_use_extension(m_connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        if (use && use->supported) {
            m_hasXkb = true;
            m_xkbFirstEvent = xkb->first_event;
            // Held keys then repeat as presses only, which the press filter drops.
            Reply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
                m_connection,
                xcb_xkb_per_client_flags(m_connection, XCB_XKB_ID_USE_CORE_KBD,
                                         XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                         XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
                nullptr));
            // Taken from the reply rather than assumed, because a server may decline the flag.
            // handleKey then falls back to comparing time stamps.
            m_detectableRepeat = flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
        }
    }
    readKeymap();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbHotkeyBackend::~XcbHotkeyBackend()
{
    // The application object may already be gone at shutdown, and its filter list with it.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // The connection is not closed here, so the server would keep the grabs, and the keys would
    // stay taken from other programs. The connection must therefore still be open at this point.
    for (const auto &[registration, grab] : m_grabs)
        ungrab(grab.keycode, grab.grabbedStates);
    // Ungrab requests only sit in XCB's output buffer until they are flushed.
    xcb_flush(m_connection);
}

bool XcbHotkeyBackend::installHandler(PressHandler onPress)
{
    m_onPress = std::move(onPress);
    return true;
}

void XcbHotkeyBackend::setOnKeymapChanged(std::function<void()> callback)
{
    m_onKeymapChanged = std::move(callback);
}

// Command and Option with Alt on Mod1 give 0x04 | 0x08 = 0x0C. Lock bits are left out;
// lockVariants adds them for the grabs.
std::uint16_t XcbHotkeyBackend::x11Modifiers(std::uint32_t modifiers) const
{
    std::uint16_t state = 0;
    if (modifiers & commandBit)
        state |= XCB_MOD_MASK_CONTROL;
    if (modifiers & optionBit)
        state |= m_altMask;
    if (modifiers & controlBit)
        state |= m_superMask;
    if (modifiers & shiftBit)
        state |= XCB_MOD_MASK_SHIFT;
    return state;
}

std::vector<std::uint16_t> XcbHotkeyBackend::lockVariants() const
{
    // A grab matches its modifier state exactly, so each lock combination needs its own. With
    // NumLock on Mod2 the list is 0, 0x02, 0x10 and 0x12.
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask && m_numLockMask != XCB_MOD_MASK_LOCK) {
        variants.push_back(m_numLockMask);
        variants.push_back(m_numLockMask | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

std::optional<IHotkeyBackend::Registration> XcbHotkeyBackend::registerHotkey(const Request &request)
{
    const auto keycode = KeyPositions::x11Keycode(request.keyCode);
    // The server rejects keycodes outside its range, and staying within it also makes the
    // narrowing to eight bits below lossless.
    if (!keycode || *keycode < m_minKeycode || *keycode > m_maxKeycode)
        return std::nullopt;
    const std::uint16_t state = x11Modifiers(request.modifiers);
    // The server lets a client grab one combination twice, the second grab
    // silently replacing the first: refuse it here instead.
    for (const auto &[registration, grab] : m_grabs)
        if (grab.keycode == *keycode && grab.state == state)
            return std::nullopt;

    Grab grab{request.id, std::uint8_t(*keycode), state, {}};
    std::vector<std::uint16_t> states;
    for (std::uint16_t variant : lockVariants())
        states.push_back(std::uint16_t(state | variant));
    // All grabs are sent before the first check waits for the server, which avoids a round trip
    // for each. One screen and four lock variants make four requests.
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint32_t root : m_roots)
        for (std::uint16_t grabbed : states)
            cookies.push_back(xcb_grab_key_checked(m_connection, 0, root, grabbed, grab.keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    // The loop goes on after a refusal because XCB holds the outcome of a checked request until it
    // is collected.
    for (const xcb_void_cookie_t &cookie : cookies) {
        Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        if (error) {
            refused = true;
            if (error->error_code != badAccess)
                Logger::log(QStringLiteral("global shortcuts: X error %1 grabbing keycode %2")
                                .arg(error->error_code)
                                .arg(grab.keycode));
        }
    }
    // A combination is grabbed completely or not at all; one refused variant would leave a
    // shortcut that stops working with a lock on.
    if (refused) {
        // Releases only this client's grabs: whoever holds the rest keeps them.
        ungrab(grab.keycode, states);
        xcb_flush(m_connection);
        return std::nullopt;
    }
    // Kept as grabbed, since a later map change can move the NumLock bit and ungrabbing must name
    // the old states.
    grab.grabbedStates = std::move(states);
    const Registration registration = m_nextRegistration++;
    m_grabs.emplace(registration, std::move(grab));
    return registration;
}

void XcbHotkeyBackend::unregisterHotkey(Registration registration)
{
    const auto found = m_grabs.find(registration);
    // An unknown or already released registration is ignored.
    if (found == m_grabs.end())
        return;
    ungrab(found->second.keycode, found->second.grabbedStates);
    m_grabs.erase(found);
    xcb_flush(m_connection);
}

// Only queues the requests; each caller flushes afterwards.
void XcbHotkeyBackend::ungrab(std::uint8_t keycode, const std::vector<std::uint16_t> &states)
{
    for (std::uint32_t root : m_roots)
        for (std::uint16_t state : states)
            xcb_ungrab_key(m_connection, keycode, root, state);
}

QString XcbHotkeyBackend::keyName(std::uint32_t keyCode) const
{
    const auto keycode = KeyPositions::x11Keycode(keyCode);
    if (!keycode || *keycode < m_minKeycode || *keycode > m_maxKeycode || m_keysymsPerKeycode == 0)
        return QString();
    // The map is a flat list with one row per keycode: with a minimum of 8 and 7 keysyms each,
    // keycode 38 starts at (38 - 8) * 7 = 210.
    const qsizetype row = qsizetype(*keycode - m_minKeycode) * m_keysymsPerKeycode;
    std::uint32_t keysym = 0;
    // Takes the unshifted keysym, or the shifted one if the first column is empty.
    for (int column = 0; column < std::min(m_keysymsPerKeycode, 2) && !keysym; ++column)
        if (row + column < m_keysyms.size())
            keysym = m_keysyms[row + column];
    if (!keysym)
        return QString();
    char text[16] = {};
    if (xkb_keysym_to_utf8(keysym, text, sizeof text) <= 0)
        return QString();
    const QString name = QString::fromUtf8(text);
    // Keys such as Return convert to control characters, which cannot be shown as a name.
    for (QChar c : name)
        if (!c.isPrint())
            return QString();
    return name;
}

bool XcbHotkeyBackend::readKeymap()
{
    // A copy of the old values, compared at the end to tell a real change from a notice that
    // altered nothing.
    const auto before = std::make_tuple(m_minKeycode, m_maxKeycode, m_keysymsPerKeycode, m_keysyms, m_altMask,
                                        m_superMask, m_numLockMask);
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    m_minKeycode = setup->min_keycode;
    m_maxKeycode = setup->max_keycode;
    // The usual range 8 to 255 gives 248, which fits the request's eight-bit count.
    const std::uint8_t count = std::uint8_t(m_maxKeycode - m_minKeycode + 1);
    // Both requests go out before either reply is awaited, so they share one round trip.
    const auto mappingCookie = xcb_get_keyboard_mapping(m_connection, m_minKeycode, count);
    const auto modifierCookie = xcb_get_modifier_mapping(m_connection);

    // Reset first, so a failed reply leaves an empty map; keyName and keysymsOf both test for zero
    // columns.
    m_keysyms.clear();
    m_keysymsPerKeycode = 0;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(m_connection, mappingCookie, nullptr));
    if (mapping) {
        m_keysymsPerKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
        m_keysyms.reserve(length);
        for (int i = 0; i < length; ++i)
            m_keysyms << keysyms[i];
    }

    auto keysymsOf = [this](std::uint8_t keycode) {
        QList<std::uint32_t> found;
        if (keycode < m_minKeycode || keycode > m_maxKeycode || m_keysymsPerKeycode == 0)
            return found;
        const qsizetype row = qsizetype(keycode - m_minKeycode) * m_keysymsPerKeycode;
        for (int column = 0; column < m_keysymsPerKeycode && row + column < m_keysyms.size(); ++column)
            found << m_keysyms[row + column];
        return found;
    };

    std::uint16_t alt = 0, meta = 0, super = 0, numLock = 0;
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(m_connection, modifierCookie, nullptr));
    if (modifiers) {
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const int perModifier = modifiers->keycodes_per_modifier;
        // Shift, Lock and Control are fixed; Alt, Super and NumLock sit on
        // whichever of Mod1 to Mod5 the map puts them.
        for (int modifier = 3; modifier < 8; ++modifier) {
            // The map's rows follow the bit order of the state mask: row 3 is Mod1 (0x08) and row
            // 7 is Mod5 (0x80).
            const std::uint16_t bit = std::uint16_t(1u << modifier);
            for (int i = 0; i < perModifier; ++i) {
                // With 4 keycodes per modifier, Mod2 is row 4 and takes entries 16 to 19. Unused
                // slots hold 0.
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                if (!keycode)
                    continue;
                for (std::uint32_t keysym : keysymsOf(keycode)) {
                    // The first modifier found for each role wins; a later one carrying the same
                    // keysym does not replace it.
                    if ((keysym == keysymAltL || keysym == keysymAltR) && !alt)
                        alt = bit;
                    else if ((keysym == keysymMetaL || keysym == keysymMetaR) && !meta)
                        meta = bit;
                    else if ((keysym == keysymSuperL || keysym == keysymSuperR) && !super)
                        super = bit;
                    else if (keysym == keysymNumLock && !numLock)
                        numLock = bit;
                }
            }
        }
    }
    // The usual places where the map names none.
    m_altMask = alt ? alt : meta ? meta : std::uint16_t(XCB_MOD_MASK_1);
    m_superMask = super ? super : std::uint16_t(XCB_MOD_MASK_4);
    // These fallbacks keep the three masks nonzero even when the modifier reply fails.
    m_numLockMask = numLock ? numLock : std::uint16_t(XCB_MOD_MASK_2);
    return before
        != std::make_tuple(m_minKeycode, m_maxKeycode, m_keysymsPerKeycode, m_keysyms, m_altMask, m_superMask,
                           m_numLockMask);
}

void XcbHotkeyBackend::keymapDidChange()
{
    // A burst of notices (one per changed part of the map) reads the map once.
    // The server also sends one whenever typing moves to another keyboard
    // device, which mostly changes nothing.
    if (m_keymapChangeQueued)
        return;
    // The work waits for the event loop, and having this object as context cancels it if the
    // backend is destroyed first.
    m_keymapChangeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before reading, so a notice that arrives from here on queues another read.
            m_keymapChangeQueued = false;
            // Existing grabs keep the keycode and states they were made with; the callback is what
            // tells the owner that the map is different.
            if (readKeymap() && m_onKeymapChanged)
                m_onKeymapChanged();
        },
        Qt::QueuedConnection);
}

bool XcbHotkeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // The message is an XCB event only under this type name, so the cast below depends on the
    // check.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client's SendEvent; masking it leaves the event
    // code.
    const std::uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        // Press and release events share one layout, so the press structure reads both.
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        return handleKey(type == XCB_KEY_PRESS, key->detail, key->state, key->time, key->event);
    }
    case XCB_MAPPING_NOTIFY: {
        const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event);
        // Button remapping does not affect keys. The notice is passed on in either case, so Qt can
        // refresh its own map.
        if (mapping->request != XCB_MAPPING_POINTER)
            keymapDidChange();
        return false;
    }
    default:
        break;
    }
    // All XKB events arrive under one event code and differ in xkbType, which sits at the same
    // place in each; only that field is read through this structure.
    if (m_hasXkb && type == m_xkbFirstEvent) {
        const auto *xkb = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t *>(event);
        if (xkb->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb->xkbType == XCB_XKB_MAP_NOTIFY)
            keymapDidChange();
    }
    return false;
}

bool XcbHotkeyBackend::handleKey(bool press, std::uint8_t keycode, std::uint16_t state, std::uint32_t time,
                                 std::uint32_t window)
{
    // The grabs are made on root windows, so their events name a root. Others belong to the
    // application's windows and go on to Qt.
    if (std::find(m_roots.begin(), m_roots.end(), window) == m_roots.end())
        return false;
    if (!press) {
        // Swallowed only if the press was, so Qt does not see half of a key stroke. The time is
        // noted for every key, as the repeat test needs it.
        const bool ours = m_down.remove(keycode);
        m_lastRelease.insert(keycode, time);
        return ours;
    }
    // Lock bits are dropped before comparing: Control with Caps Lock on arrives as 0x06 and is
    // matched as 0x04.
    const std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_altMask | m_superMask;
    const std::uint16_t pressed = state & relevant;
    const Grab *match = nullptr;
    for (const auto &[registration, grab] : m_grabs) {
        if (grab.keycode == keycode && grab.state == pressed) {
            match = &grab;
            break;
        }
    }
    if (!match)
        return false;
    // With detectable repeat a held key is still in m_down. Otherwise each repeat is a release and
    // a press at the same time: both at 5000 is a repeat, 5000 then 5040 a new press. The default
    // ~0u stands for a key not released yet.
    const bool repeat = m_down.contains(keycode) || (!m_detectableRepeat && m_lastRelease.value(keycode, ~0u) == time);
    // Done for repeats too, because the release before a repeat took the key out, and the final
    // release must still count as ours.
    m_down.insert(keycode);
    if (repeat)
        return true;
    // The handler runs last and the match is not used after it, so a handler that unregisters this
    // shortcut leaves no dangling read.
    if (m_onPress)
        m_onPress(match->id);
    return true;
}

} // namespace quorvel
