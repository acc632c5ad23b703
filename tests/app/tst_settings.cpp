/*
 * Checks that settings kept in an INI file and settings kept in memory give the same answers to
 * typed reads. A data row holds either a write through ISettings or a raw line planted in a file,
 * with the Reading expected for it; read() gathers every typed read of one key and describe()
 * prints the result when the comparison fails. File cases that write through a SettingsFile let it
 * go out of scope and read with a second one on the same path, so the values have outlived the
 * object that wrote them. The cases share one temporary folder but use different file names, so
 * none sees another's keys.
 */
#include "Quorvel/app/services/MemorySettings.h"
#include "Quorvel/app/services/SettingsFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

using namespace quorvel;

namespace {
using Write = std::function<void(ISettings &)>;

// What every typed read gives for one key.
struct Reading {
    // Tells a missing key from one whose value has another type: in both cases a typed read is
    // empty, but only the second has contains set.
    bool contains = false;
    std::optional<QString> string;
    std::optional<bool> boolean;
    std::optional<qint64> integer;
    std::optional<QByteArray> data;
    // Compares all five fields, so a row also fails when a read that should give nothing gives a
    // value. A null and an empty QString compare equal here.
    bool operator==(const Reading &) const = default;
};

// The values are filled in by position, so their order has to follow the members of Reading.
Reading read(const ISettings &settings, const QString &key)
{
    return Reading{settings.contains(key), settings.string(key), settings.boolean(key), settings.integer(key),
                   settings.data(key)};
}

// Quotes keep an empty text apart from "none", and hex keeps unprintable bytes visible: the bytes
// of "1" show as 31.
QString describe(const Reading &r)
{
    auto opt = [](const auto &value, auto text) { return value ? text(*value) : QStringLiteral("none"); };
    return QStringLiteral("contains=%1 string=%2 boolean=%3 integer=%4 data=%5")
        .arg(r.contains)
        .arg(opt(r.string, [](const QString &s) { return u'"' + s + u'"'; }))
        .arg(opt(r.boolean, [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }))
        .arg(opt(r.integer, [](qint64 i) { return QString::number(i); }))
        .arg(opt(r.data, [](const QByteArray &d) { return QString::fromLatin1(d.toHex()); }));
}
} // namespace

// Lets addColumn() and QFETCH carry these types in a data table. The macro belongs outside any
// namespace.
Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Reading)

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void typedValues_data();
    void typedValues();
    void absentAndWrongTypeStayApart_data();
    void absentAndWrongTypeStayApart();
    void dataRoundTrip_data();
    void dataRoundTrip();
    void removeAndKeysAsSpelled();

private:
    QTemporaryDir m_dir;
};

