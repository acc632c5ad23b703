#include "Quorvel/controls/TextElision.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>

namespace quorvel {

namespace {

const QString ellipsis = QStringLiteral("…");

// A word joiner and a no-break space: no line breaks at them, no width of
// their own beyond the space they stand for.
constexpr char16_t wordJoiner = 0x2060;
constexpr char16_t noBreakSpace = 0x00A0;

// The text as laid out, with the commands and paths that fit on a line kept
// together, and where each of its characters came from in the text.
struct JoinedText {
    QString laid;
    QList<qsizetype> origin;
};

JoinedText keepTogether(const QString &text, const QFont &font, double width)
{
    JoinedText joined;
    QList<bool> inside(text.size(), false);
    const QFontMetricsF metrics(font);
    for (const QRegularExpressionMatch &match : TextElision::keptTogether().globalMatch(text)) {
        // One longer than a line, with the marks that stick to it ("(", ");"),
        // must break somewhere after all.
        qsizetype start = match.capturedStart();
        qsizetype end = match.capturedEnd();
        while (start > 0 && !text[start - 1].isSpace())
            --start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (metrics.horizontalAdvance(text.mid(start, end - start)) > width)
            continue;
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i)
            inside[i] = true;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool joinsPrevious = i > 0 && inside[i] && inside[i - 1];
        if (joinsPrevious) {
            joined.laid += QChar(wordJoiner);
            joined.origin.append(i);
        }
        joined.laid += inside[i] && text[i] == u' ' ? QChar(noBreakSpace) : text[i];
        joined.origin.append(i);
    }
    return joined;
}

// Where each wrapped line starts in the text.
QList<qsizetype> lineStarts(const QString &text, const QFont &font, double width)
{
    QList<qsizetype> starts;
    if (text.isEmpty())
        return starts;
    const JoinedText joined = keepTogether(text, font, width);
    QTextLayout layout(joined.laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        if (line.textLength() == 0)
            break; // a width too small for one character
        const qsizetype start = joined.origin.value(line.textStart(), text.size());
        if (starts.isEmpty() || start > starts.last())
            starts.append(start);
    }
    layout.endLayout();
    return starts;
}

} // namespace

const QRegularExpression &TextElision::keptTogether()
{
    // A command from "sudo" or "systemctl" to the punctuation that ends it,
    // and any word that holds a slash, a hyphen, an underscore or an equals
    // sign (./run.sh, /usr/local, xdg-desktop-portal, --user, exclusive_caps=1).
    static const QRegularExpression spans(
        QStringLiteral(R"(\b(?:sudo|systemctl)\s[^,;:()]*?(?=[,;:()]|\.\s|\.$|$)|[^\s(]*[/\-_=][^\s,;)]*)"));
    return spans;
}

QStringList TextElision::wrap(const QString &text, const QFont &font, double width)
{
    const QList<qsizetype> starts = lineStarts(text, font, width);
    QStringList lines;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        lines.append(text.mid(starts[i], end - starts[i]));
    }
    return lines;
}

QStringList TextElision::fit(const QString &text, const QFont &font, double width, int maxLines, Qt::TextElideMode mode)
{
    if (text.isEmpty() || maxLines < 1)
        return {};
    const QFontMetricsF fm(font);
    if (maxLines == 1 || mode == Qt::ElideNone) {
        if (mode == Qt::ElideNone)
            return {text};
        return {fm.elidedText(text, mode, width)};
    }
    QStringList lines = wrap(text, font, width);
    if (lines.size() <= maxLines)
        return lines;
    if (mode == Qt::ElideRight) {
        // The last line takes the rest of the text, cut at its end.
        const qsizetype lastStart = lineStarts(text, font, width).at(maxLines - 1);
        lines = lines.mid(0, maxLines);
        lines.last() = fm.elidedText(text.mid(lastStart), Qt::ElideRight, width);
        return lines;
    }
    // Middle (and start): keep as many characters from both ends as still
    // fit in the lines with the ellipsis between them.
    const qsizetype length = text.size();
    const auto candidate = [&](qsizetype kept) {
        if (mode == Qt::ElideLeft)
            return ellipsis + text.right(kept);
        const qsizetype head = (kept + 1) / 2;
        return text.left(head) + ellipsis + text.right(kept - head);
    };
    qsizetype low = 0;
    qsizetype high = length - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (wrap(candidate(middle), font, width).size() <= maxLines)
            low = middle;
        else
            high = middle - 1;
    }
    return wrap(candidate(low), font, width).mid(0, maxLines);
}

} // namespace quorvel
