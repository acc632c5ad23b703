/*
 * Checks that templates, hotkeys and template files survive the trip to JSON and back, and that
 * bad input fails with the right error kind, coding path and reason. Most decoding tests start
 * from a valid encoded list, change one value in the parsed JSON with edited(), turn it back into
 * bytes and decode that. Encoding tests instead put a bad number into a Template and look at the
 * error or at the zero written in its place. Layer indexes in the paths depend on the layer order
 * of everythingTemplate(), in which baseList() swaps the first two. The last tests cover assets,
 * which are read from the file's text in pieces.
 */
#include "Quorvel/model/TemplateFileReader.h"
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/model/TemplateJSONCoding.h"
#include "tests/support/SampleTemplates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorvel;
using namespace quorvel::testing;

// Lets the test tables hold these types as columns, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(quorvel::Template)
Q_DECLARE_METATYPE(quorvel::TemplateJSON::Style)

namespace {

// Replaces (or with an undefined value removes) the value at a path of keys
// and array indexes separated by '/'.
QJsonValue edited(const QJsonValue &root, QStringList path, const QJsonValue &replacement)
{
    // End of the recursion. An empty path given by the caller replaces the whole root, which is
    // how a row swaps the list itself for an object.
    if (path.isEmpty())
        return replacement;
    // The path is passed by value, so each level takes its step off its own copy.
    const QString step = path.takeFirst();
    if (root.isArray()) {
        QJsonArray array = root.toArray();
        const int i = step.toInt();
        // The index must already exist in the array; this edits elements but can't append one.
        array[i] = edited(array.at(i), path, replacement);
        return array;
    }
    // A value that is not an object reads as an empty one, so a path may also lead to a key that
    // doesn't exist yet, which is then added.
    QJsonObject object = root.toObject();
    // Removal has to happen at the parent object, one level above the value, because that is where
    // the key lives.
    if (path.isEmpty() && replacement.isUndefined())
        object.remove(step);
    else
        object[step] = edited(object.value(step), path, replacement);
    return object;
}

QJsonValue jsonOf(const QList<Template> &templates)
{
    // Goes through the encoder and Qt's own parser, so comparisons of the result ignore whitespace
    // and key order.
    return QJsonDocument::fromJson(TemplateJSON::encodeTemplates(templates)).array();
}

QByteArray bytesOf(const QJsonValue &value)
{
    // A QJsonDocument holds only an array or an object at its root, hence the two branches. A root
    // of another type would come out as an empty object.
    return value.isArray() ? QJsonDocument(value.toArray()).toJson() : QJsonDocument(value.toObject()).toJson();
}

// A list whose first template has a text layer first, then an image layer,
// and a background.
const Template &sampleTemplate()
{
    // Built once, so that a table and the test that later compares against it see the very same
    // value, ids included.
    static const Template sample = everythingTemplate();
    return sample;
}

QList<Template> baseList()
{
    Template t = sampleTemplate();
    // everythingTemplate() starts with a shape and then a text. After the swap the text is layer 0
    // and the shape layer 1, while the image at 2, ticker at 4, clock at 5, video at 7 and camera
    // at 8 stay where they were. The paths in the decoding tables count on this.
    std::swap(t.layers[0], t.layers[1]);
    return {t};
}

const QString uuidA = QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8");

// Builds the value that the golden file spells out. Every id is fixed by hand, as a generated one
// would change the bytes on each run.
Template goldenTemplate()
{
    Template t(QStringLiteral("Lower third \u2022 caf\u00E9"));
    t.id = QUuid::fromString(uuidA);
    t.transitionDuration = 0.4;
    TextContent text;
    text.text = QStringLiteral("Your Name");
    text.style.fontSize = 64;
    // Filled in member by member, because Fill::solid() would add two stops with new ids.
    text.style.fill = Fill{FillKind::solid, RGBA{1, 1, 1, 1}, {}, 0};
    GradientStop stop;
    stop.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000ab"));
    // 0.30000000000000004 is the double next to 0.3 and needs all 17 digits; a writer that rounds
    // to fewer would turn it into 0.3.
    stop.color = RGBA{0.1, 0.2, 0.30000000000000004, 1};
    stop.location = 1.0 / 3.0;
    text.style.fill.stops << stop;
    text.background = BoxStyle{Fill{FillKind::clear, RGBA{1, 1, 1, 1}, {}, 0}, 0, Stroke{}};
    // Small enough to pin down how the writer spells a number with an exponent.
    text.padding = 1e-07;
    Layer layer(QStringLiteral("Name"), text, LayerFrame{120, 860, 1280.5, 140});
    layer.id = QUuid::fromString(QStringLiteral("f47ac10b-58cc-4372-a567-0e02b2c3d479"));
    layer.fadeIn = 0.35;
    t.layers << layer;
    return t;
}

} // namespace

class TestTemplateJSON : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void goldenPrettyForm();
    void optionalsAreLeftOut();
    void layerContentHasOneKeyForm();
    void decodeFailures_data();
    void decodeFailures();
    void notJSON_data();
    void notJSON();
    void lenientReads_data();
    void lenientReads();
    void uuidParsing_data();
    void uuidParsing();
    void nonFiniteNumbers_data();
    void nonFiniteNumbers();
    void nonFiniteWrittenAsZeroKeepsTheRest();
    void codingPathsOutliveTheirTemporaries();
    void hotkeyForm_data();
    void hotkeyForm();
    void templateFile_data();
    void templateFile();
    void templateFileAssetTexts_data();
    void templateFileAssetTexts();
    void templateFileKeysAsJSONReadsThem();
    void templateFileAssetsComeInPieces();
};

