#include "Quorvel/importer/PackReadBudget.h"

#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/ImportNotes.h"

#include <cmath>

namespace quorvel {

bool PackReadBudget::takeItem()
{
    if (m_walked >= ImportLimits::maxItemsPerRead) {
        m_notes.count(QStringLiteral("item(s) left out – Quorvel reads at most 20,000 items of a pack"));
        return false;
    }
    ++m_walked;
    return true;
}

bool PackReadBudget::mayReadScene()
{
    if (m_scenes < ImportLimits::maxScenesPerRead && m_walked < ImportLimits::maxItemsPerRead)
        return true;
    m_notes.count(QStringLiteral("scene(s) left out – Quorvel reads at most 500 scenes and 20,000 items of a pack"));
    return false;
}

void PackReadBudget::startScene()
{
    m_layers = 0;
}

bool PackReadBudget::takeLayer()
{
    if (m_layers >= ImportLimits::maxItemsPerScene) {
        m_notes.count(QStringLiteral("item(s) left out – Quorvel makes at most 1,000 layers per scene"));
        return false;
    }
    ++m_layers;
    return true;
}

bool PackReadBudget::isUsable(const PackItem &item)
{
    const double numbers[] = {item.center.x(), item.center.y(), item.size.width(), item.size.height(), item.rotation};
    bool usable = item.size.width() <= ImportLimits::maxItemExtent && item.size.height() <= ImportLimits::maxItemExtent;
    for (const double number : numbers)
        usable = usable && std::isfinite(number);
    if (!usable)
        m_notes.count(QStringLiteral("item(s) left out because of an impossible size, position or rotation"));
    return usable;
}

} // namespace quorvel
