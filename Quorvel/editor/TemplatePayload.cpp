#include "Quorvel/editor/TemplatePayload.h"

namespace quorvel::TemplatePayload {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString text(const QUuid &templateID)
{
    return prefix + templateID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parse(const QString &payload)
{
    if (!payload.startsWith(prefix))
        return std::nullopt;
    const QStringView id = QStringView(payload).mid(prefix.size());
    // QUuid::fromString alone also takes braces and gives the null id for
    // anything it cannot read.
    if (id.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? id[i] != u'-' : !isHexDigit(id[i]))
            return std::nullopt;
    }
    return QUuid::fromString(id);
}

} // namespace quorvel::TemplatePayload
