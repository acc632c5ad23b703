// The global shortcuts of the templates and the three fixed ones.

#include "Quorvel/app/HotkeyControl.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/PublishedField.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/model/TemplateJSON.h"

#include <QPointer>

namespace quorvel {

namespace {
// What the fixed shortcuts are called where they are named to the user.
QString clearName()
{
    // This name and the two below serve both the bindings and hotkeyConflict(), so a conflict is
    // reported in the words the shortcut was registered with.
    return QStringLiteral("No Overlay");
}
QString nextName()
{
    return QStringLiteral("Next Template");
}
QString previousName()
{
    return QStringLiteral("Previous Template");
}
} // namespace

// Wires the key centre and the template list to this object but registers nothing, since
// m_isLoading starts out true. endLoading() only clears that flag, so registerHotkeys() has to run
// after it before the loaded shortcuts take effect.
HotkeyControl::HotkeyControl(TemplateList &list, const AppServices &services, QObject *parent)
    : QObject(parent), m_list(list), m_services(services)
{
    // Owned through the Qt parent, so it is deleted with this object and the plain pointer needs
    // no cleanup.
    m_hotkeyCenter = new HotkeyCenter(m_services.hotkeys, m_services.scheduler, this);
    // Read once here because the signal connected below tells only of later changes.
    m_hotkeysUnavailableReason = m_hotkeyCenter->unavailableReason();
    connect(m_hotkeyCenter, &HotkeyCenter::registrationRenewed, this, &HotkeyControl::hotkeyRegistrationRenewed);
    connect(m_hotkeyCenter, &HotkeyCenter::unavailableReasonChanged, this, [this] {
        PublishedField::assign(*this, m_hotkeysUnavailableReason, m_hotkeyCenter->unavailableReason(),
                               &HotkeyControl::hotkeysUnavailableReasonChanged);
    });
    // A template change may leave the shortcuts alone, and comparing with the last registration
    // then spares releasing and grabbing every key. The comparison goes by place: moving a
    // template from first to second turns [F1, none] into [none, F1], which counts as a change.
    connect(&m_list, &TemplateList::templatesChanged, this, [this] {
        if (templateHotkeys() != m_lastRegisteredHotkeys)
            registerHotkeys();
    });
}

// Must run before endLoading(). The setters save all three shortcuts at once, so after it the
// first setter could remove the stored next and previous shortcuts before they have been read.
void HotkeyControl::load()
{
    setClearHotkey(loadHotkey(AppSettingsKeys::clearHotkey));
    setNextHotkey(loadHotkey(AppSettingsKeys::nextHotkey));
    setPreviousHotkey(loadHotkey(AppSettingsKeys::previousHotkey));
}

std::optional<Hotkey> HotkeyControl::loadHotkey(const QString &key) const
{
    const std::optional<QByteArray> data = m_services.settings.data(key);
    if (!data)
        return std::nullopt;
    // Unreadable data counts as no shortcut instead of stopping the start-up. The stored value
    // stays until the next save, which then removes it.
    try {
        return TemplateJSON::decodeHotkey(*data);
    } catch (const TemplateJSONError &) {
        return std::nullopt;
    }
}

void HotkeyControl::saveHotkey(const std::optional<Hotkey> &hotkey, const QString &key)
{
    // An empty array stands for no shortcut and removes the key, which loadHotkey() later reads as
    // none.
    const QByteArray json = hotkey ? TemplateJSON::encodeHotkey(*hotkey) : QByteArray();
    if (json.isEmpty())
        m_services.settings.remove(key);
    else
        m_services.settings.setData(key, json);
}

void HotkeyControl::setClearHotkey(const std::optional<Hotkey> &hotkey)
{
    PublishedField::assign(*this, m_clearHotkey, hotkey, &HotkeyControl::clearHotkeyChanged);
    hotkeysDidChange();
}

void HotkeyControl::setNextHotkey(const std::optional<Hotkey> &hotkey)
{
    PublishedField::assign(*this, m_nextHotkey, hotkey, &HotkeyControl::nextHotkeyChanged);
    hotkeysDidChange();
}

void HotkeyControl::setPreviousHotkey(const std::optional<Hotkey> &hotkey)
{
    PublishedField::assign(*this, m_previousHotkey, hotkey, &HotkeyControl::previousHotkeyChanged);
    hotkeysDidChange();
}

// Runs after each setter, even when the value did not change. It writes all three shortcuts,
// whichever was set, so every field must already hold its real value once loading has ended.
void HotkeyControl::hotkeysDidChange()
{
    if (!m_isLoading) {
        saveHotkey(m_clearHotkey, AppSettingsKeys::clearHotkey);
        saveHotkey(m_nextHotkey, AppSettingsKeys::nextHotkey);
        saveHotkey(m_previousHotkey, AppSettingsKeys::previousHotkey);
    }
    registerHotkeys();
}

void HotkeyControl::registerHotkeys()
{
    if (m_isLoading)
        return;
    // A recorder listens for keys: it registers again when it stops, and no
    // list change may bring the grabs back before then.
    if (m_hotkeyCenter->isSuspended())
        return;
    // The whole set is handed over each time, never a difference, and what comes back replaces the
    // previous failures.
    PublishedField::assign(*this, m_failedHotkeys, m_hotkeyCenter->registerBindings(hotkeyBindings()),
                           &HotkeyControl::failedHotkeysChanged);
    // Noted only when a registration really took place. A change made while a recorder is active
    // therefore still differs from this list and is picked up later. Failed shortcuts are noted as
    // well, so an unrelated template change does not try them again.
    m_lastRegisteredHotkeys = templateHotkeys();
}

QList<HotkeyBinding> HotkeyControl::hotkeyBindings()
{
    // Each action holds the template's id, not its place or name, and the
    // list weakly: it runs on the main loop after the press.
    // Desktops that bind by name list them by what they fire: a template by
    // its id (its name may change), the fixed ones by their role.
    const QPointer<TemplateList> list(&m_list);
    // Templates without a shortcut are left out here, unlike in templateHotkeys(), so a binding's
    // index is not its template's place.
    QList<HotkeyBinding> bindings;
    for (const Template &t : m_list.templates()) {
        if (!t.hotkey)
            continue;
        // A name made only of spaces would show as a blank entry, so "Template" stands in for it;
        // any other name is passed on untrimmed. The id is captured by value because the loop's
        // reference is gone by the time the key is pressed.
        bindings << HotkeyBinding{*t.hotkey,
                                  [list, id = t.id] {
                                      if (list)
                                          list->toggleActiveTemplate(id);
                                  },
                                  t.id.toString(QUuid::WithoutBraces),
                                  t.name.trimmed().isEmpty() ? QStringLiteral("Template") : t.name};
    }
    if (m_clearHotkey)
        bindings << HotkeyBinding{*m_clearHotkey,
                                  [list] {
                                      if (list)
                                          list->setActiveTemplate(std::nullopt);
                                  },
                                  QStringLiteral("clear"), clearName()};
    if (m_nextHotkey)
        bindings << HotkeyBinding{*m_nextHotkey,
                                  [list] {
                                      if (list)
                                          list->cycleActiveTemplate(1);
                                  },
                                  QStringLiteral("next"), nextName()};
    if (m_previousHotkey)
        bindings << HotkeyBinding{*m_previousHotkey,
                                  [list] {
                                      if (list)
                                          list->cycleActiveTemplate(-1);
                                  },
                                  QStringLiteral("previous"), previousName()};
    return bindings;
}

// m_lastRegisteredHotkeys stays as it is, because the same bindings were grabbed again and only
// the failures can differ.
void HotkeyControl::hotkeyRegistrationRenewed(const QList<Hotkey> &failed)
{
    // The centre grabbed the last list again after a keyboard layout change.
    PublishedField::assign(*this, m_failedHotkeys, failed, &HotkeyControl::failedHotkeysChanged);
}

// Pass the id of the template being edited as `excluded`, or its own shortcut is reported as
// taken. The fixed shortcuts cannot be excluded: asking about the current clear combination
// returns "No Overlay".
std::optional<QString> HotkeyControl::hotkeyConflict(std::uint32_t keyCode, std::uint32_t modifiers,
                                                     const std::optional<QUuid> &excluded) const
{
    const auto matches = [keyCode, modifiers](const std::optional<Hotkey> &hotkey) {
        // Modifiers must be equal, not merely overlap, so Ctrl+K and Ctrl+Shift+K do not conflict.
        return hotkey && hotkey->keyCode == keyCode && hotkey->modifiers == modifiers;
    };
    for (const Template &t : m_list.templates()) {
        if (excluded && t.id == *excluded)
            continue;
        // The name is returned as it is and may be empty, so callers must test whether there is a
        // value, not whether the text is empty.
        if (matches(t.hotkey))
            return t.name;
    }
    if (matches(m_clearHotkey))
        return clearName();
    if (matches(m_nextHotkey))
        return nextName();
    if (matches(m_previousHotkey))
        return previousName();
    return std::nullopt;
}

// Keeps an empty slot for a template without a shortcut, so the index equals the place in the list
// and two results can be compared directly.
QList<std::optional<Hotkey>> HotkeyControl::templateHotkeys() const
{
    // Filled in place: appending optionals makes GCC warn of a moved-from
    // string it cannot follow.
    const QList<Template> &templates = m_list.templates();
    QList<std::optional<Hotkey>> hotkeys(templates.size());
    for (qsizetype i = 0; i < templates.size(); ++i)
        hotkeys[i] = templates[i].hotkey;
    return hotkeys;
}

} // namespace quorvel
