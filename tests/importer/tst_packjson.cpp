/*
 * Pins down how loosely typed JSON values are read as a double, a 32-bit colour, a switch or a
 * 64-bit whole number. Each data row holds a piece of JSON text, parsed() turns it into a
 * QJsonValue, and the matching converter must give the expected value or an empty optional. The
 * converters differ in what they accept: jsonDouble() and jsonWholeNumber() read numbers in
 * strings, while jsonUInt32() and jsonBool() refuse them.
 */
#include "Quorvel/importer/PackJSON.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

using namespace quorvel;

// Needed for optionals as test data columns, where an empty one stands for a value that must be
// refused.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<std::int64_t>)

namespace {

// The value of "v" in a JSON text, as a pack would hold it.
QJsonValue parsed(const char *json)
{
    // Wraps the text in an object, so 12 becomes {"v":12}, because a JSON document here needs an
    // object or a list at its top level. Text that doesn't parse gives an undefined value, not an
    // error.
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + json + "}").object().value(QLatin1String("v"));
}

} // namespace

class TestPackJSON : public QObject {
    Q_OBJECT

private slots:
    void doubles_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<double>>("expected");
        // Typed on purpose: a bare std::nullopt has another type than the column, and Qt Test
        // insists that they match.
        const std::optional<double> none;
        QTest::newRow("integer") << QByteArray("12") << std::optional(12.0);
        QTest::newRow("negative fraction") << QByteArray("-0.25") << std::optional(-0.25);
        QTest::newRow("true") << QByteArray("true") << std::optional(1.0);
        QTest::newRow("false") << QByteArray("false") << std::optional(0.0);
        QTest::newRow("string") << QByteArray("\"1.5\"") << std::optional(1.5);
        // Signs and exponents are allowed in strings: +2e3 is 2 × 1000 = 2000.
        QTest::newRow("string with sign and exponent") << QByteArray("\"+2e3\"") << std::optional(2000.0);
        QTest::newRow("string point first") << QByteArray("\".5\"") << std::optional(0.5);
        QTest::newRow("string point last") << QByteArray("\"5.\"") << std::optional(5.0);
        // The whole string has to be the number. Blanks aren't trimmed on either side, and nothing
        // may follow the digits.
        QTest::newRow("leading blank") << QByteArray("\" 1\"") << none;
        QTest::newRow("trailing characters") << QByteArray("\"1x\"") << none;
        QTest::newRow("trailing blank") << QByteArray("\"1 \"") << none;
        QTest::newRow("empty string") << QByteArray("\"\"") << none;
        QTest::newRow("comma decimal") << QByteArray("\"1,5\"") << none;
        // C's strtod() would accept the spellings of nan and infinity, and would read 0x1p3 as 8,
        // so a converter built on it has to refuse these itself.
        QTest::newRow("nan") << QByteArray("\"nan\"") << none;
        QTest::newRow("NaN") << QByteArray("\"NaN\"") << none;
        QTest::newRow("inf") << QByteArray("\"inf\"") << none;
        QTest::newRow("-infinity") << QByteArray("\"-infinity\"") << none;
        QTest::newRow("hexadecimal") << QByteArray("\"0x1p3\"") << none;
        // Beyond about 1.8e308 the result is absent, not infinity, whether the value came as a
        // string or as a number.
        QTest::newRow("string beyond a double") << QByteArray("\"1e999\"") << none;
        QTest::newRow("number beyond a double") << QByteArray("1e999") << none;
        QTest::newRow("lone exponent") << QByteArray("\"1e\"") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("list") << QByteArray("[1]") << none;
        QTest::newRow("object") << QByteArray("{\"x\":1}") << none;
    }

    void doubles()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(jsonDouble(parsed(json.constData())), expected);
    }

    void missingValueIsAbsent()
    {
        // Looking up a key that isn't there gives an undefined value, which is distinct from the
        // null tested in the rows.
        QCOMPARE(jsonDouble(QJsonObject().value(QLatin1String("v"))), std::nullopt);
        QCOMPARE(jsonUInt32(QJsonValue(QJsonValue::Undefined)), std::nullopt);
        QCOMPARE(jsonBool(QJsonValue(QJsonValue::Undefined)), std::nullopt);
    }

    void colourIntegers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<std::uint32_t>>("expected");
        const std::optional<std::uint32_t> none;
        // 255 × 2^24 + 255 = 4278190335, which is 0xFF0000FF.
        QTest::newRow("opaque red") << QByteArray("4278190335") << std::optional(0xFF0000FFu);
        // Negative numbers keep their low 32 bits, so -1 and 4294967295 are the same colour.
        QTest::newRow("-1") << QByteArray("-1") << std::optional(0xFFFFFFFFu);
        QTest::newRow("4294967295") << QByteArray("4294967295") << std::optional(0xFFFFFFFFu);
        // The low 32 bits of 2^32 are zero, so the value wraps instead of being refused.
        QTest::newRow("2^32 wraps") << QByteArray("4294967296") << std::optional(0u);
        QTest::newRow("fraction truncated") << QByteArray("255.9") << std::optional(255u);
        QTest::newRow("true") << QByteArray("true") << std::optional(1u);
        QTest::newRow("string") << QByteArray("\"255\"") << none;
        // Wrapping ends at 64 bits: 1e20 is above 2^63, about 9.22e18, and is refused.
        QTest::newRow("1e20 beyond 64 bits") << QByteArray("1e20") << none;
        QTest::newRow("-1e300") << QByteArray("-1e300") << none;
        QTest::newRow("null") << QByteArray("null") << none;
    }

    void colourIntegers()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<std::uint32_t>, expected);
        QCOMPARE(jsonUInt32(parsed(json.constData())), expected);
    }

    void switches_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<bool>>("expected");
        const std::optional<bool> none;
        QTest::newRow("true") << QByteArray("true") << std::optional(true);
        QTest::newRow("false") << QByteArray("false") << std::optional(false);
        QTest::newRow("1") << QByteArray("1") << std::optional(true);
        QTest::newRow("0") << QByteArray("0") << std::optional(false);
        QTest::newRow("1.0") << QByteArray("1.0") << std::optional(true);
        // Numbers other than exactly 0 and 1 are refused, not treated as true.
        QTest::newRow("2") << QByteArray("2") << none;
        QTest::newRow("0.5") << QByteArray("0.5") << none;
        QTest::newRow("string true") << QByteArray("\"true\"") << none;
        QTest::newRow("null") << QByteArray("null") << none;
    }

    void switches()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(jsonBool(parsed(json.constData())), expected);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<std::int64_t>>("expected");
        const std::optional<std::int64_t> none;
        QTest::newRow("3") << QByteArray("3") << std::optional<std::int64_t>(3);
        // The fraction is dropped, not rounded down: -3.9 gives -3, where rounding down would give
        // -4.
        QTest::newRow("3.9 toward zero") << QByteArray("3.9") << std::optional<std::int64_t>(3);
        QTest::newRow("-3.9 toward zero") << QByteArray("-3.9") << std::optional<std::int64_t>(-3);
        QTest::newRow("string") << QByteArray("\"10\"") << std::optional<std::int64_t>(10);
        // Just below 2^63 doubles are 1024 apart, so the largest that fits is 9223372036854775808
        // - 1024 = 9223372036854774784.
        QTest::newRow("largest below 2^63")
            << QByteArray("9.2233720368547748e18") << std::optional<std::int64_t>(9223372036854774784);
        // The range is lopsided: 2^63 is one more than the largest 64-bit integer, while -2^63 is
        // exactly the smallest. The bounds must be checked before the conversion, because
        // converting a double that doesn't fit is undefined in C++.
        QTest::newRow("2^63") << QByteArray("9.2233720368547758e18") << none;
        QTest::newRow("-2^63") << QByteArray("-9.2233720368547758e18")
                               << std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::min());
        QTest::newRow("1e300") << QByteArray("1e300") << none;
        QTest::newRow("-1e300") << QByteArray("-1e300") << none;
        QTest::newRow("nan string") << QByteArray("\"nan\"") << none;
    }

    void wholeNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<std::int64_t>, expected);
        QCOMPARE(jsonWholeNumber(parsed(json.constData())), expected);
    }
};

// Reading JSON needs no windows or fonts, so a core application is enough.
QTEST_GUILESS_MAIN(TestPackJSON)
#include "tst_packjson.moc"
