#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace quorvel {

// A map from asset identifier to a decoded value that any thread may read and
// fill. Values are copied out under the lock; T is cheap to copy (an
// implicitly shared QImage or a shared pointer).
template<typename T> class AssetCache {
public:
    std::optional<T> object(const QString &key) const
    {
        std::lock_guard guard(m_mutex);
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd())
            return std::nullopt;
        return *it;
    }

    void insert(const QString &key, T value)
    {
        std::lock_guard guard(m_mutex);
        m_entries.insert(key, std::move(value));
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, T> m_entries;
};

} // namespace quorvel