void TestSettings::typedValues_data()
{
    // A row carries a function and not a value, so the very same write can run on the file and on
    // the memory settings.
    QTest::addColumn<Write>("write");
    QTest::addColumn<Reading>("expected");
    const QString k = QStringLiteral("key");
    QTest::newRow("text") << Write([k](ISettings &s) { s.setString(k, QStringLiteral("cam-1")); })
                          << Reading{true, QStringLiteral("cam-1"), {}, {}, {}};
    // An empty text is still a stored text: the key exists and the string read gives a value.
    QTest::newRow("empty text") << Write([k](ISettings &s) { s.setString(k, QString()); })
                                << Reading{true, QString(), {}, {}, {}};
    // QSettings reads an unquoted comma in an INI value as a list separator, so the text must be
    // written in a form that comes back whole.
    QTest::newRow("text with a comma") << Write([k](ISettings &s) { s.setString(k, QStringLiteral("a, b")); })
                                       << Reading{true, QStringLiteral("a, b"), {}, {}, {}};
    // A leading @ marks encoded values in QSettings' INI format, and @Invalid() is one of them. As
    // a text it has to come back letter for letter.
    QTest::newRow("text starting with @") << Write([k](ISettings &s) { s.setString(k, QStringLiteral("@Invalid()")); })
                                          << Reading{true, QStringLiteral("@Invalid()"), {}, {}, {}};
    // Booleans and integers can also be read as text, but not as each other.
    QTest::newRow("true") << Write([k](ISettings &s) { s.setBoolean(k, true); })
                          << Reading{true, QStringLiteral("true"), true, {}, {}};
    QTest::newRow("false") << Write([k](ISettings &s) { s.setBoolean(k, false); })
                           << Reading{true, QStringLiteral("false"), false, {}, {}};
    QTest::newRow("integer") << Write([k](ISettings &s) { s.setInteger(k, -42); })
                             << Reading{true, QStringLiteral("-42"), {}, -42, {}};
    // This is 2^63 - 1. A detour through a double would round it, so the exact digits matter.
    QTest::newRow("largest integer") << Write([k](ISettings &s) {
        s.setInteger(k, std::numeric_limits<qint64>::max());
    }) << Reading{true, QStringLiteral("9223372036854775807"), {}, std::numeric_limits<qint64>::max(), {}};
    // Data is kept apart from text even when its bytes are plain ASCII: only the data read gives a
    // value.
    QTest::newRow("data") << Write([k](ISettings &s) { s.setData(k, QByteArray("{\"keyCode\":18}")); })
                          << Reading{true, {}, {}, {}, QByteArray("{\"keyCode\":18}")};
    QTest::newRow("empty data") << Write([k](ISettings &s) { s.setData(k, QByteArray()); })
                                << Reading{true, {}, {}, {}, QByteArray()};
    QTest::newRow("text 3.0 is no integer") << Write([k](ISettings &s) { s.setString(k, QStringLiteral("3.0")); })
                                            << Reading{true, QStringLiteral("3.0"), {}, {}, {}};
    QTest::newRow("absent") << Write([](ISettings &) {}) << Reading{};
}

void TestSettings::typedValues()
{
    QFETCH(Write, write);
    QFETCH(Reading, expected);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".conf"));
    {
        // The inner scope destroys this object before the file is read again.
        SettingsFile file(path);
        write(file);
        QVERIFY2(read(file, QStringLiteral("key")) == expected,
                 qPrintable(describe(read(file, QStringLiteral("key")))));
    }
    // Read back by a new reader: what reached the file.
    SettingsFile again(path);
    QVERIFY2(read(again, QStringLiteral("key")) == expected, qPrintable(describe(read(again, QStringLiteral("key")))));

    MemorySettings memory;
    write(memory);
    QVERIFY2(read(memory, QStringLiteral("key")) == expected,
             qPrintable(describe(read(memory, QStringLiteral("key")))));
}

void TestSettings::absentAndWrongTypeStayApart_data()
{
    // Lines a person or an older program may have left in the file.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Reading>("expected");
    QTest::newRow("yes is no Bool") << QByteArray("key=yes") << Reading{true, QStringLiteral("yes"), {}, {}, {}};
    // A number is no boolean, so 1 gives only the integer; the rows around it show that yes and
    // TRUE do not count either.
    QTest::newRow("1 is no Bool") << QByteArray("key=1") << Reading{true, QStringLiteral("1"), {}, 1, {}};
    QTest::newRow("TRUE is no Bool") << QByteArray("key=TRUE") << Reading{true, QStringLiteral("TRUE"), {}, {}, {}};
    // Twenty digits, above 9223372036854775807: the integer read gives nothing instead of a
    // clamped value, and the text stays readable.
    QTest::newRow("beyond 64 bits") << QByteArray("key=99999999999999999999")
                                    << Reading{true, QStringLiteral("99999999999999999999"), {}, {}, {}};
    QTest::newRow("plus sign") << QByteArray("key=+3") << Reading{true, QStringLiteral("+3"), {}, 3, {}};
    // The quotes keep the leading space in the value. A plus sign is accepted in a number, a space
    // is not.
    QTest::newRow("spaces around digits")
        << QByteArray("key=\" 3\"") << Reading{true, QStringLiteral(" 3"), {}, {}, {}};
    // Unquoted, this is a list to QSettings: the key exists, yet no typed read gives a value.
    QTest::newRow("a list") << QByteArray("key=a, b") << Reading{true, {}, {}, {}, {}};
    QTest::newRow("empty") << QByteArray("key=") << Reading{true, QString(), {}, {}, {}};
    QTest::newRow("other key only") << QByteArray("other=true") << Reading{};
}

