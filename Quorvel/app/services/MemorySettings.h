#pragma once

#include "Quorvel/app/services/TypedSettings.h"

#include <QHash>

namespace quorvel {

// The settings in memory, stored the way a settings file stores them, so the
// typing rules behave alike. Tests plant any value with setRawValue.
class MemorySettings final : public TypedSettings {
public:
    void setRawValue(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    QHash<QString, QVariant> rawValues() const { return m_values; }

protected:
    std::optional<QVariant> rawValue(const QString &key) const override;
    void putRawValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void removeRawValue(const QString &key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace quorvel