void TestTemplateJSON::roundTrip_data()
{
    QTest::addColumn<Template>("value");
    QTest::addColumn<TemplateJSON::Style>("style");

    // Numbers at the edges of what a double holds: the smallest positive value, one near the
    // largest, a negative zero, a tiny negative one and fractions that need full precision.
    Template numbers(QStringLiteral("Numbers"));
    ShapeContent shape;
    shape.cornerRadius = std::numeric_limits<double>::denorm_min();
    shape.fill.angle = 1e308;
    shape.stroke.width = -0.0;
    Layer layer(QStringLiteral("n"), shape, LayerFrame{0.1, 1.0 / 3.0, 2.0 / 3.0, 123456789.123456789});
    layer.rotation = -1e-300;
    layer.opacity = 0.30000000000000004;
    numbers.layers << layer;
    // This is 2^53 + 1, which a double can't hold; the literal already rounds to 9007199254740992.
    // The test therefore covers a large whole number, not a loss of precision in JSON.
    numbers.transitionDuration = 9007199254740993.0;

    for (const auto style : {TemplateJSON::Style::pretty, TemplateJSON::Style::compact}) {
        const char *s = style == TemplateJSON::Style::pretty ? "pretty" : "compact";
        // Three templates in two styles give six rows; the style is part of the row name so that a
        // failure tells them apart.
        QTest::addRow("everything, %s", s) << everythingTemplate() << style;
        QTest::addRow("bare, %s", s) << bareTemplate() << style;
        QTest::addRow("extreme numbers, %s", s) << numbers << style;
    }
}

void TestTemplateJSON::roundTrip()
{
    QFETCH(Template, value);
    QFETCH(TemplateJSON::Style, style);
    // A second, duplicated template makes sure that the list form keeps several entries and their
    // order.
    const QList<Template> list{value, value.duplicated()};
    const QByteArray bytes = TemplateJSON::encodeTemplates(list, style);
    const QList<Template> back = TemplateJSON::decodeTemplates(bytes);
    // Equality can't tell -0.0 from 0.0. The byte comparison below can: if the sign were written
    // but lost on reading, the second encoding would differ.
    QCOMPARE(back, list);
    // Stable: the same list gives the same bytes.
    QCOMPARE(TemplateJSON::encodeTemplates(back, style), bytes);
    // The single-template functions are a separate way in and out, so they are checked with the
    // same value and style.
    QCOMPARE(TemplateJSON::decodeTemplate(TemplateJSON::encodeTemplate(value, style)), value);
    // Non-ASCII text is written as itself.
    if (value.name.contains(u'\u2022'))
        QVERIFY(bytes.contains(QStringLiteral("\u2022").toUtf8()));
}

