/*
 * Turns stored raw values into typed ones and back. A getter fetches the raw value from the
 * subclass and passes it to the matching static reader, which gives none when the type or the text
 * does not fit, so a missing key and a badly typed one look alike to it. Setters write Booleans
 * and integers as text, the form in which an INI file gives them back.
 */
#include "Quorvel/app/services/TypedSettings.h"

namespace quorvel {

namespace {
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// Accepts an optional sign followed by one or more ASCII digits: "42" and "-7" pass, while "",
// "+", " 42" and "4.2" do not.
bool isDecimal(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        start = 1;
    // Catches both the empty text and a sign with nothing after it.
    if (start >= text.size())
        return false;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}
} // namespace

std::optional<QString> TypedSettings::stringFrom(const QVariant &value)
{
    if (!isText(value))
        return std::nullopt;
    return value.toString();
}

std::optional<bool> TypedSettings::booleanFrom(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (!isText(value))
        return std::nullopt;
    const QString text = value.toString();
    // The match is exact and case-sensitive: "True", "1" and "yes" give none.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> TypedSettings::integerFrom(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        const QString text = value.toString();
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        // Both checks are needed. toLongLong() ignores surrounding spaces, which isDecimal()
        // refuses, and isDecimal() does not see overflow: 9223372036854775808 is all digits but
        // one past the largest qint64.
        if (!isDecimal(text) || !ok)
            return std::nullopt; // not digits, or beyond 64 bits
        return number;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> TypedSettings::dataFrom(const QVariant &value)
{
    // Text is not converted to bytes, so a string stored under the key reads as none.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

bool TypedSettings::contains(const QString &key) const
{
    // True for a value of any type, so a typed getter can still give none for a key that is
    // contained.
    return rawValue(key).has_value();
}

std::optional<QString> TypedSettings::string(const QString &key) const
{
    const auto value = rawValue(key);
    return value ? stringFrom(*value) : std::nullopt;
}

std::optional<bool> TypedSettings::boolean(const QString &key) const
{
    const auto value = rawValue(key);
    return value ? booleanFrom(*value) : std::nullopt;
}

std::optional<qint64> TypedSettings::integer(const QString &key) const
{
    const auto value = rawValue(key);
    return value ? integerFrom(*value) : std::nullopt;
}

std::optional<QByteArray> TypedSettings::data(const QString &key) const
{
    const auto value = rawValue(key);
    return value ? dataFrom(*value) : std::nullopt;
}

void TypedSettings::setString(const QString &key, const QString &value)
{
    putRawValue(key, QVariant(value));
}

void TypedSettings::setBoolean(const QString &key, bool value)
{
    // As text, this also reads back through string(), as "true" or "false".
    putRawValue(key, QVariant(value ? QStringLiteral("true") : QStringLiteral("false")));
}

void TypedSettings::setInteger(const QString &key, qint64 value)
{
    putRawValue(key, QVariant(QString::number(value)));
}

void TypedSettings::setData(const QString &key, const QByteArray &value)
{
    putRawValue(key, QVariant(value));
}

void TypedSettings::remove(const QString &key)
{
    removeRawValue(key);
}

} // namespace quorvel
