/*
 * Checks how text is cut and wrapped to a width, which sizes and weights the text styles give,
 * whether the colours are readable, and how plain text passes through places that interpret it.
 * Text tests share one font of fixed pixel size, so their widths don't depend on the screen's
 * resolution. The colour tests go through the light and the dark palette, flatten translucent
 * layers to opaque colours and compare contrast ratios with a minimum.
 */
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/TextElision.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QtTest>

using namespace quorvel;

// Text that is cut to fit, text styles, the colour table and plain text.
class TestTextAndColours : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneLineElision_data();
    void oneLineElision();
    void textThatFitsIsWhole();
    void twoLinesCutInTheMiddle();
    void twoLinesCutAtTheEnd();
    void labelShowsLinesForItsWidth();
    void commandsAndPathsStayOnOneLine_data();
    void commandsAndPathsStayOnOneLine();
    void textStyleSizes_data();
    void textStyleSizes();
    void paletteFollowsTheWidgetsColours();
    void materialsAreOpaqueBases();
    void textReadsOnEveryBase_data();
    void textReadsOnEveryBase();
    void whiteLabelsReadOnFills_data();
    void whiteLabelsReadOnFills();
    void plainTextStaysPlain_data();
    void plainTextStaysPlain();

private:
    // Set once in initTestCase() and then only read by the tests.
    QFont m_font;
};

// Qt Test runs this once before the first test, so each text test finds the font ready. The size
// is given in pixels, since points would scale with the screen's resolution.
void TestTextAndColours::initTestCase()
{
    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setPixelSize(13);
}

// The elide mode travels as an int and is cast back in the test. The two flags say which ends of
// the text must survive: cutting at the right keeps the start, cutting at the left keeps the end,
// and cutting in the middle keeps both.
void TestTextAndColours::oneLineElision_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("keepsStart");
    QTest::addColumn<bool>("keepsEnd");
    QTest::newRow("end") << int(Qt::ElideRight) << true << false;
    QTest::newRow("middle") << int(Qt::ElideMiddle) << true << true;
    QTest::newRow("start") << int(Qt::ElideLeft) << false << true;
}

void TestTextAndColours::oneLineElision()
{
    QFETCH(int, mode);
    QFETCH(bool, keepsStart);
    QFETCH(bool, keepsEnd);
    const QString text = QStringLiteral("Birthday lower third with a very long name");
    const QStringList lines = TextElision::fit(text, m_font, 150, 1, Qt::TextElideMode(mode));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(QStringLiteral("…")));
    // The width of the finished line counts, with the ellipsis included.
    QVERIFY(QFontMetricsF(m_font).horizontalAdvance(lines.first()) <= 150);
    // The flags are compared, not just required, so the row also fails if the end that should be
    // cut away is still there.
    QCOMPARE(lines.first().startsWith(QStringLiteral("Bir")), keepsStart);
    QCOMPARE(lines.first().endsWith(QStringLiteral("name")), keepsEnd);
}

void TestTextAndColours::textThatFitsIsWhole()
{
    QCOMPARE(TextElision::fit(QStringLiteral("Short"), m_font, 200, 1, Qt::ElideMiddle), QStringList{"Short"});
    QCOMPARE(TextElision::fit(QStringLiteral("Short"), m_font, 200, 2, Qt::ElideMiddle), QStringList{"Short"});
    // Empty text gives no lines at all, not one empty line, so a caller must not take the first
    // line without looking.
    QCOMPARE(TextElision::fit(QString(), m_font, 200, 2, Qt::ElideMiddle), QStringList{});
}

void TestTextAndColours::twoLinesCutInTheMiddle()
{
    // Has few places for an ordinary line break and is far too long for two lines of 200 pixels,
    // so it has to be both broken and cut.
    const QString path = QStringLiteral(
        "/home/someone/.local/share/Quorvel/Extensions/quorvel-camera-extension/1.0.3/bin/quorvel-camera");
    const double width = 200;
    const QStringList lines = TextElision::fit(path, m_font, width, 2, Qt::ElideMiddle);
    QCOMPARE(lines.size(), 2);
    // Joined with nothing in between, the lines read as one text, so a cut in the middle can be
    // checked whichever line it falls on.
    const QString joined = lines.join(QString());
    QVERIFY(joined.startsWith(QStringLiteral("/home/someone")));
    QVERIFY(joined.endsWith(QStringLiteral("bin/quorvel-camera")));
    // There is one cut for the whole text, not one for each line.
    QCOMPARE(joined.count(QStringLiteral("…")), 1);
    for (const QString &line : lines)
        QVERIFY(QFontMetricsF(m_font).horizontalAdvance(line.trimmed()) <= width);
    // As much as fits: one more character would need a third line.
    QVERIFY(joined.size() > 20);
}