void TestTemplateJSON::goldenPrettyForm()
{
    QFile file(QStringLiteral(QUORVEL_TEST_DATA "/golden-template.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    const QByteArray actual = TemplateJSON::encodeTemplates({goldenTemplate()});
    // Logs the whole output first, since QCOMPARE shortens long byte arrays in its message. If the
    // format changes on purpose, this text shows what the golden file would have to contain.
    if (actual != expected)
        qWarning().noquote() << "actual output:\n" << actual;
    QCOMPARE(actual, expected);
    // The other direction: a file already stored in this form must still decode to the same value.
    QCOMPARE(TemplateJSON::decodeTemplates(expected), QList<Template>{goldenTemplate()});
}

void TestTemplateJSON::optionalsAreLeftOut()
{
    // Starts from the bare template and adds layers and a background whose optional ids are unset,
    // so each optional field has a place where it could wrongly appear.
    Template t = bareTemplate();
    ImageContent image;
    t.layers << Layer(QStringLiteral("i"), image, LayerFrame{})
             << Layer(QStringLiteral("c"), ClockContent(), LayerFrame{})
             << Layer(QStringLiteral("v"), VideoContent(), LayerFrame{});
    TemplateBackground background;
    t.background = background;
    const QJsonObject object = QJsonDocument::fromJson(TemplateJSON::encodeTemplate(t)).object();
    for (const char *key : {"hotkey", "libraryID", "folder"})
        QVERIFY2(!object.contains(QLatin1String(key)), key);
    QVERIFY(!object.value(QStringLiteral("background")).toObject().contains(QStringLiteral("assetID")));
    const QJsonArray layers = object.value(QStringLiteral("layers")).toArray();
    // Steps through the wrapping of a layer's content: content, then the case name, then "_0",
    // which holds the actual fields.
    const auto payload = [&](int i, const char *caseName) {
        return layers.at(i)[QStringLiteral("content")][QLatin1String(caseName)][QStringLiteral("_0")].toObject();
    };
    QVERIFY(!payload(0, "image").contains(QStringLiteral("assetID")));
    QVERIFY(!payload(1, "clock").contains(QStringLiteral("timeZoneID")));
    QVERIFY(!payload(2, "video").contains(QStringLiteral("assetID")));
    // Searches the whole text, to catch an optional written as null anywhere. It works only as
    // long as no name or string in this template contains that word.
    QVERIFY(!TemplateJSON::encodeTemplates({t}).contains("null"));
}

void TestTemplateJSON::layerContentHasOneKeyForm()
{
    const QJsonArray layers = jsonOf({everythingTemplate()}).toArray().at(0)[QStringLiteral("layers")].toArray();
    // This is also the layer order that the tests on non-finite numbers index into, so a change in
    // everythingTemplate() shows up here first.
    const QStringList expected{QStringLiteral("shape"), QStringLiteral("text"),   QStringLiteral("image"),
                               QStringLiteral("image"), QStringLiteral("ticker"), QStringLiteral("clock"),
                               QStringLiteral("clock"), QStringLiteral("video"),  QStringLiteral("camera"),
                               QStringLiteral("shape")};
    QCOMPARE(layers.size(), expected.size());
    for (qsizetype i = 0; i < layers.size(); ++i) {
        const QJsonObject content = layers.at(i)[QStringLiteral("content")].toObject();
        // Comparing the full key list, not just looking the key up, also rules out a second case
        // or a stray field beside it.
        QCOMPARE(content.keys(), QStringList{expected.at(i)});
        QCOMPARE(content.value(expected.at(i)).toObject().keys(), QStringList{QStringLiteral("_0")});
    }
}

void TestTemplateJSON::decodeFailures_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QJsonValue>("replacement");
    // The kind travels as an int, so the enum needs no metatype of its own.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("codingPath");
    QTest::addColumn<QString>("reason");

    using K = TemplateJSONError::Kind;
    const QJsonValue removed(QJsonValue::Undefined);
    const QJsonValue null(QJsonValue::Null);
    // The same place in two notations: slashes for edited(), and the form with dots and brackets
    // that the error must report. Both end in a separator so that rows only append the last part.
    const QString text = QStringLiteral("0/layers/0/content/text/_0/");
    const QString textPath = QStringLiteral("[0].layers[0].content.text._0.");

    // A missing key is reported at the path it would have had, not at the object that lacks it.
    QTest::newRow("text without padding") << text + "padding" << removed << int(K::keyNotFound) << textPath + "padding"
                                          << QStringLiteral("\u201Cpadding\u201D");
    QTest::newRow("layer without id") << "0/layers/1/id" << removed << int(K::keyNotFound) << "[0].layers[1].id"
                                      << QString();
    QTest::newRow("template without layers")
        << "0/layers" << removed << int(K::keyNotFound) << "[0].layers" << QString();
    // For a required field, null is told apart from a missing key: valueNotFound here, keyNotFound
    // in the rows above.
    QTest::newRow("null rotation") << "0/layers/0/rotation" << null << int(K::valueNotFound) << "[0].layers[0].rotation"
                                   << QStringLiteral("found null");
    // Types are not converted: "1" is no number, and in the next row 0 is no bool.
    QTest::newRow("opacity as text") << "0/layers/0/opacity" << QJsonValue(QStringLiteral("1")) << int(K::typeMismatch)
                                     << "[0].layers[0].opacity"
                                     << QStringLiteral("Expected a number but found a string.");
    QTest::newRow("isHidden as number") << "0/layers/0/isHidden" << QJsonValue(0) << int(K::typeMismatch)
                                        << "[0].layers[0].isHidden" << QString();
    QTest::newRow("name as number") << "0/name" << QJsonValue(5) << int(K::typeMismatch) << "[0].name" << QString();
    // A string of the right type but with an unknown value is dataCorrupted, not typeMismatch. The
    // same split holds for the ids and key codes below.
    QTest::newRow("gradient is no fill kind")
        << text + "style/fill/kind" << QJsonValue(QStringLiteral("gradient")) << int(K::dataCorrupted)
        << textPath + "style.fill.kind" << QStringLiteral("\u201Cgradient\u201D is not a FillKind value.");
    QTest::newRow("background kind is case-sensitive") << "0/background/kind" << QJsonValue(QStringLiteral("Color"))
                                                       << int(K::dataCorrupted) << "[0].background.kind" << QString();
    QTest::newRow("unknown shape type") << "0/layers/2/content/image/_0/fit" << QJsonValue(QStringLiteral("cover"))
                                        << int(K::dataCorrupted) << "[0].layers[2].content.image._0.fit" << QString();
    // QUuid::fromString would take the braces, so the decoder has to be stricter than Qt here.
    QTest::newRow("braced id") << "0/id" << QJsonValue(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"))
                               << int(K::dataCorrupted) << "[0].id" << QStringLiteral("is not a UUID");
    QTest::newRow("short id") << "0/id" << QJsonValue(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c"))
                              << int(K::dataCorrupted) << "[0].id" << QString();
    QTest::newRow("id with non-hex digit")
        << "0/id" << QJsonValue(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430cg")) << int(K::dataCorrupted)
        << "[0].id" << QString();
    // Without its hyphens the id is padded to 36 characters, so the length alone is right and only
    // the check of the hyphen positions can refuse it.
    QTest::newRow("id without hyphens") << "0/id" << QJsonValue(QStringLiteral("6ba7b8109dad11d180b400c04fd430c8abcd"))
                                        << int(K::dataCorrupted) << "[0].id" << QString();
    QTest::newRow("stop id") << text + "style/fill/stops/0/id" << QJsonValue(QStringLiteral("x"))
                             << int(K::dataCorrupted) << textPath + "style.fill.stops[0].id" << QString();
    QTest::newRow("stop without location") << text + "style/fill/stops/1/location" << removed << int(K::keyNotFound)
                                           << textPath + "style.fill.stops[1].location" << QString();
    QTest::newRow("keyCode -1") << "0/hotkey/keyCode" << QJsonValue(-1) << int(K::dataCorrupted) << "[0].hotkey.keyCode"
                                << QStringLiteral("unsigned 32-bit");
    // 4294967296 is one more than an unsigned 32-bit value can hold; 4294967295 is accepted in
    // lenientReads_data().
    QTest::newRow("keyCode 2^32") << "0/hotkey/keyCode" << QJsonValue(qint64(4294967296)) << int(K::dataCorrupted)
                                  << "[0].hotkey.keyCode" << QString();
    QTest::newRow("keyCode 1.5") << "0/hotkey/keyCode" << QJsonValue(1.5) << int(K::dataCorrupted)
                                 << "[0].hotkey.keyCode" << QString();
    QTest::newRow("modifiers as text") << "0/hotkey/modifiers" << QJsonValue(QStringLiteral("256"))
                                       << int(K::typeMismatch) << "[0].hotkey.modifiers" << QString();
    QTest::newRow("hotkey without display")
        << "0/hotkey/display" << removed << int(K::keyNotFound) << "[0].hotkey.display" << QString();
    const QString oneKey = QStringLiteral("Invalid number of keys found, expected one.");
    // The base layer already has a "text" case, so adding "shape" gives two known ones. Only known
    // names count: lenientReads_data() adds "sticker" in the same place and that decodes, while
    // "sticker" alone, two rows down, leaves none.
    QTest::newRow("content with two cases")
        << "0/layers/0/content/shape" << QJsonValue(QJsonObject{{QStringLiteral("_0"), QJsonObject()}})
        << int(K::typeMismatch) << "[0].layers[0].content" << oneKey;
    QTest::newRow("empty content") << "0/layers/0/content" << QJsonValue(QJsonObject()) << int(K::typeMismatch)
                                   << "[0].layers[0].content" << oneKey;
    QTest::newRow("content with only an unknown case")
        << "0/layers/0/content" << QJsonValue(QJsonObject{{QStringLiteral("sticker"), QJsonObject()}})
        << int(K::typeMismatch) << "[0].layers[0].content" << oneKey;
    QTest::newRow("content without _0") << "0/layers/0/content/text/_0" << removed << int(K::keyNotFound)
                                        << "[0].layers[0].content.text._0" << QString();
    // A null case still counts as the one key found, so the error comes a step later, when its
    // value is read.
    QTest::newRow("content case null") << "0/layers/0/content/text" << null << int(K::valueNotFound)
                                       << "[0].layers[0].content.text" << QString();
    QTest::newRow("content as array") << "0/layers/0/content" << QJsonValue(QJsonArray()) << int(K::typeMismatch)
                                      << "[0].layers[0].content" << QString();
    QTest::newRow("background none without fill")
        << "0/background/fill" << removed << int(K::keyNotFound) << "[0].background.fill" << QString();
    QTest::newRow("background without fit")
        << "0/background/fit" << removed << int(K::keyNotFound) << "[0].background.fit" << QString();
    QTest::newRow("ticker without edgeFade")
        << "0/layers/4/content/ticker/_0/edgeFade" << removed << int(K::keyNotFound)
        << "[0].layers[4].content.ticker._0.edgeFade" << QString();
    QTest::newRow("clock without padding") << "0/layers/5/content/clock/_0/padding" << removed << int(K::keyNotFound)
                                           << "[0].layers[5].content.clock._0.padding" << QString();
    QTest::newRow("video without loop") << "0/layers/7/content/video/_0/loop" << removed << int(K::keyNotFound)
                                        << "[0].layers[7].content.video._0.loop" << QString();
    QTest::newRow("camera without border") << "0/layers/8/content/camera/_0/border" << removed << int(K::keyNotFound)
                                           << "[0].layers[8].content.camera._0.border" << QString();
    // Optional fields may be missing or null, but a value of the wrong type is still an error and
    // is not treated as absent.
    QTest::newRow("asset id as number") << "0/layers/2/content/image/_0/assetID" << QJsonValue(7)
                                        << int(K::typeMismatch) << "[0].layers[2].content.image._0.assetID"
                                        << QString();
    QTest::newRow("folder as bool") << "0/folder" << QJsonValue(true) << int(K::typeMismatch) << "[0].folder"
                                    << QString();
    QTest::newRow("layers as object") << "0/layers" << QJsonValue(QJsonObject()) << int(K::typeMismatch) << "[0].layers"
                                      << QString();
    QTest::newRow("template as string") << "0" << QJsonValue(QStringLiteral("t")) << int(K::typeMismatch) << "[0]"
                                        << QString();
    // The empty path replaces the root, and the coding path of an error at the root is empty too.
    QTest::newRow("list as object") << "" << QJsonValue(QJsonObject()) << int(K::typeMismatch) << ""
                                    << QStringLiteral("Expected an array");
}

void TestTemplateJSON::decodeFailures()
{
    QFETCH(QString, at);
    QFETCH(QJsonValue, replacement);
    QFETCH(int, kind);
    QFETCH(QString, codingPath);
    QFETCH(QString, reason);

    const QJsonValue base = jsonOf(baseList());
    // The unedited list must decode first; otherwise a failure below could come from the base and
    // not from the row's edit.
    QCOMPARE(TemplateJSON::decodeTemplates(bytesOf(base)), baseList());
    const QStringList path = at.isEmpty() ? QStringList() : at.split(u'/');
    const QByteArray bytes = bytesOf(edited(base, path, replacement));
    try {
        TemplateJSON::decodeTemplates(bytes);
        QFAIL("decoded");
    } catch (const TemplateJSONError &error) {
        QCOMPARE(int(error.kind()), kind);
        QCOMPARE(error.codingPath(), codingPath);
        // The row gives only a part of the reason, and a row that leaves it empty accepts any
        // text. Kind and coding path are always compared exactly.
        QVERIFY2(error.reason().contains(reason), qPrintable(error.reason()));
        QVERIFY(error.message().contains(error.reason()));
    }
}

void TestTemplateJSON::notJSON_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << QByteArray("[{\"id\":");
    // Correct by JSON's grammar, but beyond the range of a double, so the parser refuses it and it
    // counts as text that isn't JSON.
    QTest::newRow("number too large") << QByteArray("[1e400]");
    QTest::newRow("trailing garbage") << QByteArray("[] x");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8);
}

void TestTemplateJSON::notJSON()
{
    QFETCH(QByteArray, bytes);
    try {
        TemplateJSON::decodeTemplates(bytes);
        QFAIL("decoded");
    } catch (const TemplateJSONError &error) {
        // All of these fail before any template field is looked at, so the kind is the only thing
        // to compare.
        QCOMPARE(error.kind(), TemplateJSONError::Kind::notJSON);
    }
}

void TestTemplateJSON::lenientReads_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QJsonValue>("replacement");
    // What the value at the same place is when the decoded list is written
    // again (undefined: no key).
    QTest::addColumn<QJsonValue>("rewritten");

    const QJsonValue null(QJsonValue::Null);
    const QJsonValue none(QJsonValue::Undefined);
    // Unknown keys are ignored at every level tried here and are not kept: they are gone once the
    // list is written again.
    QTest::newRow("unknown top-level key") << "0/extra" << QJsonValue(1) << none;
    QTest::newRow("unknown layer key") << "0/layers/0/zIndex" << QJsonValue(QStringLiteral("x")) << none;
    QTest::newRow("unknown key in _0 wrapper") << "0/layers/0/content/text/extra" << QJsonValue(true) << none;
    QTest::newRow("unknown key beside the case") << "0/layers/0/content/sticker" << QJsonValue(QJsonObject()) << none;
    QTest::newRow("unknown key in a colour") << "0/background/fill/color/alpha" << QJsonValue(2) << none;
    QTest::newRow("unknown key in a stop") << "0/background/fill/stops/0/note" << null << none;
    const QString lower = QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    // Ids are read in either case but written in upper case, so this is the one row whose string
    // comes back changed.
    QTest::newRow("lower-case id") << "0/layers/1/id" << QJsonValue(lower) << QJsonValue(lower.toUpper());
    QTest::newRow("whole number for a double") << "0/layers/0/opacity" << QJsonValue(1) << QJsonValue(1);
    // For an optional field null means the same as a missing key, and the writer leaves the key
    // out in both cases.
    QTest::newRow("null hotkey") << "0/hotkey" << null << none;
    QTest::newRow("null background") << "0/background" << null << none;
    QTest::newRow("null library id") << "0/libraryID" << null << none;
    QTest::newRow("null folder") << "0/folder" << null << none;
    QTest::newRow("null time zone") << "0/layers/5/content/clock/_0/timeZoneID" << null << none;
    QTest::newRow("missing image asset") << "0/layers/2/content/image/_0/assetID" << none << none;
    QTest::newRow("null background asset") << "0/background/assetID" << null << none;
    QTest::newRow("color background") << "0/background/kind" << QJsonValue(QStringLiteral("color"))
                                      << QJsonValue(QStringLiteral("color"));
    QTest::newRow("keyCode at the top of its range")
        << "0/hotkey/keyCode" << QJsonValue(qint64(4294967295)) << QJsonValue(qint64(4294967295));
}

void TestTemplateJSON::lenientReads()
{
    QFETCH(QString, at);
    QFETCH(QJsonValue, replacement);
    QFETCH(QJsonValue, rewritten);
    const QJsonValue base = jsonOf(baseList());
    const QStringList path = at.split(u'/');
    const QList<Template> decoded = TemplateJSON::decodeTemplates(bytesOf(edited(base, path, replacement)));
    // Compares the whole list and not only the edited place, so a lenient read that disturbed a
    // neighbouring value would fail as well.
    QCOMPARE(jsonOf(decoded), edited(base, path, rewritten));
}

void TestTemplateJSON::uuidParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("lower") << uuidA << true;
    QTest::newRow("upper") << uuidA.toUpper() << true;
    QTest::newRow("mixed") << QStringLiteral("6BA7b810-9dad-11D1-80b4-00c04fd430c8") << true;
    QTest::newRow("nil") << QStringLiteral("00000000-0000-0000-0000-000000000000") << true;
    QTest::newRow("braces") << "{" + uuidA + "}" << false;
    // A space and 35 characters make 36, the right length, so the refusal must come from the
    // characters. The row with the moved hyphen has the right length as well.
    QTest::newRow("spaces") << " " + uuidA.left(35) << false;
    QTest::newRow("hyphen moved") << QStringLiteral("6ba7b8109-dad-11d1-80b4-00c04fd430c8") << false;
    QTest::newRow("too long") << uuidA + "0" << false;
    QTest::newRow("empty") << QString() << false;
    // U+0668 is a digit to QChar::isDigit(), but only ASCII hex digits may count in an id.
    QTest::newRow("non-ASCII digit") << QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c\u0668") << false;
}

