/*
 * Collects what a pack reader had to leave out and turns it into a few short lines of text. The
 * reader adds to hashes and sets while it works, so repeated notes only raise a number; lines then
 * sorts, shortens and cuts them without changing what was collected. Plain counts and kinds with
 * details are sorted together, and the mirrored items, missing files and fonts follow in that
 * order.
 */
#include "Quorvel/importer/ImportNotes.h"

#include "Quorvel/importer/CodePointOrder.h"
#include "Quorvel/importer/PackNames.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

QStringList sorted(QStringList texts)
{
    // Hashes and sets have no fixed order; without sorting, the same pack could give its lines in
    // a different order each time.
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return codePointLess(a, b); });
    return texts;
}

QString counted(int count, const QString &text)
{
    // Both values go into one arg call, so a "%1" inside a name from the pack stays as it is.
    return QStringLiteral("%1 × %2").arg(QString::number(count), text);
}

QString detailText(const QString &kind, const QString &detail)
{
    return kind + QStringLiteral(" (") + PackNames::shortened(detail, ImportNotes::nameLength) + QLatin1Char(')');
}

// The first names of a list, sorted, then how many more there are.
QString listLine(const QString &heading, const QSet<QString> &names)
{
    const QStringList all = sorted(names.values());
    QStringList shown;
    for (qsizetype i = 0; i < std::min(ImportNotes::listed, all.size()); ++i)
        shown << PackNames::shortened(all[i], ImportNotes::nameLength);
    QString line = heading + shown.join(QStringLiteral(", "));
    // Counts names: with 11 missing files, 8 are shown, followed by "and 3 more".
    if (all.size() > ImportNotes::listed)
        line += QStringLiteral(" and %1 more").arg(QString::number(all.size() - ImportNotes::listed));
    return line;
}

} // namespace

void ImportNotes::count(const QString &text)
{
    ++counts[text];
}

bool ImportNotes::keepsText(const PackItem::TextItem &text)
{
    // A blank text still names its font.
    if (text.unknownFont)
        fonts.insert(*text.unknownFont);
    if (text.content.text.trimmed().isEmpty())
        return false;
    // The note spells out the limits, so it has to change together with maxTextCharacters and
    // maxTextLines in ImportLimits.
    if (text.shortened)
        count(QStringLiteral("long text(s) shortened to 20,000 characters and 500 lines"));
    return true;
}

void ImportNotes::countDetail(const QString &kind, const QString &detail)
{
    ++details[kind][detail];
}

QStringList ImportNotes::lines() const
{
    // Each group of lines sorts by the text of its first line.
    std::vector<std::pair<QString, QStringList>> groups;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        groups.push_back({it.key(), {counted(it.value(), it.key())}});
    for (auto kind = details.cbegin(); kind != details.cend(); ++kind) {
        const QHash<QString, int> &seen = kind.value();
        // Details that read the same once shown are one line.
        QHash<QString, int> byText;
        // Two details that are shortened to the same text, seen 2 and 3 times, become one line
        // counted 5.
        for (auto detail = seen.cbegin(); detail != seen.cend(); ++detail)
            byText[detailText(kind.key(), detail.key())] += detail.value();
        const QStringList texts = sorted(QStringList(byText.keyBegin(), byText.keyEnd()));
        // The group's sort key below is texts.first(), which needs at least one text.
        if (texts.isEmpty())
            continue;
        QStringList lines;
        for (qsizetype i = 0; i < std::min(listed, texts.size()); ++i)
            lines << counted(byText.value(texts[i]), texts[i]);
        if (texts.size() > listed) {
            // Adds up how often the unlisted details were seen, not how many there are: two of
            // them seen 3 and 1 times give "and 4 more".
            int more = 0;
            for (qsizetype i = listed; i < texts.size(); ++i)
                more += byText.value(texts[i]);
            lines << QStringLiteral("and %1 more %2 of other kinds").arg(QString::number(more), kind.key());
        }
        groups.push_back({texts.first(), lines});
    }
    // The keys are the texts without their counts, so a note keeps its place whether it was seen 2
    // or 10 times.
    std::sort(groups.begin(), groups.end(),
              [](const auto &a, const auto &b) { return codePointLess(a.first, b.first); });

    QStringList lines;
    for (const auto &group : groups)
        lines += group.second;
    if (mirrored > 0)
        lines << QStringLiteral("%1 mirrored item(s) shown unmirrored").arg(QString::number(mirrored));
    if (!missing.isEmpty())
        lines << listLine(QStringLiteral("Files not found in the pack: "), missing);
    if (!fonts.isEmpty())
        lines << listLine(QStringLiteral("Fonts not installed (using the system font): "), fonts);
    return lines;
}

} // namespace quorvel
