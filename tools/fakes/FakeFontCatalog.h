/*
 * Serves font family lists from fields the test fills, and logs and counts the alias loads.
 * Storing a new cached list updates both the field and the FontFamilyCache.
 */
#pragma once

#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/store/FontFamilyCache.h"
#include "tools/fakes/CallLog.h"

namespace quorvel::testing {

// The families the test lists.
class FakeFontCatalog final : public IFontCatalog {
public:
    explicit FakeFontCatalog(CallLog &log) : m_log(log) { }

    QStringList families;
    QStringList cached;
    int aliasLoads = 0;

    void loadAliases() override
    {
        m_log.add(QStringLiteral("fonts.loadAliases"));
        ++aliasLoads;
    }
    QStringList availableFamilies() const override { return families; }
    QStringList cachedFamilies() const override { return cached; }
    void setCachedFamilies(const QStringList &list) override
    {
        m_log.add(QStringLiteral("fonts.setCachedFamilies"));
        cached = list;
        // Assigning `cached` directly skips this step, so the cache does not hear of it.
        m_cache.replace(list);
    }
    // Refreshed from `cached`.
    FontFamilyCache &familyCache() override { return m_cache; }

private:
    CallLog &m_log;
    // The lambda captures this and reads `cached` at the time of each call.
    FontFamilyCache m_cache{[this] { return cached; }};
};

} // namespace quorvel::testing