void TestTemplateJSON::uuidParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // The result is an optional because the nil UUID is a valid input here; a null QUuid could not
    // be told from a failure.
    const std::optional<QUuid> id = TemplateJSON::parseUUID(text);
    QCOMPARE(id.has_value(), valid);
    if (valid)
        QCOMPARE(TemplateJSON::uuidText(*id), text.toUpper());
}

void TestTemplateJSON::nonFiniteNumbers_data()
{
    QTest::addColumn<Template>("value");
    QTest::addColumn<QString>("codingPath");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // The template is built anew before each row, so that each one holds a single bad number and
    // the reported path can't depend on which of several is met first.
    Template t = everythingTemplate();
    t.transitionDuration = inf;
    QTest::newRow("transition") << t << "[0].transitionDuration";
    t = everythingTemplate();
    t.layers[0].opacity = nan;
    QTest::newRow("opacity") << t << "[0].layers[0].opacity";
    t = everythingTemplate();
    // Taken straight from everythingTemplate(), without the swap in baseList(), so the text is
    // layer 1 here.
    std::get<TextContent>(t.layers[1].content).style.fill.stops[1].color.a = -inf;
    QTest::newRow("stop colour") << t << "[0].layers[1].content.text._0.style.fill.stops[1].color.a";
    // Every content case, as its coding path runs through the case name.
    t = everythingTemplate();
    std::get<ShapeContent>(t.layers[0].content).cornerRadius = nan;
    QTest::newRow("shape") << t << "[0].layers[0].content.shape._0.cornerRadius";
    t = everythingTemplate();
    std::get<ImageContent>(t.layers[2].content).cornerRadius = inf;
    QTest::newRow("image") << t << "[0].layers[2].content.image._0.cornerRadius";
    t = everythingTemplate();
    std::get<TickerContent>(t.layers[4].content).style.stroke.width = nan;
    QTest::newRow("ticker") << t << "[0].layers[4].content.ticker._0.style.stroke.width";
    t = everythingTemplate();
    std::get<ClockContent>(t.layers[5].content).background.cornerRadius = -inf;
    QTest::newRow("clock") << t << "[0].layers[5].content.clock._0.background.cornerRadius";
    t = everythingTemplate();
    std::get<VideoContent>(t.layers[7].content).cornerRadius = nan;
    QTest::newRow("video") << t << "[0].layers[7].content.video._0.cornerRadius";
    t = everythingTemplate();
    std::get<CameraContent>(t.layers[8].content).border.width = inf;
    QTest::newRow("camera") << t << "[0].layers[8].content.camera._0.border.width";
    t = everythingTemplate();
    t.background->fill.angle = nan;
    QTest::newRow("background angle") << t << "[0].background.fill.angle";
    t = everythingTemplate();
    t.layers[8].frame.width = inf;
    QTest::newRow("camera frame") << t << "[0].layers[8].frame.width";
}

