#include "Quorvel/importer/ImportNotes.h"

#include "Quorvel/importer/CodePointOrder.h"

#include <algorithm>

namespace quorvel {

namespace {

QStringList sorted(QStringList texts)
{
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return codePointLess(a, b); });
    return texts;
}

} // namespace

void ImportNotes::count(const QString &text)
{
    ++counts[text];
}

QStringList ImportNotes::lines() const
{
    QStringList lines;
    for (const QString &text : sorted(counts.keys()))
        lines << QStringLiteral("%1 × %2").arg(counts.value(text)).arg(text);

    if (!missing.isEmpty()) {
        constexpr qsizetype listed = 8;
        const QStringList names = sorted(missing.values());
        QString line = QStringLiteral("Files not found in the pack: ")
            + names.first(std::min(listed, names.size())).join(QStringLiteral(", "));
        if (names.size() > listed)
            line += QStringLiteral(" and %1 more").arg(names.size() - listed);
        lines << line;
    }
    if (!fonts.isEmpty())
        lines << QStringLiteral("Fonts not installed (using the system font): ")
                + sorted(fonts.values()).join(QStringLiteral(", "));
    return lines;
}

} // namespace quorvel
