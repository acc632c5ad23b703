/*
 * Checks that symbol names lead to the right glyphs of the icon font and that these are really
 * drawn. One direction goes from the names in use to the map, the other from each map entry to the
 * font and to the font's own list of names. Drawing is judged by rendering onto a transparent
 * image and counting the pixels that carry ink. The last tests cover a name that isn't in the map
 * and icons at double pixel density.
 */
#include "Quorvel/controls/SymbolIcon.h"

#include "tests/support/LogCapture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QtTest>

using namespace quorvel;

// The symbols the views name, drawn from the icon font.
class TestSymbolIcon : public QObject {
    Q_OBJECT
private slots:
    void everyNameTheViewsUseIsMapped();
    void everyMappedSymbolHasAGlyphInTheFont();
    void glyphsAreTheNamedOnesOfTheFont();
    void filledHollowAndCircledFormsDiffer_data();
    void filledHollowAndCircledFormsDiffer();
    void unknownSymbolDrawsNothingAndIsLoggedOnce();
    void iconIsSharpAtTwiceThePixels();
};

namespace {

// Every symbol name the panel, settings, editor, inspector and import sheet
// name. A name taken out of the map shows up here.
const QStringList namesInUse = {
    "align.horizontal.center",
    "align.horizontal.left",
    "align.horizontal.right",
    "align.vertical.bottom",
    "align.vertical.center",
    "align.vertical.top",
    "antenna.radiowaves.left.and.right",
    "arrow.clockwise.circle.fill",
    "arrow.counterclockwise",
    "arrow.down",
    "arrow.left.and.right.righttriangle.left.righttriangle.right",
    "arrow.up",
    "arrow.up.left.and.arrow.down.right",
    "arrow.uturn.backward",
    "arrow.uturn.forward",
    "camera.filters",
    "checkmark.circle.fill",
    "chevron.down",
    "circle.lefthalf.filled",
    "clock",
    "dot.radiowaves.left.and.right",
    "ellipsis.circle",
    "exclamationmark.circle.fill",
    "exclamationmark.triangle.fill",
    "eye",
    "eye.slash",
    "film",
    "folder",
    "gearshape",
    "grid",
    "grid.circle.fill",
    "hand.raised.circle.fill",
    "line.3.horizontal",
    "lock.fill",
    "lock.rectangle",
    "minus.circle",
    "pencil",
    "pencil.circle.fill",
    "person.crop.rectangle",
    "photo",
    "photo.on.rectangle",
    "play.circle",
    "play.fill",
    "plus",
    "plus.square.on.square",
    "rectangle.on.rectangle",
    "rectangle.slash",
    "shippingbox.fill",
    "sidebar.right",
    "slider.horizontal.3",
    "square.and.arrow.down",
    "square.and.arrow.down.on.square",
    "square.on.circle",
    "square.stack.3d.up",
    "text.aligncenter",
    "text.alignleft",
    "text.alignright",
    "text.line.first.and.arrowtriangle.forward",
    "textformat",
    "trash",
    "video",
    "video.fill",
    "video.slash",
    "video.slash.fill",
    "web.camera",
    "web.camera.fill",
    "xmark",
    "xmark.circle.fill",
};

// The background stays transparent and the symbol is black, so the alpha of a pixel alone tells
// how much of it the glyph covers.
QImage render(const QString &name, int edge = 48)
{
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolIcon::paint(painter, QRectF(0, 0, edge, edge), name, Qt::black);
    painter.end();
    return image;
}

// Counts pixels that are more than about half opaque. Faint antialiased edges are left out, and so
// is a glyph drawn too pale, which the test of the disabled icon relies on.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return count;
}

} // namespace

void TestSymbolIcon::everyNameTheViewsUseIsMapped()
{
    // The name is the failure message, so a missing entry can be read straight from the output.
    for (const QString &name : namesInUse)
        QVERIFY2(SymbolIcon::glyph(name).has_value(), qPrintable(name));
}

void TestSymbolIcon::everyMappedSymbolHasAGlyphInTheFont()
{
    // Comes first, since without the font every check below would fail for a reason that has
    // nothing to do with the map.
    QVERIFY2(SymbolIcon::fontAvailable(), "the Material Icons font is not installed");
    const QRawFont font = SymbolIcon::iconFont(24);
    // Font matching may quietly put another family in place of a missing one; the family name
    // shows that this is the icon font itself.
    QCOMPARE(font.familyName(), QStringLiteral("Material Icons"));
    const auto &table = SymbolIcon::table();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        // Three steps, each catching what the one before lets through: the font knows the code
        // point, the glyph has an outline, and drawing it leaves visible ink. More than 20 of the
        // 48 × 48 = 2304 pixels is a low bar that thin symbols pass too, but a blank glyph does
        // not.
        QVERIFY2(font.supportsCharacter(it->codepoint), qPrintable(it.key()));
        QVERIFY2(!SymbolIcon::path(it.key(), 24).isEmpty(), qPrintable(it.key()));
        QVERIFY2(inkedPixels(render(it.key())) > 20, qPrintable(it.key()));
    }
}

