#include "Quorvel/controls/PlainText.h"

#include <QTextDocument>

namespace quorvel {

QString PlainText::toolTip(const QString &text)
{
    // Qt reads a tooltip as rich text only when it looks like markup; plain
    // text stays as it is so that "&" is not shown as "&amp;".
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

QString PlainText::mnemonicSafe(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

} // namespace quorvel
