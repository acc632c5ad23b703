#include "Quorvel/editor/sidebar/TemplateDragPayload.h"

#include <QMimeData>

namespace quorvel {

QString TemplateDragPayload::prefix()
{
    return QStringLiteral("quorvel-template:");
}

QString TemplateDragPayload::text(const QUuid &id)
{
    // Qt writes ids in lower case; the payload's form is upper case.
    return prefix() + id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> TemplateDragPayload::templateID(const QString &text)
{
    if (!text.startsWith(prefix()))
        return std::nullopt;
    const QString rest = text.mid(prefix().size());
    // QUuid::fromString also takes braces and gives the null id for
    // anything unreadable, which an all-zero id cannot be told apart from.
    if (rest.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hexDigit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hexDigit)
            return std::nullopt;
    }
    return QUuid::fromString(rest);
}

QMimeData *TemplateDragPayload::mimeData(const QUuid &id)
{
    auto *data = new QMimeData;
    data->setText(text(id));
    return data;
}

} // namespace quorvel
