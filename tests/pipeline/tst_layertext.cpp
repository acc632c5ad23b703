/*
 * Draws text, clock, camera and ticker layers into small bitmaps and checks which pixels carry
 * ink, alongside direct checks of the font, measuring, word splitting and fitting functions
 * beneath them. Pixel tests mostly go through two helpers: one rasterizes an area at a scale, the
 * other puts a single text call inside it. Expected positions are worked out from measured text
 * metrics or from known proportions of the font, so the fonts have to be registered before the
 * first test runs. Tables of rows feed the tests that repeat one check with different values.
 */
#include "tests/pipeline/PixelProbe.h"

#include "Quorvel/pipeline/LayerBitmap.h"
#include "Quorvel/pipeline/LayerPainter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

#include <cmath>
#include <thread>

using namespace quorvel;
using namespace pixelprobe;

namespace {

// Numbers such as the 116.4 point line height, and the tolerances around the ink, hold for this
// family's glyphs; another family would need them worked out again.
const QString family = QStringLiteral("DejaVu Sans");

// Plain baseline style: white fill, no outline, regular weight. White over a transparent or dark
// ground lets the tests find glyph pixels by alpha or by the red channel. Tests that need an
// outline or another fill change the returned copy.
TextStyle dejaVu(double size, TextAlign alignment = TextAlign::left)
{
    TextStyle style;
    style.fontFamily = family;
    style.fontSize = size;
    style.bold = false;
    style.italic = false;
    style.alignment = alignment;
    style.fill = Fill::solid(RGBA{1, 1, 1, 1});
    style.stroke.enabled = false;
    return style;
}

// Returns a null image when rasterizing gives no bitmap. The bitmap's origin is dropped, so
// coordinates in the result count from the image's own corner, in pixels; with a scale other than
// 1 they must be divided by it to get back to points.
QImage paint(const QRectF &area, double scale, const std::function<void(QPainter &)> &draw)
{
    const std::optional<LayerBitmap> bitmap = LayerBitmap::rasterize(area, scale, draw);
    return bitmap ? bitmap->image : QImage();
}

// Takes two rectangles on purpose: `rect` is the box the text is laid out in, `area` the part of
// the plane that is rasterized. Making `area` larger than `rect` keeps overflow and outlines
// visible to the checks. The same `scale` goes to the bitmap and to the text call, so both agree
// on the pixel size.
QImage paintText(const QString &text, const TextStyle &style, bool oneLine, bool autoFit, const QRectF &rect,
                 const QRectF &area, double scale = 1)
{
    return paint(area, scale,
                 [&](QPainter &p) { LayerPainter::drawText(text, style, p, oneLine, autoFit, rect, scale); });
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot named like a test plus `_data`
// is not a test itself: it fills the table, and the test then runs once per row.
class TestLayerText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fontFollowsTheStyle();
    void measuredWidthGrowsWithSize();
    void measuringWorksOnWorkerThreads();
    void splitWords_data();
    void splitWords();
    void fitText_data();
    void fitText();
    void outlineShrinksWithTheText();
    void alignmentMovesTheInk_data();
    void alignmentMovesTheInk();
    void severalLinesAreCentredAsABlock();
    void overflowIsCutAtTheGlyphMargin();
    void outlineReachesBeyondTheGlyphs();
    void gradientRunsAcrossTheTextRectangle();
    void nothingToDrawDrawsNothing();
    void textLayerDrawsBoxAndPaddedText();
    void clockLayerDrawsTheGivenText();
    void cameraPlaceholderLabel();
    void hugeOutlineStaysWithinTheBitmap();
    void tickerStrip_data();
    void tickerStrip();
};

// Qt Test calls this before the tests, and a failure here stops them from running. That is wanted,
// because with a substitute font the measured widths and ink positions would mean nothing.
void TestLayerText::initTestCase()
{
    for (const char *file :
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}) {
        const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(file);
        // addApplicationFont returns -1 when a file can't be loaded; the path is the failure
        // message, so it is plain which of the four styles is absent.
        QVERIFY2(QFontDatabase::addApplicationFont(path) >= 0, qPrintable(path));
    }
}

