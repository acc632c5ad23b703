#pragma once

#include "Quorvel/app/services/AppServices.h"
#include "Quorvel/hotkeys/HotkeyCenter.h"
#include "Quorvel/model/Template.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <optional>

namespace quorvel {

class TemplateList;

// The global shortcuts: the templates' own (which toggle their template) and
// the three fixed ones (no overlay, next, previous) with their settings, the
// registration and its failures. A part of the application model, over its
// template list.
//
// Published fields notify like the model's. Main thread only.
class HotkeyControl final : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        std::optional<quorvel::Hotkey> clearHotkey READ clearHotkey WRITE setClearHotkey NOTIFY clearHotkeyChanged)
    Q_PROPERTY(std::optional<quorvel::Hotkey> nextHotkey READ nextHotkey WRITE setNextHotkey NOTIFY nextHotkeyChanged)
    Q_PROPERTY(std::optional<quorvel::Hotkey> previousHotkey READ previousHotkey WRITE setPreviousHotkey NOTIFY
                   previousHotkeyChanged)
    Q_PROPERTY(QList<quorvel::Hotkey> failedHotkeys READ failedHotkeys NOTIFY failedHotkeysChanged)
    Q_PROPERTY(QString hotkeysUnavailableReason READ hotkeysUnavailableReason NOTIFY hotkeysUnavailableReasonChanged)

public:
    // The list and the services outlive the control. A change of the
    // templates' shortcuts registers every shortcut again.
    HotkeyControl(TemplateList &list, const AppServices &services, QObject *parent = nullptr);

    // While loading, nothing is registered or saved.
    void endLoading() { m_isLoading = false; }
    // The start-up step: the three fixed shortcuts from the settings.
    void load();

    const std::optional<Hotkey> &clearHotkey() const { return m_clearHotkey; }
    void setClearHotkey(const std::optional<Hotkey> &hotkey);
    const std::optional<Hotkey> &nextHotkey() const { return m_nextHotkey; }
    void setNextHotkey(const std::optional<Hotkey> &hotkey);
    const std::optional<Hotkey> &previousHotkey() const { return m_previousHotkey; }
    void setPreviousHotkey(const std::optional<Hotkey> &hotkey);
    const QList<Hotkey> &failedHotkeys() const { return m_failedHotkeys; }
    // Why global shortcuts cannot work everywhere in this session (Wayland,
    // XWayland, no display); empty when they can. The settings show it above
    // the shortcut rows.
    const QString &hotkeysUnavailableReason() const { return m_hotkeysUnavailableReason; }

    // The one owner of the system-wide key grabs. A shortcut recorder
    // suspends it while it records and calls registerHotkeys() when it stops.
    HotkeyCenter &hotkeyCenter() { return *m_hotkeyCenter; }
    // The templates' shortcuts, in list order, at the last registration.
    const QList<std::optional<Hotkey>> &lastRegisteredHotkeys() const { return m_lastRegisteredHotkeys; }

    // A fixed shortcut as stored under the settings key; none when it is
    // missing or unreadable.
    std::optional<Hotkey> loadHotkey(const QString &key) const;

    // Registers every global shortcut again: the templates' in list order,
    // then clear, next and previous; publishes the failures. Nothing while
    // loading or while a recorder records (the centre is suspended).
    void registerHotkeys();
    // The name of what uses the combination: the first saved template other
    // than `excluded` with that shortcut, else "No Overlay", "Next Template"
    // or "Previous Template"; none when it is free.
    std::optional<QString> hotkeyConflict(std::uint32_t keyCode, std::uint32_t modifiers,
                                          const std::optional<QUuid> &excluded = std::nullopt) const;

signals:
    void clearHotkeyChanged();
    void nextHotkeyChanged();
    void previousHotkeyChanged();
    void failedHotkeysChanged();
    void hotkeysUnavailableReasonChanged();
    void changed();

private:
    // The fixed shortcuts are saved (not while loading) and registered.
    void hotkeysDidChange();
    void saveHotkey(const std::optional<Hotkey> &hotkey, const QString &key);
    QList<std::optional<Hotkey>> templateHotkeys() const;
    QList<HotkeyBinding> hotkeyBindings();
    void hotkeyRegistrationRenewed(const QList<Hotkey> &failed);

    TemplateList &m_list;
    AppServices m_services;
    bool m_isLoading = true;
    HotkeyCenter *m_hotkeyCenter = nullptr;
    std::optional<Hotkey> m_clearHotkey;
    std::optional<Hotkey> m_nextHotkey;
    std::optional<Hotkey> m_previousHotkey;
    QList<Hotkey> m_failedHotkeys;
    QString m_hotkeysUnavailableReason;
    QList<std::optional<Hotkey>> m_lastRegisteredHotkeys;
};

} // namespace quorvel
