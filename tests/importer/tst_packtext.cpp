/*
 * Checks how PackItem::textContent turns the JSON settings of a text source into a styled text
 * item with a size, and how PackItem::textLines splits text. Rows of test data carry small JSON
 * snippets and a source kind; a test parses the snippet, converts it and compares the result with
 * the row. Fills and strokes are first flattened to short strings by the describe functions, so a
 * row can state a whole paint in one literal. Sizes are recomputed independently from the
 * converted content, or given outright where the source fixes them. The kind matters throughout,
 * because FreeType and GDI+ sources read different keys and have different defaults.
 */
#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/PackItem.h"
#include "Quorvel/pipeline/LayerPainter.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>

using namespace quorvel;

// Columns of these types pass through Qt's metatype system in addColumn and QFETCH. The macro has
// to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<QSizeF>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Parses the JSON of a test row and ends the whole run if it is malformed.
QJsonObject settings(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    // A failed parse gives an empty object, which is the same as the settings {}. Without this
    // stop, a typo in a row could pass as a test of the defaults.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON %s", json.constData());
    return object;
}

// The size the text must get: the widest line (an empty one measured as a
// blank) in our own measure, by the formula.
QSizeF expectedSize(const TextContent &content, std::optional<double> width = std::nullopt)
{
    // The line count comes from the same textLines that the importer offers, so sizes() checks
    // that count separately against a number in its row.
    const QStringList lines = PackItem::textLines(content.text);
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest,
                          LayerPainter::measureLine(line.isEmpty() ? QStringLiteral(" ") : line, content.style).width);
    // A custom width replaces the measured width but still gets the factor and margin below: 400
    // gives 400 × 1.04 + 4 = 420. The height goes on following the number of lines.
    if (width)
        widest = *width;
    // The stroke width counts twice, once for either side, and is added to both width and height.
    // One line at size 48 with a stroke of 5 is 48 × 1.25 + 10 = 70 high.
    const double outline = content.style.stroke.enabled ? content.style.stroke.width * 2 : 0;
    return QSizeF(std::ceil(widest * 1.04 + outline + 4),
                  std::ceil(double(lines.size()) * content.style.fontSize * 1.25 + outline));
}

// "solid r,g,b,a" or "linear r,g,b,a → r,g,b,a @angle" or "clear".
QString describe(const Fill &fill)
{
    // Numbers are written with at most six significant digits, so an alpha of 128/255 reads
    // 0.501961. Expected strings must use the same rounding.
    const auto text = [](const RGBA &c) { return QStringLiteral("%1,%2,%3,%4").arg(c.r).arg(c.g).arg(c.b).arg(c.a); };
    switch (fill.kind) {
    case FillKind::clear:
        return QStringLiteral("clear");
    // The two fade stops are checked here but not printed. If they differ from the expected pair,
    // the suffix makes the comparison fail with a readable reason.
    case FillKind::solid: {
        // The solid fills of the import fade their own colour to nothing.
        const bool stops = fill.stops.size() == 2 && fill.stops[0].color == fill.color && fill.stops[0].location == 0
            && fill.stops[1].location == 1 && fill.stops[1].color.a == 0 && fill.angle == 0;
        return QStringLiteral("solid ") + text(fill.color) + (stops ? QString() : QStringLiteral(" (odd stops)"));
    }
    // A stop reads r,g,b,a@location and the angle follows the last stop, as in "linear 1,0,0,1@0 →
    // 1,1,1,1@1 angle 90".
    case FillKind::linear: {
        QStringList stops;
        for (const GradientStop &stop : fill.stops)
            stops << text(stop.color) + QLatin1Char('@') + QString::number(stop.location);
        return QStringLiteral("linear ") + stops.join(QStringLiteral(" → ")) + QStringLiteral(" angle ")
            + QString::number(fill.angle);
    }
    // No row expects a radial fill, so the bare word is enough to show the mismatch.
    case FillKind::radial:
        return QStringLiteral("radial");
    }
    // Reached only by a kind that has no case above. The empty result matches none of the fills
    // that the rows expect.
    return {};
}

