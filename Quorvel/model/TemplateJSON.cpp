/*
 * Converts UUIDs between QUuid and their text in the JSON, testing each character first because
 * QUuid::fromString also takes other spellings, such as text in braces.
 */
#include "Quorvel/model/TemplateJSON.h"

namespace quorvel {

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<QUuid> TemplateJSON::parseUUID(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text[i] != u'-' : !isHex(text[i]))
            return std::nullopt;
    }
    // The form is settled by now, so this only turns the digits into a value.
    return QUuid::fromString(text);
}

QString TemplateJSON::uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace quorvel
