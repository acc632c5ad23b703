// The global shortcuts of the templates and the three fixed ones.

#include "Quorvel/app/AppModel.h"

#include <QPointer>

namespace quorvel {

namespace {
// What the fixed shortcuts are called where they are named to the user.
QString clearName()
{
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

void AppModel::registerHotkeys()
{
    if (m_isLoading)
        return;
    // A recorder listens for keys: it registers again when it stops, and no
    // list change may bring the grabs back before then.
    if (m_hotkeyCenter->isSuspended())
        return;
    assign(m_failedHotkeys, m_hotkeyCenter->registerBindings(hotkeyBindings()), &AppModel::failedHotkeysChanged);
    m_lastRegisteredHotkeys = templateHotkeys();
}

QList<HotkeyBinding> AppModel::hotkeyBindings()
{
    // Each action holds the template's id, not its place or name, and the
    // model weakly: it runs on the main loop after the press.
    // Desktops that bind by name list them by what they fire: a template by
    // its id (its name may change), the fixed ones by their role.
    const QPointer<AppModel> model(this);
    QList<HotkeyBinding> bindings;
    for (const Template &t : std::as_const(m_templates)) {
        if (!t.hotkey)
            continue;
        bindings << HotkeyBinding{*t.hotkey,
                                  [model, id = t.id] {
                                      if (model)
                                          model->toggleActiveTemplate(id);
                                  },
                                  t.id.toString(QUuid::WithoutBraces),
                                  t.name.trimmed().isEmpty() ? QStringLiteral("Template") : t.name};
    }
    if (m_clearHotkey)
        bindings << HotkeyBinding{*m_clearHotkey,
                                  [model] {
                                      if (model)
                                          model->setActiveTemplate(std::nullopt);
                                  },
                                  QStringLiteral("clear"), clearName()};
    if (m_nextHotkey)
        bindings << HotkeyBinding{*m_nextHotkey,
                                  [model] {
                                      if (model)
                                          model->cycleActiveTemplate(1);
                                  },
                                  QStringLiteral("next"), nextName()};
    if (m_previousHotkey)
        bindings << HotkeyBinding{*m_previousHotkey,
                                  [model] {
                                      if (model)
                                          model->cycleActiveTemplate(-1);
                                  },
                                  QStringLiteral("previous"), previousName()};
    return bindings;
}

void AppModel::hotkeyRegistrationRenewed(const QList<Hotkey> &failed)
{
    // The centre grabbed the last list again after a keyboard layout change.
    assign(m_failedHotkeys, failed, &AppModel::failedHotkeysChanged);
}

std::optional<QString> AppModel::hotkeyConflict(std::uint32_t keyCode, std::uint32_t modifiers,
                                                const std::optional<QUuid> &excluded) const
{
    const auto matches = [keyCode, modifiers](const std::optional<Hotkey> &hotkey) {
        return hotkey && hotkey->keyCode == keyCode && hotkey->modifiers == modifiers;
    };
    for (const Template &t : m_templates) {
        if (excluded && t.id == *excluded)
            continue;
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

QList<std::optional<Hotkey>> AppModel::templateHotkeys() const
{
    // Filled in place: appending optionals makes GCC warn of a moved-from
    // string it cannot follow.
    QList<std::optional<Hotkey>> hotkeys(m_templates.size());
    for (qsizetype i = 0; i < m_templates.size(); ++i)
        hotkeys[i] = m_templates[i].hotkey;
    return hotkeys;
}

} // namespace quorvel
