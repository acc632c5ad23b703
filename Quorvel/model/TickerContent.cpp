#include "Quorvel/model/TickerContent.h"

namespace quorvel {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return (CR LF is one break: the empty piece between is dropped)
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

bool isTrimmedSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString TickerContent::displayText() const
{
    QString result;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i <= length; ++i) {
        if (i < length && !isLineBreak(text.at(i)))
            continue;
        qsizetype first = start, last = i;
        while (first < last && isTrimmedSpace(text.at(first)))
            ++first;
        while (last > first && isTrimmedSpace(text.at(last - 1)))
            --last;
        if (last > first) {
            result += QStringView(text).mid(first, last - first);
            result += separator;
        }
        start = i + 1;
    }
    return result.isEmpty() ? QStringLiteral(" ") : result;
}

TextStyle TickerContent::defaultStyle()
{
    // The default text style (System, bold, solid white, no outline) at another size.
    TextStyle style;
    style.fontSize = 40;
    style.alignment = TextAlign::left;
    return style;
}

BoxStyle TickerContent::defaultBackground()
{
    return BoxStyle{Fill::solid(RGBA{0.05, 0.05, 0.08, 0.85}), 0, Stroke{}};
}

} // namespace quorvel