void TestLayerText::fontFollowsTheStyle()
{
    TextStyle style = dejaVu(20);
    QFont font = LayerPainter::font(style);
    // QFont only repeats the family that was asked for. QFontInfo reports the one actually
    // matched, so this line also proves that the registered font is in use.
    QCOMPARE(QFontInfo(font).family(), family);
    QCOMPARE(font.pointSizeF(), 20.0);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic());

    style.bold = true;
    style.italic = true;
    font = LayerPainter::font(style);
    QCOMPARE(font.weight(), QFont::Bold);
    QVERIFY(font.italic());
    QVERIFY(QFontInfo(font).bold());
    QVERIFY(QFontInfo(font).italic());

    // Sizes below one point are raised to 1, so 0.5 comes back as 1.0.
    style.fontSize = 0.5;
    QCOMPARE(LayerPainter::font(style).pointSizeF(), 1.0);

    const QString desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // Both the name "System" and an empty name stand for the desktop's general font. The expected
    // family is asked from the platform, as it differs between machines.
    for (const QString &name : {QStringLiteral("System"), QString()}) {
        style.fontFamily = name;
        QCOMPARE(LayerPainter::font(style).family(), desktop);
    }
}

void TestLayerText::measuredWidthGrowsWithSize()
{
    const QString text = QStringLiteral("Quorvel on air");
    // Zero marks the first pass, where there is no earlier width to divide by; the ratio check
    // starts with 16 against 8 points.
    double previous = 0;
    for (double size : {8.0, 16.0, 32.0, 64.0}) {
        const LayerPainter::TextLineMetrics metrics = LayerPainter::measureLine(text, dejaVu(size));
        QVERIFY(metrics.width > previous);
        QVERIFY(metrics.ascent > 0 && metrics.descent > 0);
        if (previous > 0) // unhinted: twice the size, twice the width
            QVERIFY2(qAbs(metrics.width / previous - 2) < 0.01, qPrintable(QString::number(metrics.width / previous)));
        previous = metrics.width;
    }
    // Fractional sizes measure as such; fonts themselves come in whole pixel
    // sizes, which would make a shrinking text jump.
    const double at20 = LayerPainter::measureLine(text, dejaVu(20)).width;
    const double at20quarter = LayerPainter::measureLine(text, dejaVu(20.25)).width;
    // The expected ratio is 20.25 / 20 = 1.0125. Rounding the size to 20 would give 1, off by
    // 0.0125 and well outside the tolerance of 0.001.
    QVERIFY2(qAbs(at20quarter / at20 - 20.25 / 20) < 1e-3, qPrintable(QString::number(at20quarter / at20)));
    // The layout's point is a design point, whatever the screen's resolution:
    // DejaVu Sans's ascent is 0.928 and its descent 0.236 of the size.
    const LayerPainter::TextLineMetrics hundred = LayerPainter::measureLine(text, dejaVu(100));
    QVERIFY2(qAbs(hundred.ascent + hundred.descent - 116.4) < 1.5,
             qPrintable(QString::number(hundred.ascent + hundred.descent)));
    // Trailing spaces count; a tab is as wide as the layout makes it.
    QVERIFY(LayerPainter::measureLine(text + QLatin1String("  "), dejaVu(20)).width
            > LayerPainter::measureLine(text, dejaVu(20)).width);
}

// Measuring must not depend on the GUI thread: a worker has to get the same width as the main
// thread for the same text and style.
void TestLayerText::measuringWorksOnWorkerThreads()
{
    const TextStyle style = dejaVu(31);
    const double here = LayerPainter::measureLine(QStringLiteral("Imported title"), style).width;
    double there = 0;
    std::thread worker([&] { there = LayerPainter::measureLine(QStringLiteral("Imported title"), style).width; });
    // The join comes before the comparison because it makes the worker's write to `there` visible
    // here; reading earlier would be a data race.
    worker.join();
    QCOMPARE(there, here);
}

// Leading, trailing and repeated separators must not yield empty words, and CR LF counts as one
// gap. Tabs and no-break spaces stay inside a word, so wrapping can't break a line there.
void TestLayerText::splitWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("spaces") << QStringLiteral("  one two  three ") << QStringList{"one", "two", "three"};
    QTest::newRow("CR LF") << QStringLiteral("one\r\ntwo") << QStringList{"one", "two"};
    QTest::newRow("line separator") << QStringLiteral("one\u2028two\u0085three") << QStringList{"one", "two", "three"};
    QTest::newRow("tab does not split") << QStringLiteral("one\ttwo") << QStringList{"one\ttwo"};
    QTest::newRow("no-break space does not split") << QStringLiteral("one\u00A0two") << QStringList{"one\u00A0two"};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestLayerText::splitWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(LayerPainter::splitWords(text), words);
}

