#include "Quorvel/store/FontFamilyCache.h"

#include "Quorvel/store/FontFamilies.h"

namespace quorvel {

FontFamilyCache::FontFamilyCache(Source source, QObject *parent)
    : QObject(parent), m_source(source ? std::move(source) : Source(&FontFamilies::fontFamilyChoices))
{ }

QStringList FontFamilyCache::families() const
{
    std::lock_guard lock(m_mutex);
    // Computed under the lock so that concurrent first readers wait for one
    // computation instead of each making their own.
    if (!m_families)
        m_families = m_source();
    return *m_families;
}

void FontFamilyCache::replace(QStringList families)
{
    {
        std::lock_guard lock(m_mutex);
        m_families = std::move(families);
    }
    emit familiesChanged();
}

void FontFamilyCache::refresh()
{
    replace(m_source());
}

} // namespace quorvel
