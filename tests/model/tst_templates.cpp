/*
 * Checks the values of the template model in memory: the text a ticker shows, when a background
 * paints, which assets a template names, and how templates are copied, compared and hashed. Table
 * tests come in pairs. The slot ending in _data adds rows, and Qt Test then runs the slot without
 * that ending once per row, where QFETCH reads the columns by their names. No fixture state is
 * shared, so a test can be changed without touching the others.
 */
#include "Quorvel/model/Template.h"

#include <QtTest>

using namespace quorvel;

namespace {

// Two calls with the same asset give two layers that name one picture, which the test of repeated
// ids needs. The content goes into the layer as its ImageContent case.
Layer imageLayer(const QString &asset)
{
    ImageContent image;
    image.assetID = asset;
    return Layer(QStringLiteral("Picture"), image, LayerFrame{0, 0, 100, 100});
}

} // namespace

class TestTemplates : public QObject {
    Q_OBJECT
private slots:
    void tickerDisplayText_data();
    void tickerDisplayText();
    void backgroundVisibility_data();
    void backgroundVisibility();
    void assetIDsKeepOrderAndRepeats();
    void duplicateGetsFreshIdentity();
    void equalityCoversEveryField_data();
    void equalityCoversEveryField();
    void contentCasesAreOrdered();
    void newValues();
};

// The text is split at line breaks, the lines are trimmed, blank ones are dropped, and the
// separator follows every line that is left, the last one included. "  A  \n\n\r\nB" with " | "
// leaves A and B and so gives "A | B | ".
void TestTemplates::tickerDisplayText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    const QString bullet = QStringLiteral("   \u2022   ");
    // With no line left the result is one space, not an empty string and not a lone separator.
    QTest::newRow("empty") << QString() << bullet << QStringLiteral(" ");
    QTest::newRow("two line feeds") << QStringLiteral("\n\n") << bullet << QStringLiteral(" ");
    QTest::newRow("spaces and tabs only") << QStringLiteral("  \t \n\t") << bullet << QStringLiteral(" ");
    QTest::newRow("mixed breaks") << QStringLiteral("  A  \n\n\r\nB") << QStringLiteral(" | ")
                                  << QStringLiteral("A | B | ");
    QTest::newRow("CR LF is one break") << QStringLiteral("A\r\nB") << QStringLiteral("/") << QStringLiteral("A/B/");
    QTest::newRow("unicode breaks") << QStringLiteral("A\u2028B\u0085C\u2029D\u000BE\u000CF") << QStringLiteral(",")
                                    << QStringLiteral("A,B,C,D,E,F,");
    // Trimming touches only the ends of a line; the double space inside stays.
    QTest::newRow("inner spaces kept") << QStringLiteral("Breaking  news here") << QStringLiteral(" - ")
                                       << QStringLiteral("Breaking  news here - ");
    // A line holding only a no-break space counts as blank. Were it kept, the result would begin
    // with a stray ";".
    QTest::newRow("no-break space line dropped")
        << QStringLiteral("\u00A0\nA") << QStringLiteral(";") << QStringLiteral("A;");
    // An em space in front and a no-break space behind are both trimmed, so trimming can't be
    // limited to ASCII blanks.
    QTest::newRow("trim unicode spaces") << QStringLiteral("\u2003A\u00A0") << QStringLiteral(";")
                                         << QStringLiteral("A;");
}

void TestTemplates::tickerDisplayText()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    TickerContent ticker;
    ticker.text = text;
    ticker.separator = separator;
    QCOMPARE(ticker.displayText(), expected);
}

void TestTemplates::backgroundVisibility_data()
{
    QTest::addColumn<TemplateBackground>("background");
    QTest::addColumn<bool>("visible");

    TemplateBackground none;
    QTest::newRow("none with opaque fill") << none << false;
    TemplateBackground imageNoAsset;
    imageNoAsset.kind = BackgroundKind::image;
    QTest::newRow("image without asset") << imageNoAsset << false;
    // What counts for an image is that an id is present, not what it holds. The row above leaves
    // the optional unset and is invisible; setting it to a null string makes the background
    // visible.
    TemplateBackground imageEmptyAsset = imageNoAsset;
    imageEmptyAsset.assetID = QString();
    QTest::newRow("image with empty asset id") << imageEmptyAsset << true;
    // For the color kind the fill decides, even when it is a gradient: its single stop has alpha
    // 0, so nothing would show.
    TemplateBackground colorLinear;
    colorLinear.kind = BackgroundKind::color;
    colorLinear.fill = Fill::linear({RGBA{0, 0, 0, 0}}, 0);
    QTest::newRow("color kind holding a clear gradient") << colorLinear << false;
    // Only the kind is changed here, so the default fill is a visible one. That shows the first
    // row is invisible because of its kind and not because of its fill.
    TemplateBackground color;
    color.kind = BackgroundKind::color;
    QTest::newRow("color") << color << true;
    TemplateBackground gradient;
    gradient.kind = BackgroundKind::gradient;
    gradient.fill = Fill::none();
    QTest::newRow("gradient kind with clear fill") << gradient << false;
}