// Fitting multiplies the size by 0.94 until the text fits, it reaches 6 points or less, or 40
// steps are done. The rows sit on both sides of each limit: about half a point of excess width and
// somewhere between 107 % and 110 % of the box height are tolerated.
void TestLayerText::fitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<double>("widthOverMeasured"); // box width = measured width at `size` + this
    QTest::addColumn<double>("heightFactor"); // box height = (ascent + descent) × this
    QTest::addColumn<double>("expected"); // 0: shrunk below `size`, no exact value
    const QString title = QStringLiteral("Breaking news");
    QTest::newRow("fits") << title << 40.0 << true << 10.0 << 1.5 << 40.0;
    QTest::newRow("0.4 too wide fits") << title << 40.0 << true << -0.4 << 1.5 << 40.0;
    QTest::newRow("0.6 too wide shrinks") << title << 40.0 << true << -0.6 << 1.5 << 40.0 * 0.94;
    QTest::newRow("107 % of the height fits") << title << 40.0 << true << 10.0 << 1 / 1.07 << 40.0;
    // One step is enough here: 110 % × 0.94 = 103.4 % of the box height, back within the
    // tolerance, so 37.6 points are expected.
    QTest::newRow("110 % of the height shrinks") << title << 40.0 << true << 10.0 << 1 / 1.10 << 40.0 * 0.94;
    QTest::newRow("6 points never shrink") << title << 6.0 << true << -100.0 << 0.1 << 6.0;
    // No size fits this box, so the lower limit ends the loop: 37 steps give about 6.08 points,
    // still above 6, and the 38th gives about 5.72. The result may thus lie a little under 6.
    QTest::newRow("60 points stop at the first size of 6 or less")
        << title << 60.0 << true << -1e9 << 1.0 << 60.0 * std::pow(0.94, 38);
    // Here the step count ends the loop first: after 40 steps the size is still about 8.4 points,
    // above the lower limit, and the text is left too wide.
    QTest::newRow("100 points stop after 40 sizes")
        << title << 100.0 << true << -1e9 << 1.0 << 100.0 * std::pow(0.94, 40);
    // With several lines allowed, a text wider than the box keeps its size as long as its words
    // fit the width and the wrapped lines fit the height; the factor 4 leaves room for them.
    QTest::newRow("several lines wrap instead of shrinking")
        << QStringLiteral("one two three four") << 20.0 << false << -120.0 << 4.0 << 20.0;
}

void TestLayerText::fitText()
{
    QFETCH(QString, text);
    QFETCH(double, size);
    QFETCH(bool, oneLine);
    QFETCH(double, widthOverMeasured);
    QFETCH(double, heightFactor);
    QFETCH(double, expected);
    const TextStyle style = dejaVu(size);
    const LayerPainter::TextLineMetrics metrics = LayerPainter::measureLine(text, style);
    // Rows with a huge negative excess would make the width negative; the clamp turns them into a
    // tiny positive box that no text can fit.
    const double width = std::max(0.001, metrics.width + widthOverMeasured);
    const double height = (metrics.ascent + metrics.descent) * heightFactor;
    const TextStyle fitted = LayerPainter::fitText(text, style, oneLine, width, height);
    QVERIFY2(qAbs(fitted.fontSize - expected) < 1e-9, qPrintable(QString::number(fitted.fontSize)));
}

