/*
 * Checks the values an import produces and the texts made from them: a scene's one-line summary,
 * the sorted and shortened lines of import notes, and the comparison of strings by code point.
 * Each function ending in _data fills a table for the slot of the same name, which QtTest runs
 * once per row. That slot builds new objects from its row and compares the complete result, so
 * wording, order and cut-off points are all pinned down. Rows share nothing but constants and can
 * be added or moved freely.
 */
#include "Quorvel/importer/CodePointOrder.h"
#include "Quorvel/importer/ImportNotes.h"
#include "Quorvel/importer/PackScan.h"

#include <QTest>

using namespace quorvel;

// Lets QtTest keep this list in a table column and fetch it back. The macro has to stand at global
// scope, outside any namespace, and before the first use of the type as a column.
Q_DECLARE_METATYPE(QList<quorvel::PackItem::Kind>)

namespace {

// Sets only the kind and leaves every other field at its default. The kind is taken by value so
// that it can be moved into the item.
PackItem item(PackItem::Kind kind)
{
    PackItem packItem;
    packItem.kind = std::move(kind);
    return packItem;
}

// These are declared as the variant type and not as their alternatives, so that they can be listed
// together in one QList of kinds.
const PackItem::Kind image = PackItem::Image{QStringLiteral("/p/a.png")};
const PackItem::Kind video = PackItem::Video{QStringLiteral("/p/v.webm"), true};
const PackItem::Kind camera = PackItem::Camera{};
const PackItem::Kind text = PackItem::Text{};
const PackItem::Kind color = PackItem::Color{RGBA{1, 0, 0, 1}};

// Gives f0.png, f1.png and so on in numeric order. Up to ten names that is also their code point
// order; beyond ten it is not, since f10.png sorts before f2.png.
QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("f%1.png").arg(i);
    return list;
}

} // namespace

class TestPackModel : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void lines_data();
    void lines();
    void detailLines_data();
    void detailLines();
    void countingAddsUp();
    void codePointOrder_data();
    void codePointOrder();
    void valuesAndCanvasSizes();
};

// The first part counts items of all kinds, with "layer" in the singular for exactly one. Videos
// add a counted part, a webcam adds a part without a number, and a part that would be zero is left
// out.
void TestPackModel::summary_data()
{
    QTest::addColumn<QList<PackItem::Kind>>("kinds");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QList<PackItem::Kind>{} << "0 layers";
    QTest::newRow("one picture") << QList<PackItem::Kind>{image} << "1 layer";
    QTest::newRow("one webcam") << QList<PackItem::Kind>{camera} << "1 layer · webcam";
    QTest::newRow("one video") << QList<PackItem::Kind>{video} << "1 layer · 1 video";
    QTest::newRow("two videos and a picture") << QList<PackItem::Kind>{video, image, video} << "3 layers · 2 videos";
    // Two cameras and a picture make three layers, but the webcam is a yes-or-no remark and must
    // not turn into "2 webcams".
    QTest::newRow("two webcams once") << QList<PackItem::Kind>{camera, image, camera} << "3 layers · webcam";
    // Text and colour show up only in the total: five items give "5 layers", of which two are
    // videos and one is the camera.
    QTest::newRow("everything") << QList<PackItem::Kind>{text, video, camera, color, video}
                                << "5 layers · 2 videos · webcam";
}

void TestPackModel::summary()
{
    QFETCH(QList<PackItem::Kind>, kinds);
    QFETCH(QString, expected);
    PackScene scene;
    for (const PackItem::Kind &kind : kinds)
        scene.items << item(kind);
    // Hidden items count like visible ones.
    if (!scene.items.isEmpty())
        scene.items.first().visible = false;
    QCOMPARE(scene.summary(), expected);
}

