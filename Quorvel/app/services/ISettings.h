#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// The application's user settings, typed. A key can be absent, or hold a
// value of another type than asked for: `contains` tells the two apart, the
// typed reads give none for both. A Bool is only "true" or "false"; an
// integer only decimal digits with an optional sign, within 64 bits.
class ISettings {
public:
    virtual ~ISettings() = default;

    virtual bool contains(const QString &key) const = 0;
    virtual std::optional<QString> string(const QString &key) const = 0;
    virtual std::optional<bool> boolean(const QString &key) const = 0;
    virtual std::optional<qint64> integer(const QString &key) const = 0;
    virtual std::optional<QByteArray> data(const QString &key) const = 0;

    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBoolean(const QString &key, bool value) = 0;
    virtual void setInteger(const QString &key, qint64 value) = 0;
    virtual void setData(const QString &key, const QByteArray &value) = 0;
    virtual void remove(const QString &key) = 0;
};

} // namespace quorvel
