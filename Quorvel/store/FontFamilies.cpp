/*
 * Turns the family names Qt lists into the list a user chooses from: foundry suffixes are
 * stripped, duplicates merged, and the rest sorted behind the fixed "System" entry.
 */
#include "Quorvel/store/FontFamilies.h"

#include <QFontDatabase>
#include <QSet>

#include <algorithm>

namespace quorvel::FontFamilies {

// "Foo [Bar]" gives "Foo". A name that is nothing but a bracketed part, such as "[Bar]", stays
// whole, since cutting it would leave an empty name.
QString withoutFoundry(const QString &listedName)
{
    if (!listedName.endsWith(QLatin1Char(']')))
        return listedName;
    const qsizetype open = listedName.lastIndexOf(QLatin1Char('['));
    if (open <= 0)
        return listedName;
    return listedName.left(open).trimmed();
}

namespace {

// Keeps the first occurrence of each name and the listed order. Names in leftOut count as already
// seen, and the comparison respects case.
QStringList distinctFamilies(const QStringList &listed, const QSet<QString> &leftOut = {})
{
    QStringList result;
    QSet<QString> seen = leftOut;
    for (const QString &family : listed) {
        const QString name = withoutFoundry(family);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        result.append(name);
    }
    return result;
}

} // namespace

QStringList availableFontFamilies()
{
    return distinctFamilies(QFontDatabase::families());
}

bool isKnownFontFamily(const QString &name)
{
    if (name == QLatin1String(systemName))
        return true;
    const QStringList families = availableFontFamilies();
    return std::any_of(families.begin(), families.end(),
                       [&](const QString &family) { return family.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList sortedChoices(QStringList families)
{
    // Compared as code points: QString's own order compares UTF-16 units and
    // puts characters beyond the basic plane before U+E000…U+FFFF.
    std::vector<std::pair<QList<uint>, QString>> keyed;
    keyed.reserve(families.size());
    // The sort key is computed before the name is moved, because std::move only casts here and the
    // move itself happens inside emplace_back.
    for (QString &family : families)
        keyed.emplace_back(family.normalized(QString::NormalizationForm_C).toUcs4(), std::move(family));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end());
    });
    QStringList result{QLatin1String(systemName)};
    for (auto &entry : keyed)
        result.append(std::move(entry.second));
    return result;
}

QStringList choicesFrom(const QStringList &listedFamilies)
{
    // "System" is left out here because sortedChoices puts it first itself and removes no
    // duplicates.
    return sortedChoices(distinctFamilies(listedFamilies, {QLatin1String(systemName)}));
}

QStringList fontFamilyChoices()
{
    return choicesFrom(QFontDatabase::families());
}

} // namespace quorvel::FontFamilies