void TestPackModel::lines_data()
{
    QTest::addColumn<QStringList>("counted");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("fonts");
    QTest::addColumn<QStringList>("expected");

    // The expected lines are put together from these two prefixes, so a change of wording is made
    // here once and not in each row.
    const QString missingLine = QStringLiteral("Files not found in the pack: ");
    const QString fontLine = QStringLiteral("Fonts not installed (using the system font): ");
    const QStringList eight = names(8);

    QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("three times once") << QStringList{"x", "x", "x"} << QStringList{} << QStringList{}
                                      << QStringList{"3 × x"};
    // Capital B (0x42) comes before a (0x61) and b (0x62), so the order depends neither on case
    // folding nor on the locale. The repeated "a" becomes one line with the count 2.
    QTest::newRow("counts sorted, upper case first")
        << QStringList{"b", "a", "B", "a"} << QStringList{} << QStringList{} << QStringList{"1 × B", "2 × a", "1 × b"};
    QTest::newRow("exactly eight missing")
        << QStringList{} << eight << QStringList{} << QStringList{missingLine + eight.join(", ")};
    // Eight names are written out and the rest only counted: 9 - 8 leaves "and 1 more". The row
    // above shows that exactly eight get no such ending.
    QTest::newRow("nine missing") << QStringList{} << names(9) << QStringList{}
                                  << QStringList{missingLine + eight.join(", ") + " and 1 more"};
    QTest::newRow("ten missing") << QStringList{} << names(10) << QStringList{}
                                 << QStringList{missingLine + eight.join(", ") + " and 2 more"};
    // Sorting has to come before the cut. The ten names sort to R, a, s, t, u, v, w, x, y, z, so y
    // and z are the two left out, although they were collected among the first.
    QTest::newRow("missing sorted before cut")
        << QStringList{} << QStringList{"z", "y", "x", "w", "v", "u", "t", "s", "R", "a"} << QStringList{}
        << QStringList{missingLine + "R, a, s, t, u, v, w, x and 2 more"};
    QTest::newRow("fonts listed, sorted") << QStringList{} << QStringList{} << QStringList{"Zed", "Alpha", "beta"}
                                          << QStringList{fontLine + "Alpha, Zed, beta"};
    // The full stop (0x2E) sorts before the digits, so f1.png precedes f10.png, and f10002.png
    // comes long before f2.png. With eight names shown, 20000 - 8 = 19992 remain.
    QTest::newRow("the first eight fonts, then how many more")
        << QStringList{} << QStringList{} << names(20000)
        << QStringList{fontLine
                       + "f0.png, f1.png, f10.png, "
                         "f100.png, f1000.png, f10000.png, f10001.png, "
                         "f10002.png and 19992 more"};
    // The missing name has 304 characters and is cut to 119 plus the ellipsis, 120 in all. In the
    // font name the line feed ends up as a space and the direction override vanishes, so one name
    // can neither break the line nor reorder it.
    QTest::newRow("long names cut, control characters gone")
        << QStringList{} << QStringList{QString(300, u'm') + ".png"} << QStringList{"Bad\n\u202EFont"}
        << QStringList{missingLine + QString(119, u'm') + u'…', fontLine + "Bad Font"};
    // U+FF5A sorts before U+1D49C by code point, after it by UTF-16 unit.
    QTest::newRow("above U+FFFF sorts last")
        << QStringList{QString::fromUtf8("\xF0\x9D\x92\x9C"), QString::fromUtf8("\xEF\xBD\x9A")} << QStringList{}
        << QStringList{}
        << QStringList{QString::fromUtf8("1 × \xEF\xBD\x9A"), QString::fromUtf8("1 × \xF0\x9D\x92\x9C")};
    // Counts come first, then missing files, then fonts. One entry of each is enough to show the
    // order.
    QTest::newRow("sections in order") << QStringList{"slideshow(s) imported as their first picture"}
                                       << QStringList{"logo.png"} << QStringList{"Fancy"}
                                       << QStringList{"1 × slideshow(s) imported as their first picture",
                                                      missingLine + "logo.png", fontLine + "Fancy"};
}

void TestPackModel::lines()
{
    QFETCH(QStringList, counted);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, fonts);
    QFETCH(QStringList, expected);

    // Fonts and missing files first: the lines' order does not follow the
    // order of collection.
    ImportNotes notes;
    for (const QString &font : fonts)
        notes.fonts.insert(font);
    for (const QString &name : missing)
        notes.missing.insert(name);
    // Counting goes through count(), which adds up repeats, whereas fonts and missing names are
    // inserted directly and appear once each.
    for (const QString &note : counted)
        notes.count(note);
    QCOMPARE(notes.lines(), expected);
}

// Notes that name what they are about (kinds of source left out): each kind
// lists its first eight, then how many more of other kinds, so that a pack
// of 20,000 kinds of source still gives a few lines.
void TestPackModel::detailLines_data()
{
    // A detail is written as "kind|detail" in one string, which keeps the table to a single column
    // for both parts.
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<int>("mirrored");
    QTest::addColumn<QStringList>("expected");

    const auto kinds = [](const QString &kind, int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << kind + '|' + QString::number(i);
        return list;
    };
    // The same kind with the same detail adds up to one line. A different detail of that kind
    // would get a line of its own.
    QTest::newRow("two of one kind, once") << QStringList{"unsupported source(s)|x", "unsupported source(s)|x"} << 0
                                           << QStringList{"2 × unsupported source(s) (x)"};
    QTest::newRow("exactly eight kinds") << kinds("k", 8) << 0
                                         << QStringList{"1 × k (0)", "1 × k (1)", "1 × k (2)", "1 × k (3)",
                                                        "1 × k (4)", "1 × k (5)", "1 × k (6)", "1 × k (7)"};
    // The list holds 20,001 entries but 20,000 different details, as detail 0 occurs twice. The
    // repeat raises that line's count to 2 and not the number of other kinds, which stays 20000 -
    // 8 = 19992.
    QTest::newRow("20,000 kinds") << kinds("unsupported source(s)", 20000) + QStringList{"unsupported source(s)|0"} << 0
                                  << QStringList{"2 × unsupported source(s) (0)",
                                                 "1 × unsupported source(s) (1)",
                                                 "1 × unsupported source(s) (10)",
                                                 "1 × unsupported source(s) (100)",
                                                 "1 × unsupported source(s) (1000)",
                                                 "1 × unsupported source(s) (10000)",
                                                 "1 × unsupported source(s) (10001)",
                                                 "1 × unsupported source(s) (10002)",
                                                 "and 19992 more unsupported source(s) of other kinds"};
    // Lines with details are sorted together with one another by kind and then by detail, whatever
    // the order of counting. An empty detail still gets its brackets.
    QTest::newRow("kinds sorted among the other counts")
        << QStringList{"b kinds|2", "b kinds|1", "a note|", "c note|"} << 0
        << QStringList{"1 × a note ()", "1 × b kinds (1)", "1 × b kinds (2)", "1 × c note ()"};
    QTest::newRow("details shown without control characters or direction overrides, cut")
        << QStringList{"k|a\u202E\tb", "k|" + QString(200, u'z')} << 0
        << QStringList{"1 × k (a b)", "1 × k (" + QString(119, u'z') + "…)"};
    // A mirrored count of 0, as in the rows above, adds no line; any real count goes after the
    // sorted lines.
    QTest::newRow("mirrored items after the counts")
        << QStringList{"k|x"} << 3 << QStringList{"1 × k (x)", "3 mirrored item(s) shown unmirrored"};
}

