#pragma once

#include "Quorvel/app/services/TypedSettings.h"

#include <QSettings>

namespace quorvel {

// The settings in an INI file (QSettings), written through at every change.
class SettingsFile final : public TypedSettings {
public:
    explicit SettingsFile(const QString &path);

    // $XDG_CONFIG_HOME/Quorvel/Quorvel.conf
    static QString defaultPath();
    QString path() const { return m_settings.fileName(); }

protected:
    std::optional<QVariant> rawValue(const QString &key) const override;
    void putRawValue(const QString &key, const QVariant &value) override;
    void removeRawValue(const QString &key) override;

private:
    void writeThrough();

    mutable QSettings m_settings;
};

} // namespace quorvel