void TestLayerText::outlineShrinksWithTheText()
{
    // A single word wider than the box shrinks even where lines could break it.
    TextStyle style = dejaVu(40);
    style.stroke = Stroke{true, RGBA{0, 0, 0, 1}, 4};
    const double wordWidth = LayerPainter::measureLine(QStringLiteral("Unbreakable"), style).width;
    TextStyle fitted = LayerPainter::fitText(QStringLiteral("Unbreakable"), style, false, wordWidth / 2, 1000);
    // Halving the width takes at least twelve steps: 0.94 to the 11th is 0.506, or 20.25 points,
    // while the 12th step gives 0.476, or about 19.04 points. The outline must shrink by the same
    // factor, from 4 to about 1.9.
    QVERIFY2(fitted.fontSize < 40 * 0.5,
             qPrintable(QString::number(fitted.fontSize) + " " + QString::number(wordWidth)));
    QVERIFY(LayerPainter::measureLine(QStringLiteral("Unbreakable"), fitted).width <= wordWidth / 2 + 0.5);
    QVERIFY(qAbs(fitted.stroke.width - 4 * fitted.fontSize / 40) < 1e-9);

    // A switched-off outline is left alone: its width stays 4 although the font shrinks as before.
    style.stroke.enabled = false;
    fitted = LayerPainter::fitText(QStringLiteral("Unbreakable"), style, false, wordWidth / 2, 1000);
    QCOMPARE(fitted.stroke.width, 4.0);
}

void TestLayerText::alignmentMovesTheInk_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("scale");
    QTest::newRow("left") << int(TextAlign::left) << 1.0;
    QTest::newRow("center") << int(TextAlign::center) << 1.0;
    QTest::newRow("right") << int(TextAlign::right) << 1.0;
    QTest::newRow("right at 4/3") << int(TextAlign::right) << 4.0 / 3.0;
}

void TestLayerText::alignmentMovesTheInk()
{
    QFETCH(int, alignment);
    QFETCH(double, scale);
    const QRectF rect(20, 10, 300, 60);
    const QString text = QStringLiteral("HHHH");
    const QImage image
        = paintText(text, dejaVu(30, TextAlign(alignment)), true, false, rect, QRectF(0, 0, 340, 80), scale);
    // QRectF's right and bottom are left plus width and top plus height, while QRect's are one
    // pixel less. Converting first makes the edges below true edges, and dividing by the scale
    // brings them from pixels to points.
    const QRectF ink = QRectF(inkBounds(image, 64));
    const QRectF inkPoints(ink.topLeft() / scale, ink.size() / scale);
    QVERIFY(!ink.isEmpty());
    const double width = LayerPainter::measureLine(text, dejaVu(30)).width;
    // H's side bearings are a few points at this size.
    switch (TextAlign(alignment)) {
    case TextAlign::left:
        QVERIFY(inkPoints.left() >= rect.left() && inkPoints.left() <= rect.left() + 5);
        break;
    case TextAlign::center:
        QVERIFY2(qAbs(inkPoints.center().x() - rect.center().x()) <= 1.5,
                 qPrintable(QString::number(inkPoints.center().x())));
        break;
    case TextAlign::right:
        QVERIFY2(inkPoints.right() <= rect.right() + 1 && inkPoints.right() >= rect.right() - 5,
                 qPrintable(QString::number(inkPoints.right())));
        break;
    }
    QVERIFY(inkPoints.width() <= width + 1);
    // Capitals stand on the baseline of a line box centred in the rectangle.
    const LayerPainter::TextLineMetrics metrics = LayerPainter::measureLine(text, dejaVu(30));
    // With ascent about 27.8 and descent about 7.1, the line box is 34.9 high in a rectangle of
    // 60, so it starts 12.5 below the top at 10, and the baseline falls near 50.4. H has no
    // descender, so the ink's bottom edge marks it.
    const double baseline = rect.top() + (rect.height() - metrics.ascent - metrics.descent) / 2 + metrics.ascent;
    QVERIFY2(qAbs(inkPoints.bottom() - baseline) <= 1.5, qPrintable(QString::number(inkPoints.bottom())));
}