// A disabled stroke reads "off" whatever colour and width it still carries, so these two are
// compared only when the stroke is drawn.
QString describe(const Stroke &stroke)
{
    if (!stroke.enabled)
        return QStringLiteral("off");
    return QStringLiteral("%1,%2,%3,%4 width %5")
        .arg(stroke.color.r)
        .arg(stroke.color.g)
        .arg(stroke.color.b)
        .arg(stroke.color.a)
        .arg(stroke.width);
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data, and a
// slot without such a partner just once. The names must stay paired, or QFETCH finds no data. As
// the class is declared in a .cpp file, the moc output included at the end is needed too.
class TestPackText : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("one word") << "Hi" << QStringList{"Hi"};
        QTest::newRow("ends in a line feed") << "Hi\n" << QStringList{"Hi", ""};
        QTest::newRow("CR LF is one break") << "a\r\nb" << QStringList{"a", "b"};
        // Only CR followed by LF is a pair. In the reverse order each one breaks, which leaves an
        // empty line between a and b.
        QTest::newRow("LF CR is two") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
        // Two breaks in a row make three lines, as the text before the first and after the last
        // break counts too.
        QTest::newRow("vertical tab and form feed") << "\v\f" << QStringList{"", "", ""};
        QTest::newRow("next line") << QStringLiteral(u"a\u0085b") << QStringList{"a", "b"};
        QTest::newRow("line and paragraph separators")
            << QStringLiteral(u"a\u2028b\u2029c") << QStringList{"a", "b", "c"};
        QTest::newRow("tabs do not break") << "a\tb" << QStringList{"a\tb"};
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(PackItem::textLines(text), lines);
    }

    void fills_data()
    {
        // A value streamed into a row must have exactly the type of its column. Qt Test stores a
        // plain literal as a QString, so the JSON needs the explicit QByteArray.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("stroke");

        QTest::newRow("FreeType defaults") << QByteArray("{}") << "text_ft2_source_v2"
                                           << "solid 1,1,1,1"
                                           << "off";
        // Colours are numbers with red in the lowest byte and alpha in the highest: 4278190335 is
        // 0xFF0000FF, opaque red. Two equal colours must give a solid fill instead of a gradient
        // between them.
        QTest::newRow("FreeType equal colours")
            << QByteArray(R"({"color1":4278190335,"color2":4278190335})") << "text_ft2_source"
            << "solid 1,0,0,1"
            << "off";
        // 2147548928 is 0x8000FF00, green with alpha 128/255. FreeType colours keep the alpha of
        // their top byte, unlike the GDI+ colour 16711680 further down.
        QTest::newRow("FreeType two colours")
            << QByteArray(R"({"color1":4278190335,"color2":2147548928})") << "text_ft2_source"
            << "linear 1,0,0,1@0 → 0,1,0,0.501961@1 angle 90"
            << "off";
        // The presence of the key decides, even with a null value. The opacity of 50 shows which
        // path was taken: GDI+ would give alpha 0.5, while FreeType ignores the key and stays at
        // 1.
        QTest::newRow("a color1 key makes FreeType of a GDI+ kind")
            << QByteArray(R"({"color1":null,"opacity":50})") << "text_gdiplus_v2"
            << "solid 1,1,1,1"
            << "off";
        QTest::newRow("FreeType outline grows with the font")
            << QByteArray(R"({"outline":true,"font":{"size":64}})") << "text_ft2_source"
            << "solid 1,1,1,1"
            << "0,0,0,1 width 4";
        // The switch is the number 1 here and still counts as on.
        QTest::newRow("FreeType outline at least 2")
            << QByteArray(R"({"outline":1,"font":{"size":16}})") << "text_ft2_source"
            << "solid 1,1,1,1"
            << "0,0,0,1 width 2";
        QTest::newRow("GDI+ defaults") << QByteArray("{}") << "text_gdiplus_v2"
                                       << "solid 1,1,1,1"
                                       << "off";
        // 16711680 is 0x00FF0000, blue with an alpha byte of 0. Taken literally the text would be
        // invisible, so for GDI+ the opacity comes from its own key, which is full by default.
        QTest::newRow("GDI+ top byte 0 stays opaque") << QByteArray(R"({"color":16711680})") << "text_gdiplus"
                                                      << "solid 0,0,1,1"
                                                      << "off";
        QTest::newRow("GDI+ opacity over a full top byte")
            << QByteArray(R"({"color":4294901760,"opacity":50})") << "text_gdiplus"
            << "solid 0,0,1,0.5"
            << "off";
        // Qt's conversion from string to double accepts "nan" and "inf" as successful results. A
        // check for failed conversion alone would let them through, so these rows expect the
        // default instead.
        QTest::newRow("GDI+ opacity that is no number")
            << QByteArray(R"({"color":255,"opacity":"nan"})") << "text_gdiplus"
            << "solid 1,0,0,1"
            << "off";
        QTest::newRow("GDI+ gradient defaults") << QByteArray(R"({"color":255,"gradient":true})") << "text_gdiplus"
                                                << "linear 1,0,0,1@0 → 1,1,1,1@1 angle 90"
                                                << "off";
        // 65280 is 0x0000FF00, green, and its opacity of 25 becomes alpha 0.25. The direction is a
        // number written as a string and must be read as 45.
        QTest::newRow("GDI+ gradient settings")
            << QByteArray(R"({"color":255,"gradient":true,"gradient_color":65280,"gradient_opacity":25,)"
                          R"("gradient_dir":"45"})")
            << "text_gdiplus"
            << "linear 1,0,0,1@0 → 0,1,0,0.25@1 angle 45"
            << "off";
        QTest::newRow("GDI+ gradient direction that is no number")
            << QByteArray(R"({"gradient":true,"gradient_dir":"inf"})") << "text_gdiplus"
            << "linear 1,1,1,1@0 → 1,1,1,1@1 angle 90"
            << "off";
        // Only the text "true" is given, not a JSON boolean, and it must not be converted to one.
        QTest::newRow("GDI+ gradient switch as a string is off")
            << QByteArray(R"({"gradient":"true"})") << "text_gdiplus"
            << "solid 1,1,1,1"
            << "off";
        QTest::newRow("GDI+ outline defaults") << QByteArray(R"({"outline":true})") << "text_gdiplus"
                                               << "solid 1,1,1,1"
                                               << "0,0,0,1 width 2";
        // 4278255360 is 0xFF00FF00, green; the opacity of 40 becomes alpha 0.4.
        QTest::newRow("GDI+ outline settings")
            << QByteArray(R"({"outline":true,"outline_color":4278255360,"outline_opacity":40,"outline_size":6})")
            << "text_gdiplus"
            << "solid 1,1,1,1"
            << "0,1,0,0.4 width 6";
        QTest::newRow("GDI+ outline below 1") << QByteArray(R"({"outline":true,"outline_size":0.5})") << "text_gdiplus"
                                              << "solid 1,1,1,1"
                                              << "0,0,0,1 width 1";
        QTest::newRow("GDI+ outline size that is no number")
            << QByteArray(R"({"outline":true,"outline_size":"nan"})") << "text_gdiplus"
            << "solid 1,1,1,1"
            << "0,0,0,1 width 2";
    }

    void fills()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, kind);
        QFETCH(QString, fill);
        QFETCH(QString, stroke);
        const PackItem::TextItem item = PackItem::textContent(settings(json), kind);
        QCOMPARE(describe(item.content.style.fill), fill);
        QCOMPARE(describe(item.content.style.stroke), stroke);
        QCOMPARE(item.content.padding, 0.0);
    }

    void fonts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("unknown");

        QTest::newRow("defaults") << QByteArray("{}") << "System" << 48.0 << false << false << "";
        // Bit 1 of the flags means bold and bit 2 italic, so 3 sets both.
        QTest::newRow("flags 3") << QByteArray(R"({"font":{"flags":3}})") << "System" << 48.0 << true << true << "";
        QTest::newRow("flags 1") << QByteArray(R"({"font":{"flags":1}})") << "System" << 48.0 << true << false << "";
        QTest::newRow("flags 2 as text") << QByteArray(R"({"font":{"flags":"2"}})") << "System" << 48.0 << false << true
                                         << "";
        // -1e300 fits no 64-bit integer, and converting such a double directly is undefined
        // behaviour in C++. The expected result is that no flag is set.
        QTest::newRow("flags beyond 64 bits")
            << QByteArray(R"({"font":{"flags":-1e300}})") << "System" << 48.0 << false << false << "";
        QTest::newRow("size 4 becomes 8")
            << QByteArray(R"({"font":{"size":4}})") << "System" << 8.0 << false << false << "";
        QTest::newRow("size as text") << QByteArray(R"({"font":{"size":"72"}})") << "System" << 72.0 << false << false
                                      << "";
        QTest::newRow("size that is no number")
            << QByteArray(R"({"font":{"size":"nan"}})") << "System" << 48.0 << false << false << "";
        QTest::newRow("size at most 1000")
            << QByteArray(R"({"font":{"size":1e9}})") << "System" << 1000.0 << false << false << "";
        // This row and the next need DejaVu Serif installed on the machine that runs the test;
        // otherwise the family falls back to System and they fail.
        QTest::newRow("installed face") << QByteArray(R"({"font":{"face":"DejaVu Serif"}})") << "DejaVu Serif" << 48.0
                                        << false << false << "";
        // The lookup ignores letter case, but the style keeps the spelling of the settings, not
        // that of the installed font.
        QTest::newRow("installed face in other letter case")
            << QByteArray(R"({"font":{"face":"dejavu serif"}})") << "dejavu serif" << 48.0 << false << false << "";
        // The fallback to System is not silent: the requested name comes back in unknownFont.
        QTest::newRow("face not installed") << QByteArray(R"({"font":{"face":"NoSuchFace Pro"}})") << "System" << 48.0
                                            << false << false << "NoSuchFace Pro";
        // System is matched with exact case, unlike an installed face. The lower-case name is
        // therefore reported as unknown, although the resulting family is the same.
        QTest::newRow("system in lower case is no family")
            << QByteArray(R"({"font":{"face":"system"}})") << "System" << 48.0 << false << false << "system";
        QTest::newRow("font that is not an object")
            << QByteArray(R"({"font":"Arial"})") << "System" << 48.0 << false << false << "";
    }

    void fonts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, unknown);
        // Both kinds read the font object alike, so each row runs once for GDI+ and once for
        // FreeType.
        for (const QString &kind : {QStringLiteral("text_gdiplus_v2"), QStringLiteral("text_ft2_source_v2")}) {
            const PackItem::TextItem item = PackItem::textContent(settings(json), kind);
            const TextStyle &style = item.content.style;
            QCOMPARE(style.fontFamily, family);
            QCOMPARE(style.fontSize, size);
            QCOMPARE(style.bold, bold);
            QCOMPARE(style.italic, italic);
            // Having no unknown font is turned into an empty string, so that one QString column
            // covers both outcomes.
            QCOMPARE(item.unknownFont.value_or(QString()), unknown);
        }
    }

    void alignmentAndBackground_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("background");

        // The alignment travels as an int, so TextAlign needs no metatype declaration of its own.
        const int left = int(TextAlign::left), center = int(TextAlign::center), right = int(TextAlign::right);
        QTest::newRow("GDI+ center") << QByteArray(R"({"align":"center"})") << "text_gdiplus" << center << "clear";
        QTest::newRow("GDI+ right") << QByteArray(R"({"align":"right"})") << "text_gdiplus" << right << "clear";
        // Alignment names are matched with exact case, and a value that is not recognised falls
        // back to left, as does the number in the row after next.
        QTest::newRow("GDI+ Center is left")
            << QByteArray(R"({"align":"Center"})") << "text_gdiplus" << left << "clear";
        QTest::newRow("GDI+ align as a number") << QByteArray(R"({"align":1})") << "text_gdiplus" << left << "clear";
        QTest::newRow("FreeType is always left")
            << QByteArray(R"({"align":"right"})") << "text_ft2_source" << left << "clear";
        QTest::newRow("GDI+ background") << QByteArray(R"({"bk_opacity":50,"bk_color":4278190335})") << "text_gdiplus"
                                         << left << "solid 1,0,0,0.5";
        QTest::newRow("GDI+ background black by default")
            << QByteArray(R"({"bk_opacity":100})") << "text_gdiplus" << left << "solid 0,0,0,1";
        // An opacity of 0 must give a clear fill, not a solid one with alpha 0, even though a
        // colour is set.
        QTest::newRow("GDI+ background at 0 % is none")
            << QByteArray(R"({"bk_opacity":0,"bk_color":255})") << "text_gdiplus" << left << "clear";
        QTest::newRow("GDI+ background opacity that is no number")
            << QByteArray(R"({"bk_opacity":"nan"})") << "text_gdiplus" << left << "clear";
        QTest::newRow("FreeType has no background")
            << QByteArray(R"({"bk_opacity":100})") << "text_ft2_source" << left << "clear";
    }

    void alignmentAndBackground()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, kind);
        QFETCH(int, alignment);
        QFETCH(QString, background);
        const PackItem::TextItem item = PackItem::textContent(settings(json), kind);
        QCOMPARE(int(item.content.style.alignment), alignment);
        QCOMPARE(describe(item.content.background.fill), background);
        QCOMPARE(item.content.background.cornerRadius, 0.0);
        // The stroke is compared whole rather than through describe, so a changed colour or width
        // fails even while the stroke is disabled.
        QCOMPARE(item.content.background.stroke, Stroke());
    }

    void sizes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("lines");

        QTest::newRow("empty text is one blank line") << QByteArray("{}") << "text_gdiplus" << 1;
        QTest::newRow("one word") << QByteArray(R"({"text":"Hello"})") << "text_gdiplus" << 1;
        QTest::newRow("a trailing line feed adds a line") << QByteArray(R"({"text":"Hello\n"})") << "text_gdiplus" << 2;
        // The raw literal keeps the backslashes, and the JSON parser turns them into the actual
        // breaks. Three lines at size 30 are 3 × 30 × 1.25 = 112.5, so 113 high.
        QTest::newRow("the widest line counts")
            << QByteArray(R"({"text":"a\r\nA much longer line\u2028b","font":{"size":30}})") << "text_gdiplus" << 3;
        QTest::newRow("bold and italic") << QByteArray(R"({"text":"Wide Words","font":{"flags":3}})")
                                         << "text_ft2_source" << 1;
        QTest::newRow("an outline adds twice its width")
            << QByteArray(R"({"text":"Hi","outline":true,"outline_size":5})") << "text_gdiplus" << 1;
        QTest::newRow("a FreeType outline adds twice its width")
            << QByteArray(R"({"text":"Hi","outline":true,"font":{"size":96}})") << "text_ft2_source" << 1;
        QTest::newRow("text that is no string") << QByteArray(R"({"text":42})") << "text_gdiplus" << 1;
    }

    void sizes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, kind);
        QFETCH(int, lines);
        const PackItem::TextItem item = PackItem::textContent(settings(json), kind);
        // expectedSize counts lines with textLines as well, so a wrong split would shift both
        // sizes alike. The number in the row catches that.
        QCOMPARE(PackItem::textLines(item.content.text).size(), lines);
        QCOMPARE(item.size, expectedSize(item.content));
        // 4 is the fixed margin. A greater width proves that the measured text, even a single
        // blank, has a width at all; if measuring gave 0, the comparison above would still
        // succeed.
        QVERIFY(item.size.width() > 4);
    }

    // Widths the source fixes instead of the measured text, as OBS takes
    // them: a FreeType custom width only from 100 up; GDI+ extents in whole
    // pixels rounded up to an even number, 2 to 16,384 a side and at most
    // 4096 × 4096 in all.
    void fixedSizes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<QSizeF>>("fixed");
        QTest::addColumn<std::optional<double>>("customWidth");

        // An empty optional in the fixed column means that the size must follow the formula; an
        // empty one in the customWidth column means that the formula uses the measured text.
        const std::optional<QSizeF> measured;
        const std::optional<double> none;
        // The arguments are pasted into the JSON unchanged, so a caller can pass a bare number or,
        // with quotes of its own, a JSON string.
        const auto ft = [](const char *width) { return QByteArray(R"({"text":"Hi","custom_width":)") + width + "}"; };
        const auto extents = [](const char *cx, const char *cy) {
            return QByteArray(R"({"text":"Hi","extents":true,"extents_cx":)") + cx + R"(,"extents_cy":)" + cy + "}";
        };
        QTest::newRow("custom width 400: ceil(400 × 1.04 + 4)")
            << ft("400") << "text_ft2_source" << measured << std::optional(400.0);
        QTest::newRow("custom width 100") << ft("100") << "text_ft2_source_v2" << measured << std::optional(100.0);
        QTest::newRow("custom width as a string")
            << ft(R"("150")") << "text_ft2_source" << measured << std::optional(150.0);
        // Just below the threshold of 100 the width is dropped and the text is measured; it is not
        // raised to 100.
        QTest::newRow("custom width 99 has none") << ft("99") << "text_ft2_source" << measured << none;
        QTest::newRow("custom width 10 has none") << ft("10") << "text_ft2_source" << measured << none;
        QTest::newRow("custom width 0") << ft("0") << "text_ft2_source" << measured << none;
        QTest::newRow("custom width -500") << ft("-500") << "text_ft2_source" << measured << none;
        QTest::newRow("no custom width for GDI+") << ft("400") << "text_gdiplus" << measured << none;
        // Extents are the final size: neither the factor 1.04 nor the margin of 4 is added.
        QTest::newRow("extents") << extents("600", "200") << "text_gdiplus" << std::optional(QSizeF(600, 200)) << none;
        // The fraction is cut off before the step to an even number: 50.5 becomes 50 and stays
        // there. Rounding up first would give 51 and then 52.
        QTest::newRow("extents in whole pixels")
            << extents("300", R"("50.5")") << "text_gdiplus" << std::optional(QSizeF(300, 50)) << none;
        QTest::newRow("odd extents grow to even")
            << extents("301", "51") << "text_gdiplus_v2" << std::optional(QSizeF(302, 52)) << none;
        // A height of 0.5 still counts as an extent and is raised to 2, whereas the width of 0 in
        // a later row makes the text be measured.
        QTest::newRow("at least 2 a side")
            << extents("1", "0.5") << "text_gdiplus" << std::optional(QSizeF(2, 2)) << none;
        // 16,384 × 100 is far below the total allowed, so only the limit for one side acts here.
        QTest::newRow("at most 16,384 a side")
            << extents("20000", "100") << "text_gdiplus" << std::optional(QSizeF(16384, 100)) << none;
        // Both sides are within their own limit, but their product is not. The height is kept and
        // the width reduced: 4096 × 4096 / 6000 is 2796.2, cut to 2796, which is already even.
        QTest::newRow("at most 4096 × 4096 in all")
            << extents("8000", "6000") << "text_gdiplus" << std::optional(QSizeF(2796, 6000)) << none;
        QTest::newRow("extents of width 0 are measured") << extents("0", "50") << "text_gdiplus" << measured << none;
        QTest::newRow("extents that are off are measured")
            << QByteArray(R"({"text":"Hi","extents":false,"extents_cx":300,"extents_cy":50})") << "text_gdiplus"
            << measured << none;
    }

    void fixedSizes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, kind);
        QFETCH(std::optional<QSizeF>, fixed);
        QFETCH(std::optional<double>, customWidth);
        const auto item = PackItem::textContent(settings(json), kind);
        // The fixed size wins when the row has one. expectedSize is worked out in either case,
        // because value_or evaluates its argument first.
        QCOMPARE(item.size, fixed.value_or(expectedSize(item.content, customWidth)));
    }

    void emptyTextIsOneLineHigh()
    {
        // ceil(font size × 1.25).
        const auto empty = PackItem::textContent(settings(R"({"font":{"size":30}})"), QStringLiteral("text_gdiplus"));
        // 30 × 1.25 is 37.5, so the height is 38. Text without content must keep the height of one
        // line instead of collapsing to 0.
        QCOMPARE(empty.size.height(), std::ceil(30 * 1.25));
    }

    void textIsStoredAsRead()
    {
        // The spaces at both ends and the final line feed must survive, as trimming them would
        // change the measured width and the number of lines.
        const auto item
            = PackItem::textContent(settings(R"({"text":"  Hi there \n"})"), QStringLiteral("text_gdiplus_v2"));
        QCOMPARE(item.content.text, QStringLiteral("  Hi there \n"));
        QVERIFY(!item.shortened);
    }

    void longTextIsShortened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("shortened");

        const int limit = ImportLimits::maxTextCharacters;
        QTest::newRow("at the character limit") << QString(limit, u'x') << QString(limit, u'x') << false;
        QTest::newRow("one character more") << QString(limit + 1, u'x') << QString(limit, u'x') << true;
        // The emoji takes two UTF-16 units, so the text is one unit over the limit. Cutting
        // exactly at the limit would leave half a surrogate pair, so the whole character goes and
        // the result is one unit shorter than the limit.
        QTest::newRow("a character is not split in half")
            << QString(limit - 1, u'x') + QStringLiteral(u"\U0001F600") << QString(limit - 1, u'x') << true;

        // The lines are short numbers so that the line limit acts first. All of them joined must
        // stay within maxTextCharacters, or the character limit would cut these rows instead.
        QStringList lines;
        for (int i = 0; i < ImportLimits::maxTextLines; ++i)
            lines << QString::number(i);
        QTest::newRow("at the line limit") << lines.join(u'\n') << lines.join(u'\n') << false;
        // The break before the dropped line goes with it. If it stayed, the text would end in an
        // empty line and still be one over the limit.
        QTest::newRow("one line more") << (lines + QStringList{"cut"}).join(u'\n') << lines.join(u'\n') << true;
        // Counted as two breaks, CR LF would cut the text at about half its lines. The kept text
        // also shows that the pairs are not rewritten as single line feeds.
        QTest::newRow("CR LF counts once")
            << (lines + QStringList{"cut"}).join(QStringLiteral("\r\n")) << lines.join(QStringLiteral("\r\n")) << true;
    }

    void longTextIsShortened()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(bool, shortened);
        // The object is built directly, since the line breaks in these texts would have to be
        // escaped in JSON source.
        QJsonObject object;
        object.insert(QStringLiteral("text"), text);
        const auto item = PackItem::textContent(object, QStringLiteral("text_gdiplus"));
        QCOMPARE(item.content.text, kept);
        QCOMPARE(item.shortened, shortened);
        QVERIFY(PackItem::textLines(item.content.text).size() <= ImportLimits::maxTextLines);
    }
};

// Text is measured with fonts, which need a GUI application (offscreen).
QTEST_MAIN(TestPackText)
#include "tst_packtext.moc"
