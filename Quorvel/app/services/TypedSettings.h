#pragma once

#include "Quorvel/app/services/ISettings.h"

#include <QVariant>

namespace quorvel {

// The typing rules of the settings over stored values as a settings file
// keeps them: text for strings, Booleans and integers, bytes for data.
class TypedSettings : public ISettings {
public:
    bool contains(const QString &key) const override;
    std::optional<QString> string(const QString &key) const override;
    std::optional<bool> boolean(const QString &key) const override;
    std::optional<qint64> integer(const QString &key) const override;
    std::optional<QByteArray> data(const QString &key) const override;

    void setString(const QString &key, const QString &value) override;
    void setBoolean(const QString &key, bool value) override;
    void setInteger(const QString &key, qint64 value) override;
    void setData(const QString &key, const QByteArray &value) override;
    void remove(const QString &key) override;

    // The typed reading of one stored value.
    static std::optional<QString> stringFrom(const QVariant &value);
    static std::optional<bool> booleanFrom(const QVariant &value);
    static std::optional<qint64> integerFrom(const QVariant &value);
    static std::optional<QByteArray> dataFrom(const QVariant &value);

protected:
    virtual std::optional<QVariant> rawValue(const QString &key) const = 0;
    virtual void putRawValue(const QString &key, const QVariant &value) = 0;
    virtual void removeRawValue(const QString &key) = 0;
};

} // namespace quorvel
