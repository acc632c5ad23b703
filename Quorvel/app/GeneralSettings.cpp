/*
 * Keeps a published launch-at-login flag together with the system's login item. The setter
 * publishes the wish and then registers, while the one-time first-launch step registers and then
 * publishes what the login item reports.
 */
#include "Quorvel/app/GeneralSettings.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/PublishedField.h"
#include "platform/Logger.h"

namespace quorvel {

GeneralSettings::GeneralSettings(const AppServices &services, QObject *parent)
    : QObject(parent), m_services(services), m_launchAtLogin(m_services.loginItem.isEnabled())
{ }

void GeneralSettings::applyLoginItemOnFirstLaunch()
{
    ISettings &settings = m_services.settings;
    if (settings.boolean(AppSettingsKeys::launchAtLoginDefaultApplied).value_or(false))
        return; // later launches leave the user's choice alone
    // Stored before the attempt, so a failed registration is not tried again at the next launch.
    settings.setBoolean(AppSettingsKeys::launchAtLoginDefaultApplied, true);
    applyLaunchAtLogin(true);
    // Reads the result back: after a failed registration the field becomes false, and the setter
    // finds nothing left to change.
    setLaunchAtLogin(m_services.loginItem.isEnabled());
}

void GeneralSettings::setLaunchAtLogin(bool launch)
{
    PublishedField::assign(*this, m_launchAtLogin, launch, &GeneralSettings::launchAtLoginChanged);
    applyLaunchAtLogin(launch);
}

void GeneralSettings::applyLaunchAtLogin(bool launch)
{
    ILoginItem &item = m_services.loginItem;
    // Asked afresh because setLaunchAtLogin() has already overwritten the field.
    const bool enabled = item.isEnabled();
    if (launch == enabled)
        return;
    QString error;
    const bool done = launch ? item.registerItem(&error) : item.unregisterItem(&error);
    if (!done)
        Logger::log(QStringLiteral("launch at login failed: ") + error);
}

} // namespace quorvel