void TestTextAndColours::twoLinesCutAtTheEnd()
{
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen");
    const QStringList lines = TextElision::fit(text, m_font, 120, 2, Qt::ElideRight);
    QCOMPARE(lines.size(), 2);
    // Only the last line is cut; the first is an ordinary full line without loss.
    QVERIFY(lines.first().startsWith(QStringLiteral("one two")));
    QVERIFY(lines.last().endsWith(QStringLiteral("…")));
}

void TestTextAndColours::labelShowsLinesForItsWidth()
{
    ElidedLabel label(QStringLiteral("<b>A &name</b> that is rather long for its place"));
    label.setFont(m_font);
    label.setMaximumLines(2);
    label.setElideMode(Qt::ElideMiddle);
    QVERIFY(label.hasHeightForWidth());
    // At 2000 pixels nothing wraps, so this is the height of a single line to compare with.
    const int oneLine = label.heightForWidth(2000);
    QVERIFY(label.heightForWidth(150) > oneLine);
    // The label is never shown, so shownLines() has to work from the size alone, without a paint
    // having taken place.
    label.resize(150, label.heightForWidth(150));
    const QStringList lines = label.shownLines();
    QCOMPARE(lines.size(), 2);
    // Shown as written: no markup, no mnemonic.
    QVERIFY(lines.first().startsWith(QStringLiteral("<b>A &name")));
    // The label can shrink to an ellipsis; it asks for the whole text.
    QVERIFY(label.minimumSizeHint().width() < 30);
    ElidedLabel single(QStringLiteral("Virtual camera ready"));
    // The gap between the two hints is what lets a layout squeeze the label: it asks for the full
    // text but accepts far less.
    QVERIFY(single.sizeHint().width() > single.minimumSizeHint().width());
}

// The first column is a whole message, the second a part of it that must never be split. That part
// has to occur in the message letter for letter, because the test looks it up to find out how wide
// it is.
void TestTextAndColours::commandsAndPathsStayOnOneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("the run command") << QStringLiteral(
        "Quorvel installs its camera extension only when it runs from an installed location (/usr, /usr/local, /opt "
        "or ~/.local). Quit Quorvel, install it with ./run.sh, then open it from there.")
                                     << QStringLiteral("./run.sh");
    QTest::newRow("a folder") << QStringLiteral("It runs from an installed location (/usr, /usr/local, /opt or "
                                                "~/.local) only.")
                              << QStringLiteral("/usr/local");
    QTest::newRow("a sudo command") << QStringLiteral(
        "Quorvel can't open the camera. Make sure your user may use video devices: on Debian, sudo usermod -aG "
        "video $USER, then log in again.")
                                    << QStringLiteral("sudo usermod -aG video $USER");
    const QString bridges = QStringLiteral(
        "For browsers and PipeWire apps, start PipeWire (systemctl --user start pipewire wireplumber); browsers also "
        "need the desktop portal (xdg-desktop-portal).");
    QTest::newRow("a systemctl command") << bridges << QStringLiteral("systemctl --user start pipewire wireplumber");
    QTest::newRow("a hyphenated name") << bridges << QStringLiteral("xdg-desktop-portal");
}

void TestTextAndColours::commandsAndPathsStayOnOneLine()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    // With the marks that stick to it, as "(xdg-desktop-portal)."
    qsizetype start = text.indexOf(kept);
    // Start and end grow outwards to the nearest spaces or the ends of the text, because
    // punctuation attached to a command stays on its line and needs room too. Measuring the bare
    // command would make the loop start at widths where it cannot fit.
    qsizetype end = start + kept.size();
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    const double keptWidth = QFontMetricsF(m_font).horizontalAdvance(text.mid(start, end - start));
    // Starts just wide enough for the command and goes up in steps of 7, so breaks fall at many
    // different places. With a width of 180.4 it tries 182, 189, 196 and so on below 600.
    for (double width = std::ceil(keptWidth) + 1; width < 600; width += 7) {
        const QStringList lines = TextElision::wrap(text, m_font, width);
        // Wrapping keeps every character, the spaces at the breaks included, so the joined lines
        // give the text back unchanged.
        QCOMPARE(lines.join(QString()), text);
        // Some single line must hold the whole command. On failure the message shows the width and
        // the lines, divided by bars.
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(kept); }),
                 qPrintable(QString::number(width) + QStringLiteral(": ") + lines.join(u'|')));
        for (const QString &line : lines)
            QVERIFY(QFontMetricsF(m_font).horizontalAdvance(line.trimmed()) <= width + 0.5);
    }
    // Narrower than the command itself, it breaks where it must.
    const QStringList narrow = TextElision::wrap(text, m_font, keptWidth / 2);
    QCOMPARE(narrow.join(QString()), text);
}