void TestSymbolIcon::glyphsAreTheNamedOnesOfTheFont()
{
    // The package lists each glyph's name and code point; the map names the
    // glyph it means, so a wrong code point is caught here.
    QFile list(QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"));
    // The list comes from a system package, so a machine without it skips this test instead of
    // failing it.
    if (!list.open(QIODevice::ReadOnly))
        QSKIP("the icon font's list of names is not installed");
    QHash<QString, char32_t> codepoints;
    // Matches entries such as "some_name": 1f, with the name in the first group and the
    // hexadecimal digits in the second.
    static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\": ([0-9a-f]+)"));
    for (auto it = entry.globalMatch(QString::fromUtf8(list.readAll())); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The digits are read in base 16, so 1f becomes 31.
        codepoints.insert(match.captured(1), char32_t(match.captured(2).toUInt(nullptr, 16)));
    }
    const auto &table = SymbolIcon::table();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QString material = QString::fromLatin1(it->materialName);
        // Asked separately because value() returns 0 for an unknown name, which would look like a
        // wrong code point instead of a missing name.
        QVERIFY2(codepoints.contains(material), qPrintable(material));
        QVERIFY2(codepoints.value(material) == it->codepoint, qPrintable(it.key() + " → " + material));
    }
}

void TestSymbolIcon::filledHollowAndCircledFormsDiffer_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("tray icon") << "video"
                               << "video.fill";
    QTest::newRow("camera off") << "video.slash"
                                << "video.slash.fill";
    QTest::newRow("preview toggle") << "web.camera"
                                    << "web.camera.fill";
    QTest::newRow("grid toggle") << "grid"
                                 << "grid.circle.fill";
    QTest::newRow("unsaved marker") << "pencil"
                                    << "pencil.circle.fill";
    QTest::newRow("close") << "xmark"
                           << "xmark.circle.fill";
    QTest::newRow("lock") << "lock.fill"
                          << "lock.rectangle";
}

void TestSymbolIcon::filledHollowAndCircledFormsDiffer()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QImage a = render(first);
    const QImage b = render(second);
    QVERIFY(a != b);
    // The filled form carries clearly more ink than the hollow one.
    if (second.endsWith(QLatin1String(".fill")) && !second.contains(QLatin1String("circle")))
        QVERIFY2(inkedPixels(b) > inkedPixels(a) * 1.15,
                 qPrintable(QStringLiteral("%1 vs %2").arg(inkedPixels(a)).arg(inkedPixels(b))));
}

void TestSymbolIcon::unknownSymbolDrawsNothingAndIsLoggedOnce()
{
    // The capture must exist before the first drawing, or the single log line would be missed.
    testing::LogCapture log;
    QCOMPARE(inkedPixels(render(QStringLiteral("no.such.symbol"))), 0);
    QCOMPARE(inkedPixels(render(QStringLiteral("no.such.symbol"))), 0);
    QVERIFY(SymbolIcon::icon(QStringLiteral("no.such.symbol"), Qt::black).isNull());
    const QStringList lines = log.lines().filter(QStringLiteral("no.such.symbol"));
    // Two drawings and one request for an icon name the unknown symbol three times, yet leave one
    // line. A view that repaints often would otherwise flood the log.
    QCOMPARE(lines.size(), 1);
}

void TestSymbolIcon::iconIsSharpAtTwiceThePixels()
{
    const QIcon icon = SymbolIcon::icon(QStringLiteral("gearshape"), QColor(255, 149, 0));
    QVERIFY(!icon.isNull());
    // 16 logical pixels at a ratio of 2 must give 32 real ones. A 16-pixel image merely marked for
    // scaling would fail the size check.
    const QPixmap pixmap = icon.pixmap(QSize(16, 16), 2.0);
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.size(), QSize(32, 32));
    const QImage image = pixmap.toImage();
    QVERIFY(inkedPixels(image) > 100);
    // Drawn in the given colour.
    bool orange = false;
    for (int y = 0; y < image.height() && !orange; ++y) {
        for (int x = 0; x < image.width() && !orange; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only a fully covered pixel shows the exact colour, since edge pixels are blended.
            // One such pixel is enough, and both loops stop at it.
            orange = c.alpha() == 255 && c.red() == 255 && c.green() == 149 && c.blue() == 0;
        }
    }
    QVERIFY(orange);
    // The disabled form is paler.
    const QImage disabled = icon.pixmap(QSize(16, 16), 2.0, QIcon::Disabled).toImage();
    // Paler means a lower alpha: pixels that fall to 128 or below are no longer counted, so the
    // same shape yields fewer.
    QVERIFY(inkedPixels(disabled) < inkedPixels(image));
}

QTEST_MAIN(TestSymbolIcon)
#include "tst_symbolicon.moc"