void TestLayerText::severalLinesAreCentredAsABlock()
{
    const QRectF rect(0, 0, 300, 200);
    const QImage image
        = paintText(QStringLiteral("HH\nHHHHHH"), dejaVu(30, TextAlign::center), false, false, rect, rect);
    const QRect ink = inkBounds(image, 64);
    QVERIFY(qAbs(QRectF(ink).center().x() - 150) <= 1.5);
    QVERIFY2(qAbs(QRectF(ink).center().y() - 100) <= 8, qPrintable(QString::number(QRectF(ink).center().y())));
    // The short first line sits centred above the long second one.
    const QRect top = inkBounds(image.copy(0, 0, 300, ink.top() + 20), 64);
    QVERIFY(qAbs(QRectF(top).center().x() - 150) <= 1.5);
    QVERIFY(top.width() < ink.width() / 2);
    // Several lines wrap at the box's width.
    const QImage wrapped
        = paintText(QStringLiteral("HHHH HHHH HHHH"), dejaVu(30), false, false, QRectF(0, 0, 120, 200), rect);
    // One word of four H is about 90 points wide and two don't fit in 120, so three lines are
    // expected. The painted area is 300 wide, so an unwrapped line would show beyond 130. Two
    // lines would give ink only about 57 high, three about 92.
    QVERIFY(inkBounds(wrapped).right() < 130);
    QVERIFY(inkBounds(wrapped).height() > 80);
}

void TestLayerText::overflowIsCutAtTheGlyphMargin()
{
    // A line twice as wide as its box, centred: it overflows both sides and
    // is cut 0.45 × size beyond the box.
    const TextStyle style = dejaVu(20, TextAlign::center);
    const QString text = QStringLiteral("HHHHHHHHHHHHHHHH");
    const double width = LayerPainter::measureLine(text, style).width;
    const QRectF rect(200, 50, width / 2, 40);
    // The area reaches far past both sides of the box, so the edges found are those of the text's
    // own cut and not of the bitmap. The left cut is expected at 200 - 0.45 × 20 = 191.
    const QImage image = paintText(text, style, true, false, rect, QRectF(0, 0, 600, 140));
    const QRect ink = inkBounds(image);
    QVERIFY2(qAbs(ink.left() - (rect.left() - 9)) <= 1, qPrintable(QString::number(ink.left())));
    // QRect's right is the last pixel inside, so 1 is added to get the edge.
    QVERIFY2(qAbs(ink.right() + 1 - (rect.right() + 9)) <= 1, qPrintable(QString::number(ink.right())));
}

void TestLayerText::outlineReachesBeyondTheGlyphs()
{
    const QRectF rect(20, 20, 100, 80);
    TextStyle style = dejaVu(60, TextAlign::center);
    style.fill = Fill::solid(RGBA{1, 0, 0, 1});
    const QImage plain = paintText(QStringLiteral("I"), style, true, false, rect, QRectF(0, 0, 140, 120));
    style.stroke = Stroke{true, RGBA{0, 0, 1, 1}, 3};
    const QImage outlined = paintText(QStringLiteral("I"), style, true, false, rect, QRectF(0, 0, 140, 120));
    const QRect inner = inkBounds(plain, 127);
    const QRect outer = inkBounds(outlined, 127);
    // A stroke width of 3 means 3 pixels outside the glyph on each side at scale 1, not 1.5. The
    // threshold of 127 puts both edges at about half coverage, so antialiasing doesn't shift the
    // comparison.
    QCOMPARE(outer, inner.adjusted(-3, -3, 3, 3));
    // The fill lies over the ring's inner half; the outer half shows.
    const Premultiplied middle = premultipliedAt(outlined, inner.center().x(), inner.center().y());
    QVERIFY(middle.r == 255 && middle.b == 0);
    const Premultiplied ring = premultipliedAt(outlined, inner.left() - 2, inner.center().y());
    QVERIFY(ring.b == 255 && ring.r == 0);
}

void TestLayerText::gradientRunsAcrossTheTextRectangle()
{
    const QRectF rect(10, 10, 400, 60);
    TextStyle style = dejaVu(40);
    style.fill = Fill::linear({RGBA{1, 0, 0, 1}, RGBA{0, 0, 1, 1}}, 0);
    const QString text = QStringLiteral("IIIIIIIIIIIIIIIIIIIIIIIIIII");
    // The text must cover over 300 of the 400 points, or its last stroke would lie too early in
    // the gradient to show the blue end.
    QVERIFY(LayerPainter::measureLine(text, style).width > 300);
    const QImage image = paintText(text, style, true, false, rect, QRectF(0, 0, 420, 80));
    const QRect ink = inkBounds(image, 250);
    const int row = ink.center().y();
    int firstX = -1, lastX = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Only fully covered pixels are sampled: at a glyph's soft edge the premultiplied channels
        // are scaled down by alpha and would not show the gradient's colour.
        if (alphaAt(image, x, row) == 255) {
            if (firstX < 0)
                firstX = x;
            lastX = x;
        }
    }
    const Premultiplied first = premultipliedAt(image, firstX, row);
    const Premultiplied last = premultipliedAt(image, lastX, row);
    QVERIFY(first.r > 230 && first.b < 30);
    // The limits are looser at this end because the text stops before the rectangle does. Three
    // quarters of the way across, a linear blend has red near 64 and blue near 191.
    QVERIFY(last.b > 130 && last.r < 130);
}