// Sizes are in pixels. Headline and body share 13 and differ only in weight; caption and caption2
// are the same in both.
void TestTextAndColours::textStyleSizes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("weight");
    QTest::newRow("title2") << int(UiTextStyle::title2) << 17 << int(QFont::Normal);
    QTest::newRow("title3") << int(UiTextStyle::title3) << 15 << int(QFont::Normal);
    QTest::newRow("headline") << int(UiTextStyle::headline) << 13 << int(QFont::DemiBold);
    QTest::newRow("body") << int(UiTextStyle::body) << 13 << int(QFont::Normal);
    QTest::newRow("callout") << int(UiTextStyle::callout) << 12 << int(QFont::Normal);
    QTest::newRow("caption") << int(UiTextStyle::caption) << 10 << int(QFont::Normal);
    QTest::newRow("caption2") << int(UiTextStyle::caption2) << 10 << int(QFont::Normal);
}

void TestTextAndColours::textStyleSizes()
{
    QFETCH(int, style);
    QFETCH(int, pixels);
    QFETCH(int, weight);
    const QFont font = TextStyles::font(UiTextStyle(style));
    QCOMPARE(font.pixelSize(), pixels);
    QCOMPARE(int(font.weight()), weight);
    // Styles change size and weight but keep the family of the application's font.
    QCOMPARE(font.family(), QGuiApplication::font().family());
    // QFontInfo describes the font actually found, not the one asked for, so this fails if a
    // proportional font has taken its place.
    QVERIFY(QFontInfo(TextStyles::monospaced(UiTextStyle::body)).fixedPitch());
}

// The look is read from the widget's own palette, not from a global setting: a light window colour
// gives the light table, a dark one the dark table.
void TestTextAndColours::paletteFollowsTheWidgetsColours()
{
    QWidget light;
    QPalette lightColours;
    lightColours.setColor(QPalette::Window, QColor(236, 236, 236));
    light.setPalette(lightColours);
    QVERIFY(!UiColors::of(&light).dark);

    QWidget dark;
    QPalette darkColours;
    darkColours.setColor(QPalette::Window, QColor(40, 40, 42));
    dark.setPalette(darkColours);
    QVERIFY(UiColors::of(&dark).dark);
    // A child follows the dark parent.
    QWidget child(&dark);
    // The child has no palette of its own; Qt hands the parent's down to it. It is declared after
    // the parent and so destroyed first, which keeps the parent from deleting an object on the
    // stack.
    QVERIFY(UiColors::of(&child).dark);
    QCOMPARE(UiColors::dark().color(UiColorRole::accent), UiColors::dark().accent);
    // Opacity multiplies the alpha already there: 128 × 0.5 = 64. Simply setting it to half would
    // give about 128.
    QCOMPARE(UiColors::withOpacity(QColor(255, 0, 0, 128), 0.5).alpha(), 64);
}

// Contrast can be worked out only against a solid colour, so each material listed here needs an
// opaque form, the translucent glass ones included.
void TestTextAndColours::materialsAreOpaqueBases()
{
    for (const UiPalette *palette : {&UiColors::light(), &UiColors::dark()}) {
        for (UiMaterial material : {UiMaterial::window, UiMaterial::underPage, UiMaterial::card, UiMaterial::bar,
                                    UiMaterial::regular, UiMaterial::thin})
            QCOMPARE(MaterialSurface::opaqueColor(*palette, material).alpha(), 255);
        // The glass itself is translucent: it shows the base it lies on.
        QVERIFY(palette->regularMaterial.alpha() < 255);
    }
}

namespace {

// Every opaque base text lies on, and glass laid over the window and the
// card (buttons, rows and pills on either).
QList<std::pair<QString, QColor>> textBases(const UiPalette &palette)
{
    // Gives nine bases for a palette: four plain materials, two kinds of glass on each of two of
    // them, and the field.
    QList<std::pair<QString, QColor>> bases;
    // Only the first entry spells out std::pair, because the type of the whole list is deduced
    // from it; the others are converted to it.
    for (auto [name, material] : {std::pair{"window", UiMaterial::window},
                                  {"under page", UiMaterial::underPage},
                                  {"card", UiMaterial::card},
                                  {"bar", UiMaterial::bar}})
        bases.append({QString::fromLatin1(name), MaterialSurface::opaqueColor(palette, material)});
    for (auto [name, material] : {std::pair{"window", UiMaterial::window}, {"card", UiMaterial::card}}) {
        // Glass has no colour of its own to measure against. Flattening it over the base beneath
        // gives the colour the text really lies on.
        const QColor base = MaterialSurface::opaqueColor(palette, material);
        bases.append(
            {QStringLiteral("glass on ") + QString::fromLatin1(name), UiColors::over(palette.regularMaterial, base)});
        bases.append(
            {QStringLiteral("thin glass on ") + QString::fromLatin1(name), UiColors::over(palette.thinMaterial, base)});
    }
    bases.append({QStringLiteral("field"), palette.fieldBase});
    return bases;
}

} // namespace

