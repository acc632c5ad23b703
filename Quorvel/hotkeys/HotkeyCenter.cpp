/*
 * Turns lists of bindings into backend grabs, and presses back into actions. A registration fills
 * three records: the grabs for release and lookup, the actions by id for firing, and the outcomes
 * for the failure list. A press arrives from the backend as an id, waits on the main loop and
 * finds its action only when its turn comes. Notices from the backend also lead back here: a
 * keymap change registers the last list again, while a change of bindings only reads the failures
 * anew.
 */
#include "Quorvel/hotkeys/HotkeyCenter.h"

#include "Quorvel/model/HotkeyModifiers.h"
#include "Quorvel/model/HotkeyText.h"

#include <QPointer>
#include <QSet>

namespace quorvel {

HotkeyCenter::HotkeyCenter(IHotkeyBackend &backend, Scheduler &mainLoop, QObject *parent)
    : QObject(parent), m_backend(backend), m_mainLoop(mainLoop)
{
    m_reason = m_backend.unavailableReason();
    // The guarded pointer turns null once this object is destroyed, so a callback that runs later
    // does nothing.
    QPointer<HotkeyCenter> self(this);
    m_backend.setOnKeymapChanged([self] {
        if (self)
            self->keymapDidChange();
    });
    m_backend.setOnBindingsChanged([self] {
        if (self)
            self->bindingsDidChange();
    });
}

HotkeyCenter::~HotkeyCenter()
{
    // The guards in the callbacks are still set while this destructor runs, as QObject's own
    // destructor clears them. The callbacks therefore go first, before the grabs are released.
    m_backend.setOnKeymapChanged({});
    m_backend.setOnBindingsChanged({});
    releaseAll();
}

QList<Hotkey> HotkeyCenter::registerBindings(const QList<HotkeyBinding> &bindings)
{
    // Tried at each registration until the backend reports success, and not again after that.
    if (!m_handlerInstalled) {
        QPointer<HotkeyCenter> self(this);
        m_handlerInstalled = m_backend.installHandler([self](std::uint32_t id) {
            if (self)
                self->handlePress(id);
        });
    }
    releaseAll();
    // Returning here leaves m_lastBindings as it was: a list passed in while suspended is not
    // remembered for a later keymap change.
    if (m_suspended)
        return {};
    m_lastBindings = bindings;

    QSet<QPair<std::uint32_t, std::uint32_t>> seen;
    for (const HotkeyBinding &binding : bindings) {
        // Bits beyond the four modifiers grab nothing different.
        const std::uint32_t modifiers = binding.hotkey.modifiers & HotkeyModifiers::all;
        const QPair<std::uint32_t, std::uint32_t> combination{binding.hotkey.keyCode, modifiers};
        if (seen.contains(combination)) {
            // A repeat is recorded without a registration, which currentFailures counts as a
            // failure. The combination is marked as seen before the backend is asked, so a repeat
            // of a refused one is not tried again.
            m_outcomes.append({binding.hotkey, std::nullopt});
            continue;
        }
        seen.insert(combination);
        const auto registration = m_backend.registerHotkey(
            {binding.hotkey.keyCode, modifiers, m_nextID, binding.name, binding.description, binding.hotkey.display});
        m_outcomes.append({binding.hotkey, registration});
        if (!registration)
            continue;
        m_grabs << Grab{*registration, m_nextID, binding.hotkey};
        m_actions.insert(m_nextID, binding.action);
        // After 4294967295 the counter wraps to 0 and moves on to 1, so 0 is never handed out.
        if (++m_nextID == 0)
            m_nextID = 1;
    }
    return currentFailures();
}

QList<Hotkey> HotkeyCenter::currentFailures() const
{
    QList<Hotkey> failed;
    // The backend is asked at each call, so a shortcut that was grabbed at first can turn up as
    // failed later.
    for (const auto &[hotkey, registration] : m_outcomes)
        if (!registration || m_backend.isRefused(*registration))
            failed << hotkey;
    return failed;
}

void HotkeyCenter::handlePress(std::uint32_t id)
{
    QPointer<HotkeyCenter> self(this);
    m_mainLoop.schedule(0.0, [self, id] {
        if (self)
            self->fire(id);
    });
}

void HotkeyCenter::fire(std::uint32_t id)
{
    auto found = m_actions.constFind(id);
    if (found == m_actions.constEnd()) {
        // Reached by presses queued before a layout change. If ids 1 and 2 were grabbed again as 3
        // and 4, a waiting press of 1 still finds its action here.
        found = m_actionsBeforeKeymapChange.constFind(id);
        if (found == m_actionsBeforeKeymapChange.constEnd())
            return;
    }
    // A binding may hold an empty function, and calling one would throw std::bad_function_call.
    if (!*found)
        return;
    // A copy: the action may register again and replace the table.
    const std::function<void()> action = *found;
    action();
}

std::uint32_t HotkeyCenter::carbonModifiers(std::uint64_t flags)
{
    return HotkeyModifiers::fromEventFlags(flags);
}

void HotkeyCenter::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    // Set before the signal goes out, so a slot that registers bindings when suspension ends is no
    // longer turned away.
    m_suspended = suspended;
    if (suspended)
        releaseAll();
    emit suspendedChanged(suspended);
}