// Each call takes away one thing needed for ink: the text, the width, the height, and last the
// fill with the outline already off. Auto-fit is on, so fitting also has to cope with a box of
// zero size.
void TestLayerText::nothingToDrawDrawsNothing()
{
    const QRectF area(0, 0, 100, 50);
    QVERIFY(inkBounds(paintText(QString(), dejaVu(20), true, true, QRectF(0, 0, 100, 50), area)).isEmpty());
    QVERIFY(inkBounds(paintText(QStringLiteral("Hi"), dejaVu(20), true, true, QRectF(0, 0, 0, 50), area)).isEmpty());
    QVERIFY(inkBounds(paintText(QStringLiteral("Hi"), dejaVu(20), true, true, QRectF(0, 0, 100, 0), area)).isEmpty());
    TextStyle clear = dejaVu(20);
    clear.fill = Fill::none();
    QVERIFY(inkBounds(paintText(QStringLiteral("Hi"), clear, true, true, QRectF(0, 0, 100, 50), area)).isEmpty());
}

void TestLayerText::textLayerDrawsBoxAndPaddedText()
{
    TextContent content;
    content.text = QStringLiteral("HH HH");
    content.style = dejaVu(30, TextAlign::center);
    content.background.fill = Fill::solid(RGBA{0, 0, 0, 1});
    content.background.cornerRadius = 0;
    content.padding = 20;
    const Layer layer(QStringLiteral("title"), content, LayerFrame{10, 10, 200, 100});
    const QImage image = paint(LayerPainter::paddedBounds(layer, 0), 1,
                               [&](QPainter &p) { LayerPainter::draw(p, layer, std::nullopt, std::nullopt, 1); });
    // paddedBounds starts 4 points before the frame.
    QCOMPARE(inkBounds(image), QRect(4, 4, 200, 100));
    QRect white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 128)
                white |= QRect(x, y, 1, 1);
    // A padding of 20 on each side leaves 200 - 40 = 160 by 100 - 40 = 60 for the text, starting
    // 24 pixels into the image.
    QVERIFY(QRect(4 + 20, 4 + 20, 160, 60).contains(white));
    QVERIFY(qAbs(QRectF(white).center().x() - (4 + 100)) <= 1.5);
}

void TestLayerText::clockLayerDrawsTheGivenText()
{
    ClockContent clock;
    clock.style = dejaVu(30, TextAlign::center);
    // Without a background, the text is the only thing that can leave ink, which lets the second
    // half expect an empty image.
    clock.background.fill = Fill::none();
    const Layer layer(QStringLiteral("clock"), clock, LayerFrame{0, 0, 200, 60});
    const QRectF area = LayerPainter::paddedBounds(layer, 0);
    const QImage withText
        = paint(area, 1, [&](QPainter &p) { LayerPainter::draw(p, layer, QStringLiteral("12:34"), std::nullopt, 1); });
    QVERIFY(!inkBounds(withText).isEmpty());
    // The clock's text comes from the caller; when none is passed, the layer draws nothing instead
    // of reading the time itself.
    const QImage withoutText
        = paint(area, 1, [&](QPainter &p) { LayerPainter::draw(p, layer, std::nullopt, std::nullopt, 1); });
    QVERIFY(inkBounds(withoutText).isEmpty());
}