void TestTemplateJSON::nonFiniteNumbers()
{
    QFETCH(Template, value);
    QFETCH(QString, codingPath);
    try {
        TemplateJSON::encodeTemplates({value});
        QFAIL("encoded");
    } catch (const TemplateJSONError &error) {
        QCOMPARE(error.kind(), TemplateJSONError::Kind::notFinite);
        QCOMPARE(error.codingPath(), codingPath);
    }
    // The single-template and file encoders must refuse the value too. Only the type is checked,
    // as their coding paths don't start with a list index.
    QVERIFY_THROWS_EXCEPTION(TemplateJSONError, TemplateJSON::encodeTemplate(value));
    QVERIFY_THROWS_EXCEPTION(TemplateJSONError, TemplateJSON::encodeTemplateFile(TemplateFile{1, value, {}}));
}

void TestTemplateJSON::nonFiniteWrittenAsZeroKeepsTheRest()
{
    // The good template comes first so that the reported paths have to start with [1], which shows
    // that the list index is counted properly.
    const Template good = everythingTemplate();
    Template bad = everythingTemplate();
    bad.layers[0].opacity = std::numeric_limits<double>::quiet_NaN();
    bad.layers[3].frame.x = std::numeric_limits<double>::infinity();
    bad.layers[1].frame.y = std::numeric_limits<double>::quiet_NaN();
    std::get<TextContent>(bad.layers[1].content).padding = std::numeric_limits<double>::infinity();
    std::get<TextContent>(bad.layers[1].content).style.fill.stops[0].location
        = std::numeric_limits<double>::quiet_NaN();

    QStringList replaced;
    // With writeZero the encoder doesn't throw: it writes 0 for each NaN or infinity and adds that
    // value's path to the list, so the caller can tell what was lost.
    const QByteArray bytes = TemplateJSON::encodeTemplates({good, bad}, TemplateJSON::Style::pretty,
                                                           TemplateJSON::NonFinite::writeZero, &replaced);
    // Sorted so that the test doesn't depend on the order in which the encoder visits the fields.
    replaced.sort();
    QCOMPARE(
        replaced,
        (QStringList{QStringLiteral("[1].layers[0].opacity"), QStringLiteral("[1].layers[1].content.text._0.padding"),
                     QStringLiteral("[1].layers[1].content.text._0.style.fill.stops[0].location"),
                     QStringLiteral("[1].layers[1].frame.y"), QStringLiteral("[1].layers[3].frame.x")}));
    const QList<Template> back = TemplateJSON::decodeTemplates(bytes);
    // Copied from the bad template, so ids and all other fields stay the same and only the five
    // replaced numbers differ. Infinity becomes 0 as well, not the largest finite number.
    Template expected = bad;
    expected.layers[0].opacity = 0;
    expected.layers[3].frame.x = 0;
    expected.layers[1].frame.y = 0;
    std::get<TextContent>(expected.layers[1].content).padding = 0;
    std::get<TextContent>(expected.layers[1].content).style.fill.stops[0].location = 0;
    QCOMPARE(back, (QList<Template>{good, expected}));
}

