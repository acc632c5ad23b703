/*
 * Looks a key up in the in-memory hash and gives none for a missing key.
 */
#include "Quorvel/app/services/MemorySettings.h"

namespace quorvel {

std::optional<QVariant> MemorySettings::rawValue(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace quorvel