void TestLayerText::cameraPlaceholderLabel()
{
    const CameraContent camera{ImageFit::fill, ShapeType::rectangle, 0, {}};
    const Layer layer(QStringLiteral("camera"), camera, LayerFrame{0, 0, 320, 180});
    const QImage image = paint(QRectF(0, 0, 320, 180), 1,
                               [&](QPainter &p) { LayerPainter::drawCameraPlaceholder(p, layer, camera, true, 1); });
    const Premultiplied corner = premultipliedAt(image, 1, 1);
    QCOMPARE(corner.a, 255);
    // A tolerance of 1 per channel leaves room for rounding when the colour is turned into bytes.
    QVERIFY(qAbs(corner.r - 43) <= 1 && qAbs(corner.g - 48) <= 1 && qAbs(corner.b - 66) <= 1);
    // The light label sits in the middle: 0.12 × 180 = 21.6 points high type.
    QRect label;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 150)
                label |= QRect(x, y, 1, 1);
    QVERIFY(!label.isEmpty());
    QVERIFY(qAbs(QRectF(label).center().x() - 160) <= 2);
    QVERIFY(label.height() > 12 && label.height() < 24);
}

void TestLayerText::hugeOutlineStaysWithinTheBitmap()
{
    // An imported style can carry an outline far wider than any bitmap; the
    // work stays within the pixels that can show.
    TextStyle style = dejaVu(40, TextAlign::center);
    style.stroke = Stroke{true, RGBA{0, 0, 1, 1}, 50000};
    const QImage image = paintText(QStringLiteral("I"), style, true, false, QRectF(0, 0, 60, 60), QRectF(0, 0, 60, 60));
    // The outline reaches far past opposite corners of the bitmap, so both must be solid blue; an
    // outline dropped for its size would leave them transparent.
    QCOMPARE(premultipliedAt(image, 0, 0).b, 255);
    QCOMPARE(premultipliedAt(image, 59, 59).b, 255);
}

// The rows cover a very short text, both scales and different frame heights, since the strip's
// origin depends on the frame's y. In the last row, 400 wide letters make a strip too long for a
// bitmap, and no strip at all is expected.
void TestLayerText::tickerStrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("frameY");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("short text: 10 points at least") << QStringLiteral(".") << 0.0 << 4.0 / 3.0 << true;
    QTest::newRow("headline") << QStringLiteral("Quorvel is live") << 50.0 << 4.0 / 3.0 << true;
    QTest::newRow("headline at scale 1") << QStringLiteral("Quorvel is live") << 980.0 << 1.0 << true;
    QTest::newRow("longer than a bitmap may be") << QString(400, QLatin1Char('W')) << 0.0 << 4.0 / 3.0 << false;
}

void TestLayerText::tickerStrip()
{
    QFETCH(QString, text);
    QFETCH(double, frameY);
    QFETCH(double, scale);
    QFETCH(bool, drawn);
    TickerContent ticker;
    ticker.text = text;
    ticker.style = dejaVu(40);
    ticker.style.alignment = TextAlign::right; // strips are always laid out from the left
    Layer layer(QStringLiteral("ticker"), ticker, LayerFrame{300, frameY, 1920, 100});
    layer.shadow = ShadowStyle{true, RGBA{0, 0, 0, 1}, 0, 0, 0};
    const std::optional<LayerPainter::TextStrip> strip = LayerPainter::textStrip(layer, ticker, scale);
    QCOMPARE(strip.has_value(), drawn);
    if (!strip)
        return;
    // Measured from displayText(), not from the raw text, because that is the string the strip's
    // width has to match.
    const double measured = LayerPainter::measureLine(ticker.displayText(), ticker.style).width;
    QCOMPARE(strip->width, std::max(10.0, std::ceil(measured)));
    // Sizes round up and the origin rounds down, so no partly covered pixel is lost. With y = 50
    // and scale 4/3, the top is 66.67 and becomes 66, and the height 133.3 becomes 134.
    QCOMPARE(strip->bitmap.image.height(), int(std::ceil(100 * scale)));
    // The origin's x stays 0 although the frame starts at 300: the strip carries only its vertical
    // place.
    QCOMPARE(strip->bitmap.origin, QPoint(0, int(std::floor(frameY * scale))));
    QCOMPARE(strip->bitmap.image.width(), int(std::ceil(strip->width * scale)));
    const QRect ink = inkBounds(strip->bitmap.image, 64);
    QVERIFY(!ink.isEmpty());
    QVERIFY(ink.left() <= 5 * scale);
}

// The macro's main creates the application object before the tests run, which Qt's font classes
// need. The moc output is included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestLayerText)
#include "tst_layertext.moc"