void TestPackModel::detailLines()
{
    QFETCH(QStringList, details);
    QFETCH(int, mirrored);
    QFETCH(QStringList, expected);
    ImportNotes notes;
    // The split is at the first bar only: the part before it is the kind, and everything after it
    // is the detail, further bars included.
    for (const QString &detail : details)
        notes.countDetail(detail.section(u'|', 0, 0), detail.section(u'|', 1));
    notes.mirrored = mirrored;
    QCOMPARE(notes.lines(), expected);
}

void TestPackModel::countingAddsUp()
{
    ImportNotes notes;
    // A new object has to start empty, or the counts checked below would prove nothing.
    QVERIFY(notes.counts.isEmpty() && notes.missing.isEmpty() && notes.fonts.isEmpty());
    notes.count(QStringLiteral("browser source(s) skipped"));
    notes.count(QStringLiteral("browser source(s) skipped"));
    QCOMPARE(notes.counts.value(QStringLiteral("browser source(s) skipped")), 2);
    QCOMPARE(notes.counts.size(), 1);
}

void TestPackModel::codePointOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");

    QTest::newRow("ASCII") << "a"
                           << "b" << true;
    QTest::newRow("upper before lower") << "Z"
                                        << "a" << true;
    QTest::newRow("prefix first") << "ab"
                                  << "abc" << true;
    QTest::newRow("equal") << "abc"
                           << "abc" << false;
    // The second string starts with the surrogate 0xD83D, which is smaller than 0xE000. Comparing
    // UTF-16 units would therefore put it first, while its code point U+1F600 is the larger one.
    QTest::newRow("BMP private use before astral")
        << QString::fromUtf8("\xEE\x80\x80") << QString::fromUtf8("\xF0\x9F\x98\x80") << true;
    QTest::newRow("astral after U+FFFD") << QString::fromUtf8("\xF0\x9F\x98\x80") << QString::fromUtf8("\xEF\xBF\xBD")
                                         << false;
    QTest::newRow("astral ordered among themselves")
        << QString::fromUtf8("\xF0\x9D\x92\x9C") << QString::fromUtf8("\xF0\x9F\x98\x80") << true;
}

void TestPackModel::codePointOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(codePointLess(a, b), less);
    // For different strings exactly one direction may be true. Equal strings are left out of this
    // check because both directions must then be false, as sorting requires of a strict order.
    if (a != b)
        QCOMPARE(codePointLess(b, a), !less);
}

void TestPackModel::valuesAndCanvasSizes()
{
    QCOMPARE(standardCanvasSizes(), (QList<QSizeF>{{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}}));

    // Every scene a reader makes is told apart by a fresh identifier.
    PackScene first;
    // Two default-constructed scenes must already differ, without anyone assigning an identifier.
    PackScene second;
    QVERIFY(!first.id.isNull());
    QVERIFY(first.id != second.id);

    // Values are copied, never shared.
    PackScan scan;
    scan.format = PackScan::Format::obs;
    first.items << item(image);
    scan.scenes << first;
    PackScan copy = scan;
    // The change reaches through two nested lists of the copy. Both lists and the item must
    // detach, or the original's item would be hidden as well.
    copy.scenes[0].items[0].visible = false;
    QVERIFY(scan.scenes[0].items[0].visible);
    QVERIFY(copy != scan);
    // Neither the canvas nor the temporary folder was set above, so these two checks pin the
    // defaults: 1920 × 1080 and no folder to remove.
    QCOMPARE(scan.canvas, QSizeF(1920, 1080));
    QVERIFY(!scan.temporaryFolder);
}

// No application object is created, so tests added here must not need an event loop or the font
// database.
QTEST_APPLESS_MAIN(TestPackModel)
#include "tst_packmodel.moc"
