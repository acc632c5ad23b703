/*
 * Turns loosely typed JSON values into checked C++ ones, with an empty optional for what does not
 * fit, so callers can supply their own default with value_or. Numeric strings pass a strict
 * grammar check before from_chars converts them, and whole numbers pass a range check before the
 * cast. jsonWholeNumber builds on jsonDouble and so takes strings, while jsonUInt32 reads the
 * value directly and does not.
 */
#include "Quorvel/importer/PackJSON.h"

#include <QByteArray>
#include <QJsonArray>

#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

// Sign, digits with at most one point (at least one digit), and an optional
// exponent: what a C-locale strtod reads as a decimal number, without its
// hexadecimal, "nan" and "inf" forms.
bool isPlainDecimal(const QByteArray &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto isDigit = [&](qsizetype at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    // "5." and ".5" pass, a lone "." or sign does not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            ++i;
    }
    return i == n;
}

std::optional<double> parseDecimal(const QString &string)
{
    // toLatin1 puts a question mark for characters outside Latin-1, which isPlainDecimal then
    // refuses.
    QByteArray text = string.toLatin1();
    if (string.size() != text.size() || !isPlainDecimal(text))
        return std::nullopt;
    // from_chars takes no plus sign; it reads no locale either.
    const char *begin = text.constData();
    // The check above allowed one sign at most, so "+-5" cannot get through by losing its plus.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [end, error] = std::from_chars(begin, text.constData() + text.size(), value);
    if (error != std::errc() || end != text.constData() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// 2⁶³ exactly; every double below it in magnitude truncates into 64 bits.
constexpr double twoTo63 = 9223372036854775808.0;

std::optional<std::int64_t> truncated(double value)
{
    // The bounds differ because -2⁶³ fits into 64 signed bits and 2⁶³ does not; casting a double
    // out of range is undefined.
    if (!std::isfinite(value) || value >= twoTo63 || value < -twoTo63)
        return std::nullopt;
    return std::int64_t(value);
}

} // namespace

std::optional<double> jsonDouble(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QJsonValue::String:
        return parseDecimal(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<std::uint32_t> jsonUInt32(const QJsonValue &value)
{
    if (value.type() == QJsonValue::Bool)
        return value.toBool() ? 1u : 0u;
    if (value.type() != QJsonValue::Double)
        return std::nullopt;
    const auto whole = truncated(value.toDouble());
    if (!whole)
        return std::nullopt;
    // Going through 64 unsigned bits wraps: 4294967301 gives 5.
    return std::uint32_t(std::uint64_t(*whole) & 0xFFFFFFFFu);
}

std::optional<bool> jsonBool(const QJsonValue &value)
{
    if (value.type() == QJsonValue::Bool)
        return value.toBool();
    // 0.5 and 2 are neither on nor off and give nothing.
    if (value.type() == QJsonValue::Double) {
        const double number = value.toDouble();
        if (number == 1)
            return true;
        if (number == 0)
            return false;
    }
    return std::nullopt;
}

std::optional<std::int64_t> jsonWholeNumber(const QJsonValue &value)
{
    const auto number = jsonDouble(value);
    if (!number)
        return std::nullopt;
    // "3.9" gives 3 and -2.7 gives -2.
    return truncated(*number);
}

std::optional<QList<QJsonObject>> jsonObjectList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    // An empty array skips the loop and gives an empty list, which callers can tell from the
    // nothing returned for other types.
    for (const QJsonValue element : array) {
        if (!element.isObject())
            return std::nullopt;
        objects << element.toObject();
    }
    return objects;
}

QString jsonString(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

} // namespace quorvel
