#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The font families that text styles can name. "System" stands for the
// desktop's standard font and is always a choice.
namespace FontFamilies {

inline constexpr const char *systemName = "System";

// A family name as Qt lists it, without the " [Foundry]" that Qt adds when
// two foundries offer the same family.
QString withoutFoundry(const QString &listedName);

// The installed families (including fonts this process registered), in the
// order Qt lists them, foundry suffixes removed and duplicates merged.
QStringList availableFontFamilies();

// True for exactly "System", or for an installed family equal to the name
// when case is ignored; the installed list is read afresh on every call.
bool isKnownFontFamily(const QString &name);

// "System", then the installed families in code-point order after canonical
// normalisation (upper case before lower case; no locale rules).
QStringList fontFamilyChoices();
QStringList sortedChoices(QStringList families);
// The choices from families as Qt lists them: foundry suffixes removed,
// duplicates (and a listed "System") merged, sorted after "System".
QStringList choicesFrom(const QStringList &listedFamilies);

} // namespace FontFamilies

} // namespace quorvel