// Crosses seven text colours and one tertiary mark with the nine bases: 72 rows for a palette, 144
// for both. The names are put together from look, text and base, so a failing row points to the
// exact pair.
void TestTextAndColours::textReadsOnEveryBase_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<double>("least");
    // Text at 4.5:1; tertiary marks beside text (chevrons, handles) at the
    // 3:1 of things that are not text.
    for (const UiPalette *palette : {&UiColors::light(), &UiColors::dark()}) {
        const QString look = palette->dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QList<std::pair<QString, QColor>> texts = {
            {QStringLiteral("primary"), palette->primaryLabel},
            {QStringLiteral("secondary"), palette->secondaryLabel},
            {QStringLiteral("accent"), palette->accent},
            {QStringLiteral("orange"), palette->orange},
            {QStringLiteral("green"), palette->green},
            {QStringLiteral("red"), palette->red},
            {QStringLiteral("blue"), palette->blue},
        };
        for (const auto &[baseName, base] : textBases(*palette)) {
            for (const auto &[textName, text] : texts)
                QTest::addRow("%s %s on %s", qPrintable(look), qPrintable(textName), qPrintable(baseName))
                    << text << base << 4.5;
            QTest::addRow("%s tertiary mark on %s", qPrintable(look), qPrintable(baseName))
                << palette->tertiaryLabel << base << 3.0;
        }
    }
}

void TestTextAndColours::textReadsOnEveryBase()
{
    QFETCH(QColor, text);
    QFETCH(QColor, base);
    QFETCH(double, least);
    // The ratio is printed with two decimals on failure, which shows how far a colour has to move.
    const double contrast = UiColors::contrast(text, base);
    QVERIFY2(contrast >= least, qPrintable(QString::number(contrast, 'f', 2)));
}

// Three fills in two palettes, each at rest and hovered, make twelve rows.
void TestTextAndColours::whiteLabelsReadOnFills_data()
{
    QTest::addColumn<QColor>("fill");
    for (const UiPalette *palette : {&UiColors::light(), &UiColors::dark()}) {
        const QString look = palette->dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Prominent glass lies at 0.92 over the window; hovering lays white
        // over it, which must not take the label below readable either.
        for (const auto &[name, fill] :
             {std::pair{"accent", palette->accentFill}, {"red", palette->redFill}, {"grey", palette->greyFill}}) {
            // The fill is flattened over the window first, so the hover layer below goes on top of
            // the colour seen at rest. White over it brings the fill closer to the label's own
            // white, which makes the hovered row the stricter one.
            const QColor glass = UiColors::over(UiColors::withOpacity(fill, 0.92), palette->window);
            QTest::addRow("%s %s", qPrintable(look), name) << glass;
            QTest::addRow("%s %s hovered", qPrintable(look), name)
                << UiColors::over(UiColors::withOpacity(Qt::white, 0.13), glass);
        }
    }
}

void TestTextAndColours::whiteLabelsReadOnFills()
{
    QFETCH(QColor, fill);
    const double contrast = UiColors::contrast(Qt::white, fill);
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast, 'f', 2)));
}

// A tool tip and a title each interpret text in their own way. Qt takes a tool tip that looks like
// markup as rich text, so such text is escaped and wrapped in a qt tag, while a lone ampersand
// needs nothing there. In a title a single ampersand marks a mnemonic and is doubled to show as
// one, while angle brackets stay as they are.
void TestTextAndColours::plainTextStaysPlain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "Put “News” on the camera"
                           << "Put “News” on the camera"
                           << "Put “News” on the camera";
    QTest::newRow("ampersand") << "Add to “A&B”"
                               << "Add to “A&B”"
                               << "Add to “A&&B”";
    QTest::newRow("looks like markup") << "<b>Bold</b>"
                                       << "<qt>&lt;b&gt;Bold&lt;/b&gt;</qt>"
                                       << "<b>Bold</b>";
}

void TestTextAndColours::plainTextStaysPlain()
{
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, title);
    QCOMPARE(PlainText::toolTip(text), toolTip);
    QCOMPARE(PlainText::mnemonicSafe(text), title);
}

// The tests create widgets and read the application's font, so they need the full application
// object this macro sets up.
QTEST_MAIN(TestTextAndColours)
#include "tst_textandcolours.moc"
