#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorvel {

// Numbers and switches read out of pack JSON the way the packs' own programs
// wrote them: Booleans and numbers stand in for each other, and numbers may
// come as strings. Nothing that is not finite ever comes out, because one
// such value in a template would make the template list unsavable.

// A finite number; true and false give 1 and 0; a string gives the number it
// spells as a whole in plain decimal notation ("nan", "inf", hexadecimal,
// white space around it and values beyond a double give nothing).
std::optional<double> jsonDouble(const QJsonValue &value);

// A colour integer: a number (or Boolean) truncated to a whole number and cut
// to its low 32 bits, so -1 and 4294967295 both give 0xFFFFFFFF. Strings and
// numbers outside the 64-bit range give nothing.
std::optional<std::uint32_t> jsonUInt32(const QJsonValue &value);

// true or false, or the numbers 1 and 0; anything else gives nothing.
std::optional<bool> jsonBool(const QJsonValue &value);

// jsonDouble truncated toward zero, when that fits in 64 bits (flags and
// alignment bits).
std::optional<std::int64_t> jsonWholeNumber(const QJsonValue &value);

// An array whose every element is an object; anything else (a single element
// of another type included) gives nothing.
std::optional<QList<QJsonObject>> jsonObjectList(const QJsonValue &value);

// The string, or fallback for anything that is not one.
QString jsonString(const QJsonValue &value, const QString &fallback = {});

} // namespace quorvel
