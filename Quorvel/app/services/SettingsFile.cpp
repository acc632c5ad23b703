/*
 * Keeps raw setting values in an INI file through QSettings. Each change is synced to disk before
 * the call returns, while the typing rules stay in the base class.
 */
#include "Quorvel/app/services/SettingsFile.h"

#include "platform/Logger.h"

#include <QStandardPaths>

namespace quorvel {

SettingsFile::SettingsFile(const QString &path) : m_settings(path, QSettings::IniFormat)
{ }

QString SettingsFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Quorvel/Quorvel.conf");
}

std::optional<QVariant> SettingsFile::rawValue(const QString &key) const
{
    // Asked first because value() gives an invalid QVariant for a missing key, which would
    // otherwise count as a stored value.
    if (!m_settings.contains(key))
        return std::nullopt;
    return m_settings.value(key);
}

void SettingsFile::putRawValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
    writeThrough();
}

void SettingsFile::removeRawValue(const QString &key)
{
    m_settings.remove(key);
    writeThrough();
}

void SettingsFile::writeThrough()
{
    m_settings.sync();
    // A failed write is logged and not reported to the caller.
    if (m_settings.status() != QSettings::NoError)
        Logger::log(QStringLiteral("settings could not be written to ") + m_settings.fileName());
}

} // namespace quorvel
