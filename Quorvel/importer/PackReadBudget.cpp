/*
 * Counts the items walked and the scenes and layers made in one read, and refuses more, with a
 * counted note, once a limit is reached. planScenes has to come first, then mayReadScene and
 * startScene before each top-level scene, then takeItem and takeLayer while it is walked. Until
 * the first startScene the item limit is 0, so takeItem would refuse everything.
 */
#include "Quorvel/importer/PackReadBudget.h"

#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/ImportNotes.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const QString &itemsNote()
{
    static const QString text
        = QStringLiteral("item(s) left out – Quorvel reads at most 20,000 items of a pack, shared among its scenes");
    return text;
}

const QString &scenesNote()
{
    static const QString text
        = QStringLiteral("scene(s) left out – Quorvel reads at most 500 scenes and 20,000 items of a pack");
    return text;
}

const QString &layersNote()
{
    static const QString text = QStringLiteral("item(s) left out – Quorvel makes at most 1,000 layers per scene");
    return text;
}

} // namespace

void PackReadBudget::planScenes(qsizetype count)
{
    // Never below 1, because startScene divides by it.
    m_planned = std::clamp<qsizetype>(count, 1, ImportLimits::maxScenesPerRead);
}

bool PackReadBudget::takeItem()
{
    if (m_walked >= m_sceneLimit) {
        m_notes.count(itemsNote());
        return false;
    }
    ++m_walked;
    return true;
}

bool PackReadBudget::mayReadScene()
{
    if (m_scenes < ImportLimits::maxScenesPerRead && m_walked < ImportLimits::maxItemsPerRead)
        return true;
    m_notes.count(scenesNote());
    return false;
}

void PackReadBudget::startScene()
{
    m_layers = 0;
    const qsizetype later = std::max<qsizetype>(0, m_planned - m_started - 1);
    // With 20,000 items and 4 planned scenes each later scene keeps 2,500, so the first may walk
    // 12,500; if it does, the second finds 7,500 left, keeps 5,000 for the last two and may walk
    // 2,500.
    const qsizetype kept = later * (ImportLimits::maxItemsPerRead / (2 * m_planned));
    const qsizetype left = ImportLimits::maxItemsPerRead - m_walked;
    // The limit is a value of the running total m_walked, not a count that starts at 0 with each
    // scene.
    m_sceneLimit = m_walked + int(std::max<qsizetype>(0, left - kept));
    ++m_started;
}

bool PackReadBudget::takeLayer()
{
    if (m_layers >= ImportLimits::maxItemsPerScene) {
        m_notes.count(layersNote());
        return false;
    }
    ++m_layers;
    return true;
}

bool PackReadBudget::isUsable(const PackItem &item)
{
    const double numbers[] = {item.center.x(), item.center.y(), item.size.width(), item.size.height(), item.rotation};
    // NaN fails the comparisons with 0; the loop below also catches a centre or rotation that is
    // not finite.
    bool usable = item.size.width() > 0 && item.size.height() > 0 && item.size.width() <= ImportLimits::maxItemExtent
        && item.size.height() <= ImportLimits::maxItemExtent;
    for (const double number : numbers)
        usable = usable && std::isfinite(number);
    if (!usable)
        m_notes.count(QStringLiteral("item(s) left out because of an impossible size, position or rotation"));
    return usable;
}

QStringList PackReadBudget::lines() const
{
    QStringList lines;
    for (const QString *text : {&layersNote(), &itemsNote(), &scenesNote()}) {
        if (const int count = m_notes.counts.value(*text))
            lines << QStringLiteral("%1 × %2").arg(QString::number(count), *text);
    }
    return lines;
}

QString PackReadBudget::explained(const QString &message, const QStringList &leftOut)
{
    if (leftOut.isEmpty())
        return message;
    return message + QStringLiteral(" Left out: ") + leftOut.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace quorvel