// Steps built from temporaries in one statement must stay readable after it,
// however the stack is reused.
void TestTemplateJSON::codingPathsOutliveTheirTemporaries()
{
    using templatejson::Path;
    const Path root;
    // The root object lives on, but the steps in between and the joined string "text" are gone
    // after this statement. A path that only pointed at them would read freed memory.
    const Path chained
        = root.element(3).child("content").child(QStringLiteral("te") + QStringLiteral("xt")).child("_0");
    // Here even the root is a temporary. The expected text below also shows that the first key
    // gets no dot in front.
    const Path fromTemporary = Path().child(QString::number(42)).element(7);
    const Path deeper = chained.child("style").child("fill").child("stops").element(1).child("color");
    // The array's 4096 bytes are its inline capacity, so they lie on the stack and not on the
    // heap. Filling them overwrites what the temporaries may have left there.
    QVarLengthArray<char, 4096> scribble(4096);
    std::fill(scribble.begin(), scribble.end(), 'x');
    QCOMPARE(chained.text(), QStringLiteral("[3].content.text._0"));
    QCOMPARE(fromTemporary.text(), QStringLiteral("42[7]"));
    QCOMPARE(deeper.text(), QStringLiteral("[3].content.text._0.style.fill.stops[1].color"));
    const Path copy = deeper;
    // A copy can be extended like the path it came from.
    QCOMPARE(copy.child("a").text(), QStringLiteral("[3].content.text._0.style.fill.stops[1].color.a"));
}

void TestTemplateJSON::hotkeyForm_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << QByteArray(R"({"keyCode":18,"modifiers":256,"display":"⌘1"})") << true;
    // An unknown key is ignored and an empty display text is allowed; only the three known keys
    // are required.
    QTest::newRow("extra key") << QByteArray(R"({"keyCode":0,"modifiers":0,"display":"","x":1})") << true;
    // 4294967295 is the top of the unsigned 32-bit range for both fields; the row with 4294967296
    // is one past it.
    QTest::newRow("largest") << QByteArray(R"({"keyCode":4294967295,"modifiers":4294967295,"display":"x"})") << true;
    QTest::newRow("negative") << QByteArray(R"({"keyCode":-1,"modifiers":0,"display":"x"})") << false;
    QTest::newRow("too large") << QByteArray(R"({"keyCode":4294967296,"modifiers":0,"display":"x"})") << false;
    QTest::newRow("no display") << QByteArray(R"({"keyCode":1,"modifiers":0})") << false;
    QTest::newRow("array") << QByteArray(R"([1,2])") << false;
}