void TestTemplates::backgroundVisibility()
{
    QFETCH(TemplateBackground, background);
    QFETCH(bool, visible);
    QCOMPARE(background.isVisible(), visible);
}

// Ids come in layer order without removing repeats, and the background's id comes last. The camera
// layer and the image layer without an asset add nothing.
void TestTemplates::assetIDsKeepOrderAndRepeats()
{
    Template tpl(QStringLiteral("Assets"));
    tpl.layers << imageLayer(QStringLiteral("a.png")) << imageLayer(QStringLiteral("a.png"));
    VideoContent video;
    video.assetID = QStringLiteral("v.mov");
    Layer hiddenVideo(QStringLiteral("Video"), video, LayerFrame{});
    // Hiding a layer doesn't take its asset off the list.
    hiddenVideo.isHidden = true;
    tpl.layers << hiddenVideo;
    tpl.layers << Layer(QStringLiteral("Camera"), CameraContent{}, LayerFrame{});
    tpl.layers << Layer(QStringLiteral("Empty"), ImageContent{}, LayerFrame{});
    QCOMPARE(tpl.assetIDs(), (QStringList{"a.png", "a.png", "v.mov"}));

    TemplateBackground background;
    // A color background doesn't paint a picture, yet the id it still holds is listed.
    background.kind = BackgroundKind::color;
    background.assetID = QStringLiteral("bg.png");
    tpl.background = background;
    QCOMPARE(tpl.assetIDs(), (QStringList{"a.png", "a.png", "v.mov", "bg.png"}));
}

// A duplicate gets new ids for itself and its layers, loses the hotkey and the library id, and
// keeps the rest. The source sets all of these first, so that a field wrongly kept or dropped
// shows up.
void TestTemplates::duplicateGetsFreshIdentity()
{
    Template source(QStringLiteral("Intro"));
    source.hotkey = Hotkey{18, 0x100, QStringLiteral("Ctrl+1")};
    source.libraryID = QStringLiteral("lower-third");
    source.folder = QStringLiteral("Shows");
    // Differs from the 0.4 of a new template, so a copy that fell back to the default would fail.
    source.transitionDuration = 1.2;
    source.background = TemplateBackground{};
    source.layers << imageLayer(QStringLiteral("x.png")) << Layer(QStringLiteral("Shape"), ShapeContent{}, {});

    const Template copy = source.duplicated();
    QCOMPARE(copy.name, QStringLiteral("Intro Copy"));
    QVERIFY(copy.id != source.id);
    QVERIFY(!copy.hotkey);
    QVERIFY(!copy.libraryID);
    QCOMPARE(copy.folder, source.folder);
    QCOMPARE(copy.background, source.background);
    QCOMPARE(copy.transitionDuration, 1.2);
    QCOMPARE(copy.layers.size(), 2);
    QVERIFY(copy.layers[0].id != copy.layers[1].id);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(copy.layers[i].id != source.layers[i].id);
        // Giving the copied layer its source's id removes the one permitted difference. The
        // comparison of whole layers then catches a change in any other field that equality
        // covers.
        Layer same = copy.layers[i];
        same.id = source.layers[i].id;
        QCOMPARE(same, source.layers[i]); // stop ids and every other field kept
    }
    QVERIFY(copy != source);
}