QList<std::uint32_t> HotkeyCenter::registeredIDs() const
{
    QList<std::uint32_t> ids;
    for (const Grab &grab : m_grabs)
        ids << grab.id;
    return ids;
}

QString HotkeyCenter::triggerText(const Hotkey &hotkey) const
{
    // The desktop may have bound other keys than the stored ones.
    for (const Grab &grab : m_grabs) {
        // Matched as registerBindings tells combinations apart, so a different display text or
        // stray modifier bits make no difference.
        if (grab.hotkey.keyCode == hotkey.keyCode
            && (grab.hotkey.modifiers & HotkeyModifiers::all) == (hotkey.modifiers & HotkeyModifiers::all))
            return m_backend.triggerText(grab.registration);
    }
    return QString();
}

QString HotkeyCenter::displayText(const Hotkey &hotkey) const
{
    const QString trigger = triggerText(hotkey);
    if (!trigger.isEmpty())
        return trigger;
    return HotkeyText::text(hotkey, m_backend.keyName(hotkey.keyCode));
}

QStringList HotkeyCenter::displayKeys(const Hotkey &hotkey) const
{
    const QString trigger = triggerText(hotkey);
    if (trigger.isEmpty())
        return HotkeyText::keys(hotkey, m_backend.keyName(hotkey.keyCode));
    // The desktop's words for its keys: one cap each where it joins them
    // with "+", else its text in one.
    QStringList keys;
    for (const QString &part : trigger.split(u'+'))
        keys << part.trimmed();
    // "Ctrl+Alt+K" gives three caps. "Ctrl++" splits into "Ctrl" and two empty parts, so it is
    // shown whole.
    if (keys.size() > 1 && !keys.contains(QString()))
        return keys;
    return {trigger};
}

// Emptying both action tables makes presses still in the queue do nothing. m_lastBindings stays,
// as keymapDidChange registers from it.
void HotkeyCenter::releaseAll()
{
    for (const Grab &grab : std::as_const(m_grabs))
        m_backend.unregisterHotkey(grab.registration);
    m_grabs.clear();
    m_outcomes.clear();
    m_actions.clear();
    m_actionsBeforeKeymapChange.clear();
}

void HotkeyCenter::keymapDidChange()
{
    if (!m_suspended && !m_lastBindings.isEmpty()) {
        // The same bindings again: a press queued under an old id still means
        // the same action, until the next registration of a list.
        QHash<std::uint32_t, std::function<void()>> before = m_actions;
        const QList<Hotkey> failed = registerBindings(m_lastBindings);
        // Assigned only after the registration, because releaseAll inside it empties this table.
        // One generation is kept: a press queued before two layout changes in a row finds no
        // action.
        m_actionsBeforeKeymapChange = std::move(before);
        emit registrationRenewed(failed);
    }
    emit keymapChanged();
}

void HotkeyCenter::bindingsDidChange()
{
    const QString reason = m_backend.unavailableReason();
    if (reason != m_reason) {
        m_reason = reason;
        emit unavailableReasonChanged();
    }
    // Sent even if the failures are the same as before; only the reason above is compared with its
    // last value.
    if (!m_suspended && !m_lastBindings.isEmpty())
        emit registrationRenewed(currentFailures());
    emit keymapChanged();
}

} // namespace quorvel