void TestTemplateJSON::hotkeyForm()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(TemplateJSONError, TemplateJSON::decodeHotkey(json));
        return;
    }
    const Hotkey hotkey = TemplateJSON::decodeHotkey(json);
    const QByteArray written = TemplateJSON::encodeHotkey(hotkey);
    // Hotkeys are written in compact form on a single line. The check for spaces holds only
    // because no valid row has one in its display text.
    QVERIFY(!written.contains(' ') && !written.contains('\n'));
    QCOMPARE(TemplateJSON::decodeHotkey(written), hotkey);
}

void TestTemplateJSON::templateFile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("version");

    // Takes the shared sample, because templateFile() compares the decoded template with
    // sampleTemplate() again, ids included.
    const QByteArray templateJSON = TemplateJSON::encodeTemplate(sampleTemplate());
    // Puts the file together by hand, since the encoder can't produce the broken forms. The
    // version part brings its own comma, so an empty one leaves the key out.
    const auto file = [&](const QByteArray &version, const QByteArray &assets) {
        QByteArray json = "{" + version + "\"template\":" + templateJSON;
        // Null and not just empty: the row without assets passes a null array to drop the key
        // altogether.
        if (!assets.isNull())
            json += ",\"assets\":" + assets;
        return json + "}";
    };
    QTest::newRow("version 1") << file("\"version\":1,", "{\"a.png\":\"AAEC\"}") << true << qint64(1);
    // Any whole version number decodes and is handed on in the result; decoding itself doesn't
    // refuse a later version.
    QTest::newRow("version 7") << file("\"version\":7,", "{}") << true << qint64(7);
    QTest::newRow("no assets") << file("\"version\":1,", QByteArray()) << false << qint64(0);
    QTest::newRow("no version") << file("", "{}") << false << qint64(0);
    QTest::newRow("fractional version") << file("\"version\":1.5,", "{}") << false << qint64(0);
    QTest::newRow("assets as array") << file("\"version\":1,", "[]") << false << qint64(0);
    QTest::newRow("asset not Base64") << file("\"version\":1,", "{\"a.png\":\"***\"}") << false << qint64(0);
    QTest::newRow("asset as number") << file("\"version\":1,", "{\"a.png\":3}") << false << qint64(0);
}

void TestTemplateJSON::templateFile()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(qint64, version);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(TemplateJSONError, TemplateJSON::decodeTemplateFile(json));
        return;
    }
    const TemplateFile file = TemplateJSON::decodeTemplateFile(json);
    QCOMPARE(file.version, version);
    QCOMPARE(file.templateValue, sampleTemplate());

    // From here on the row's input plays no part: a full file is encoded and read back.
    TemplateFile full{1, everythingTemplate(), {}};
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    full.assets.insert(QStringLiteral("X.PNG"), QByteArray("\x00\xff\x10 binary", 10));
    // An asset without content must come back as an entry with empty data, not disappear from the
    // map.
    full.assets.insert(QStringLiteral("empty"), QByteArray());
    const QByteArray written = TemplateJSON::encodeTemplateFile(full);
    QVERIFY(!written.contains('\n'));
    QVERIFY(written.contains("\"AP8QIGJpbmFyeQ==\""));
    QCOMPARE(TemplateJSON::decodeTemplateFile(written), full);
}

// A core application is enough here, as nothing draws or opens a window.
QTEST_GUILESS_MAIN(TestTemplateJSON)
#include "tst_templatejson.moc"

// An asset's text is decoded where it lies in the file; it must take and
// refuse exactly what JSON text through strict Base64 decoding does, with
// the escapes other JSON writers use.
void TestTemplateJSON::templateFileAssetTexts_data()
{
    QTest::addColumn<QByteArray>("written"); // the JSON string's body, as in the file
    // The table holds no expected results: templateFileAssetTexts() works them out with Qt's JSON
    // reader and Base64 decoder. That way a row can be added without deciding by hand whether it
    // is valid.
    const QList<QByteArray> texts{"QUJD", "QUJDRA", "QUJDRA==", "QUJDRA=", "QQ===", "QQ==QQ==", "Q", "",
                                  "QUJ=RA==", "QR==", "QUI=", "QUJD====", "=QQ", "AP8QIGJpbmFyeQ==", "QU\\/D",
                                  "\\/\\/8=", "\\u0051UJD", "\\u0051\\u0055JD", "QU\\nJD", "QU JD", "QUJD\\u00e9",
                                  "QUJD\\u003d", "QUJDRA\\u003d\\u003d", "QU\\\"JD", "QU\\\\JD", "\\u0000QUJD",
                                  "\xC3\xA9QUJD", "-_-_",
                                  // read the slow way, where the JSON reader is more lenient than the standard
                                  "QU\\qJD", "QU\nJD"};
    for (const QByteArray &text : texts)
        QTest::newRow(text.constData()) << text;
}