void TestSettings::absentAndWrongTypeStayApart()
{
    QFETCH(QByteArray, line);
    QFETCH(Reading, expected);
    const QString path = m_dir.filePath(QStringLiteral("planted-") + QString::fromLatin1(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // QSettings keeps keys without a group under [General], so the planted line is found as plain
    // "key".
    file.write("[General]\n" + line + "\n");
    file.close();
    SettingsFile settings(path);
    const Reading reading = read(settings, QStringLiteral("key"));
    QVERIFY2(reading == expected, qPrintable(describe(reading)));

    // The twin reads the same stored values the same way.
    QSettings raw(path, QSettings::IniFormat);
    MemorySettings memory;
    // A missing key would give an invalid QVariant; it is not passed on, so that the key stays
    // absent in memory too.
    if (raw.contains(QStringLiteral("key")))
        memory.setRawValue(QStringLiteral("key"), raw.value(QStringLiteral("key")));
    QVERIFY2(read(memory, QStringLiteral("key")) == expected,
             qPrintable(describe(read(memory, QStringLiteral("key")))));
}

void TestSettings::dataRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split before the 1 because a hex escape takes in every hex digit after it:
    // \x98 followed by 1 would become \x981.
    QTest::newRow("hotkey JSON") << QByteArray("{\"display\":\"\xe2\x8c\xa5\xe2\x8c\x98"
                                               "1\",\"keyCode\":18,\"modifiers\":2304}");
    QTest::newRow("every byte") << [] {
        QByteArray all;
        // An int counter, since a char could not reach 256 to end the loop.
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        return all;
    }();
    QTest::newRow("looks like INI") << QByteArray("\n[General]\nkey=1\n@ByteArray(x)\\");
    // The length is given because of the zero byte: without it the array would end after two
    // bytes.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\x00\x01", 4);
}

void TestSettings::dataRoundTrip()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("data-") + QString::fromLatin1(QTest::currentDataTag()));
    {
        SettingsFile settings(path);
        settings.setData(QStringLiteral("nextHotkey"), bytes);
        // A neighbouring entry, to show that odd bytes in the first value do not damage the rest
        // of the file.
        settings.setString(QStringLiteral("after"), QStringLiteral("still here"));
    }
    SettingsFile settings(path);
    QCOMPARE(settings.data(QStringLiteral("nextHotkey")), bytes);
    QVERIFY(!settings.string(QStringLiteral("nextHotkey")));
    QCOMPARE(settings.string(QStringLiteral("after")), QStringLiteral("still here"));

    MemorySettings memory;
    memory.setData(QStringLiteral("nextHotkey"), bytes);
    QCOMPARE(memory.data(QStringLiteral("nextHotkey")), bytes);
}

void TestSettings::removeAndKeysAsSpelled()
{
    const QString path = m_dir.filePath(QStringLiteral("keys.conf"));
    {
        SettingsFile settings(path);
        settings.setString(QStringLiteral("activeTemplateID"), QStringLiteral("A"));
        // Differs from the key above only in case. If case were folded, this write would replace A
        // with b.
        settings.setString(QStringLiteral("activetemplateid"), QStringLiteral("b"));
        settings.setBoolean(QStringLiteral("mirrorCamera"), true);
        // Removed by the same object that set it, so the value must not turn up in the later read.
        settings.remove(QStringLiteral("mirrorCamera"));
        settings.remove(QStringLiteral("neverSet"));
    }
    SettingsFile settings(path);
    QCOMPARE(settings.string(QStringLiteral("activeTemplateID")), QStringLiteral("A"));
    QCOMPARE(settings.string(QStringLiteral("activetemplateid")), QStringLiteral("b"));
    QVERIFY(!settings.contains(QStringLiteral("mirrorCamera")));
    QVERIFY(!settings.contains(QStringLiteral("neverSet")));
    QCOMPARE(settings.path(), path);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
