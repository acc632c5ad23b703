#pragma once

#include <QStringList>

namespace quorvel::testing {

// The calls the fakes received, in order, across all of them: one line each,
// "<service>.<operation>" followed by its argument when it has one.
class CallLog {
public:
    void add(const QString &entry) { m_entries << entry; }
    const QStringList &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // Entries that start with `prefix`.
    QStringList matching(const QString &prefix) const
    {
        QStringList found;
        for (const QString &entry : m_entries)
            if (entry.startsWith(prefix))
                found << entry;
        return found;
    }
    int count(const QString &prefix) const { return int(matching(prefix).size()); }
    // Index of the first entry that starts with `prefix`, -1 when none.
    int indexOf(const QString &prefix) const
    {
        for (int i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].startsWith(prefix))
                return i;
        return -1;
    }

private:
    QStringList m_entries;
};

inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace quorvel::testing