void TestTemplateJSON::templateFileAssetTexts()
{
    QFETCH(QByteArray, written);
    // What the text means through a whole-document read.
    const QJsonDocument plain = QJsonDocument::fromJson("[\"" + written + "\"]");
    // A row must at least be readable by Qt's JSON parser, or there would be nothing to compare
    // with.
    QVERIFY(plain.isArray());
    // Decoding stops at the first error instead of skipping bad characters. In the conversion to
    // Latin-1, é stays a byte outside the Base64 alphabet, so it is refused.
    const auto expected = QByteArray::fromBase64Encoding(plain.array().at(0).toString().toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    // A second asset follows the tested one, to show that reading goes on at the right place after
    // escapes or odd padding.
    const QByteArray json = "{\"version\":1,\"assets\":{\"a.png\":\"" + written
        + "\",\"b.png\":\"QUJD\"},"
          "\"template\":"
        + TemplateJSON::encodeTemplate(bareTemplate()) + "}";
    if (!expected) {
        try {
            TemplateJSON::decodeTemplateFile(json);
            QFAIL("decoded");
        } catch (const TemplateJSONError &error) {
            QCOMPARE(error.kind(), TemplateJSONError::Kind::dataCorrupted);
            // The asset's name goes into the path as it is, with its own dot, so the path can't
            // simply be split at dots.
            QCOMPARE(error.codingPath(), QStringLiteral("assets.a.png"));
        }
        return;
    }
    const TemplateFile file = TemplateJSON::decodeTemplateFile(json);
    QCOMPARE(file.assets.value(QStringLiteral("a.png")), expected.decoded);
    QCOMPARE(file.assets.value(QStringLiteral("b.png")), QByteArray("ABC"));
}

void TestTemplateJSON::templateFileKeysAsJSONReadsThem()
{
    const Template bare = bareTemplate();
    const QByteArray tpl = TemplateJSON::encodeTemplate(bare);
    // An escaped key names the assets as well as a plain one.
    TemplateFile file = TemplateJSON::decodeTemplateFile("{\"version\":1,\"template\":" + tpl
                                                         + ",\"\\u0061ssets\":{\"a\\/b.png\":\"QUJD\"}}");
    QCOMPARE(file.assets, (QMap<QString, QByteArray>{{QStringLiteral("a/b.png"), "ABC"}}));
    // Of two "assets", the later one counts, as everywhere in JSON reading here.
    file = TemplateJSON::decodeTemplateFile("{\"assets\":{\"x\":\"QUJD\"},\"version\":1,\"template\":" + tpl
                                            + ",\"assets\":{\"y\":\"RA==\"}}");
    // The earlier object is dropped as a whole, not merged: "x" is gone and only "y" remains.
    QCOMPARE(file.assets, (QMap<QString, QByteArray>{{QStringLiteral("y"), "D"}}));
    // Values that are not text, and texts elsewhere, are left to the reader.
    QVERIFY_THROWS_EXCEPTION(
        TemplateJSONError,
        TemplateJSON::decodeTemplateFile("{\"version\":1,\"template\":" + tpl + ",\"assets\":{\"x\":[\"QUJD\"]}}"));
    // The note holds closing and opening braces and an escaped quote inside a string. A scan that
    // took them for structure would lose its place before it reached the template.
    file = TemplateJSON::decodeTemplateFile("{\"version\":1,\"note\":{\"a\":\"}{\\\"\"},\"template\":" + tpl
                                            + ",\"assets\":{}}");
    QCOMPARE(file.templateValue, bare);
    // Text that is not JSON fails as such, wherever the fault lies: also
    // bytes that are no UTF-8 in an asset text a later "assets" outweighs.
    for (const QByteArray &broken : {QByteArray("{\"version\":1,\"template\":" + tpl + ",\"assets\":{\"x\":\"QUJD}}"),
                                     QByteArray("{\"version\":1,\"template\":" + tpl + ",\"assets\":{}} x"),
                                     QByteArray("{\"version\":1,\"template\":" + tpl.chopped(1) + ",\"assets\":{}}"),
                                     QByteArray("{\"assets\":{\"x\":\"QU\xE2\xE2JD\"},\"version\":1,\"template\":" + tpl
                                                + ",\"assets\":{\"y\":\"RA==\"}}")}) {
        try {
            // In turn: an asset string that never ends, text after the closing brace, a template
            // without its last brace, and invalid UTF-8 in an "assets" object that a later one
            // replaces.
            TemplateJSON::decodeTemplateFile(broken);
            QFAIL(broken.constData());
        } catch (const TemplateJSONError &error) {
            // Must be notJSON even where the fault lies inside an asset, where a bad Base64 text
            // would give dataCorrupted.
            QCOMPARE(error.kind(), TemplateJSONError::Kind::notJSON);
        }
    }
}

void TestTemplateJSON::templateFileAssetsComeInPieces()
{
    // Two full pieces and 1001 bytes more, so that reading takes a third, shorter piece.
    QByteArray big(TemplateFileReader::pieceBytes * 2 + 1001, Qt::Uninitialized);
    // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern along the data,
    // so pieces that were swapped or repeated would not match.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    TemplateFile file{1, bareTemplate(), {}};
    file.assets.insert(QStringLiteral("big.mov"), big);
    file.assets.insert(QStringLiteral("small.png"), QByteArray("small"));
    // The encoded bytes are a temporary here, so the reader has to keep them itself for the calls
    // below.
    const TemplateFileReader reader(TemplateJSON::encodeTemplateFile(file));
    QCOMPARE(reader.assetIDs(), (QStringList{QStringLiteral("big.mov"), QStringLiteral("small.png")}));

    QByteArray joined;
    int pieces = 0;
    QVERIFY(reader.readAsset(QStringLiteral("big.mov"), [&](QByteArrayView piece) {
        ++pieces;
        // Returning false stops the reading and makes readAsset() false, so a piece over the limit
        // fails the QVERIFY around the call.
        if (piece.size() > TemplateFileReader::pieceBytes)
            return false;
        // Copies the bytes, since the view belongs to the reader and need not stay valid after
        // this call.
        joined.append(piece);
        return true;
    }));
    QCOMPARE(pieces, 3);
    // A plain check, because QCOMPARE would try to print parts of the large array on failure.
    QVERIFY(joined == big);

    // A sink that stops ends the reading.
    pieces = 0;
    // The first call gives 1 > 5, which is false, so the sink refuses at once. The count of 1
    // shows that it isn't called again.
    QVERIFY(!reader.readAsset(QStringLiteral("big.mov"), [&](QByteArrayView) { return ++pieces > 5; }));
    QCOMPARE(pieces, 1);
    // An unknown asset gives false even though this sink would accept everything.
    QVERIFY(!reader.readAsset(QStringLiteral("other.png"), [](QByteArrayView) { return true; }));
}