// Each changed row starts again from base, ids included, and alters one thing, so a failing row
// names the field that equality missed.
void TestTemplates::equalityCoversEveryField_data()
{
    QTest::addColumn<Template>("base");
    QTest::addColumn<Template>("changed");
    QTest::addColumn<bool>("equal");
    Template base(QStringLiteral("Base"));
    base.layers << Layer(QStringLiteral("Name"), TextContent{}, LayerFrame{1, 2, 3, 4});
    base.hotkey = Hotkey{1, 2, QStringLiteral("A")};

    QTest::newRow("copy") << base << Template(base) << true;
    Template t = base;
    // 0.0 and -0.0 compare equal but differ in their bits. The hash has to treat them alike too,
    // since equalityCoversEveryField compares hashes for equal rows.
    t.layers[0].rotation = -0.0;
    QTest::newRow("negative zero rotation") << base << t << true;
    t = base;
    t.folder = QStringLiteral("F");
    QTest::newRow("folder") << base << t << false;
    t = base;
    t.layers[0].name = QStringLiteral("Other");
    QTest::newRow("layer name") << base << t << false;
    t = base;
    t.layers[0].id = QUuid::createUuid();
    QTest::newRow("layer id") << base << t << false;
    t = base;
    // The display text counts for equality even though sameKeys ignores it.
    t.hotkey->display = QStringLiteral("B");
    QTest::newRow("hotkey display") << base << t << false;
    t = base;
    // Relies on the default text fill having at least one stop. Its colour and place stay the
    // same; only its identity changes.
    std::get<TextContent>(t.layers[0].content).style.fill.stops[0].id = QUuid::createUuid();
    QTest::newRow("stop id") << base << t << false;
    t = base;
    t.layers[0].content = ImageContent{};
    QTest::newRow("content case") << base << t << false;
    t = base;
    t.background = TemplateBackground{};
    QTest::newRow("background present") << base << t << false;
    t = base;
    // The added layer is an exact copy, id included, so only the length of the list differs.
    t.layers << t.layers[0];
    QTest::newRow("extra layer") << base << t << false;
}

void TestTemplates::equalityCoversEveryField()
{
    QFETCH(Template, base);
    QFETCH(Template, changed);
    QFETCH(bool, equal);
    QCOMPARE(base == changed, equal);
    // Equal values must have equal hashes. Different values may collide, so nothing is asked of
    // the hashes in the other rows.
    if (equal)
        QCOMPARE(hashValue(base), hashValue(changed));
    // Shortcuts with the same keys are one registration whatever their text.
    QVERIFY(base.hotkey->sameKeys(Hotkey{1, 2, QStringLiteral("other")}));
}

// Name and index must convert both ways in exactly this order, for example "clock" to 4 and 4 to
// "clock". Reordering the cases of the content type breaks this test.
void TestTemplates::contentCasesAreOrdered()
{
    const QStringList names{"shape", "text", "image", "ticker", "clock", "video", "camera"};
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(contentCaseName(std::size_t(i)), names[i]);
        QCOMPARE(contentCaseIndex(names[i]), i);
    }
    // Names are matched with their case, and an unknown name gives -1.
    QCOMPARE(contentCaseIndex(QStringLiteral("Shape")), -1);
    // Same values in different cases are different contents.
    ImageContent image;
    VideoContent video;
    QVERIFY(LayerContent(image) != LayerContent(video));
    // Both contents are defaults, so the hash has to take in which case is held and not just the
    // fields.
    QVERIFY(hashValue(LayerContent(ImageContent{})) != hashValue(LayerContent(CameraContent{})));
}

void TestTemplates::newValues()
{
    const Template tpl(QStringLiteral("New"));
    QVERIFY(tpl.layers.isEmpty());
    QVERIFY(!tpl.background);
    QCOMPARE(tpl.transitionDuration, 0.4);
    const Layer layer(QStringLiteral("L"), ShapeContent{}, LayerFrame{10, 20, 30, 40});
    QVERIFY(!layer.isHidden);
    QCOMPARE(layer.opacity, 1.0);
    QCOMPARE(layer.rotation, 0.0);
    QCOMPARE(layer.fadeIn + layer.fadeDelay, 0.0);
    QVERIFY(!layer.shadow.enabled);

    const TickerContent ticker;
    // The default text has three headlines, and the separator follows the third as well.
    QCOMPARE(ticker.displayText(),
             QStringLiteral("Welcome to the call   \u2022   Quorvel is live   \u2022   "
                            "Add your own headlines in the editor   \u2022   "));
    QCOMPARE(ClockContent::presets().size(), 11);
    // Presets are reached by position, so this pins the eighth one as well as its format.
    QCOMPARE(ClockContent::presets()[7].format, QStringLiteral("EEE d MMM \u00B7 HH:mm"));
}

// A QCoreApplication is enough, as nothing here opens a window. The moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
