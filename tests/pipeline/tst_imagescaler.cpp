/*
 * Checks picture scaling by comparing pixels between routes that must agree.
 * OutputPipeline::aspectFill runs with and without BandWorkers, plain and mirrored, while
 * ImageScaler is driven directly for whole rows, for a part of a frame and for a part blended into
 * an output. The input is mostly repeatable noise, so a misplaced row or column changes the
 * result. Comparisons are exact except against the floating-point reference, which allows a small
 * difference per channel.
 */
#include "Quorvel/pipeline/BandWorkers.h"
#include "Quorvel/pipeline/ImageBlend.h"
#include "Quorvel/pipeline/ImageScaler.h"
#include "Quorvel/pipeline/OutputPipeline.h"

#include <QPainter>
#include <QtTest>

using namespace quorvel;

namespace {

// Noise with varying alpha (premultiplied), so any seam or shifted row shows.
QImage noise(QSize size)
{
    // The generator starts from the same number on each call, so a given size yields the same
    // picture in each run and a failure can be repeated.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The unsigned multiplication wraps modulo 2^32 by definition, which the sequence
            // relies on. A signed type would make the overflow undefined.
            state = state * 1664525u + 1013904223u;
            const int a = int(state >> 24);
            // Random channels may exceed the alpha, which the premultiplied format does not allow.
            // qPremultiply scales them down, so that `premultiplied` holds for the input too.
            row[x] = qPremultiply(qRgba(int(state >> 16) & 0xff, int(state >> 8) & 0xff, int(state) & 0xff, a));
        }
    }
    return image;
}

// Tells whether no colour channel exceeds its pixel's alpha. Rows are read as 32-bit pixels, so it
// suits only images in such a format.
bool premultiplied(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (qRed(row[x]) > a || qGreen(row[x]) > a || qBlue(row[x]) > a)
                return false;
        }
    }
    return true;
}

// Centre-aligned bilinear sampling with clamped edges, in doubles.
QImage reference(const QImage &source, QSize size, bool mirror)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // Maps target index i to two neighbouring source indices and the weight of the second. From 24
    // to 48, i = 1 lies at 1.5 × 24 / 48 - 0.5 = 0.25, so indices 0 and 1 with weight 0.25. i = 0
    // would lie at -0.25 and is clamped to 0. At the far edge i = 47 is clamped to 23, and the
    // second index stays 23 instead of leaving the picture.
    const auto tap = [](int i, int from, int to) {
        const double position = std::clamp((i + 0.5) * from / to - 0.5, 0.0, double(from - 1));
        const int index = int(position);
        return std::tuple{index, std::min(index + 1, from - 1), position - index};
    };
    for (int y = 0; y < size.height(); ++y) {
        const auto [y0, y1, fy] = tap(y, source.height(), size.height());
        for (int x = 0; x < size.width(); ++x) {
            // Mirroring turns the target column round before the lookup: with 48 columns, column 0
            // takes the sample of column 47.
            const auto [x0, x1, fx] = tap(mirror ? size.width() - 1 - x : x, source.width(), size.width());
            const QRgb p00 = source.pixel(x0, y0), p01 = source.pixel(x1, y0);
            const QRgb p10 = source.pixel(x0, y1), p11 = source.pixel(x1, y1);
            int channels[4];
            for (int c = 0; c < 4; ++c) {
                // Takes byte c of the pixel, from blue at 0 to alpha at 3. Alpha is interpolated
                // like the colours, which is right for premultiplied values.
                const auto at = [c](QRgb p) { return double((p >> (8 * c)) & 0xff); };
                const double top = at(p00) * (1 - fx) + at(p01) * fx;
                const double bottom = at(p10) * (1 - fx) + at(p11) * fx;
                // Rounds to the nearest integer, halves upwards. Truncating instead would pull the
                // reference down by up to one step and eat into the tolerance.
                channels[c] = int(std::floor(top * (1 - fy) + bottom * fy + 0.5));
            }
            out.setPixel(x, y, uint(channels[0] | channels[1] << 8 | channels[2] << 16 | channels[3] << 24));
        }
    }
    return out;
}

} // namespace

class TestImageScaler : public QObject {
    Q_OBJECT
private slots:
    void bandsJoinSeamlessly_data();
    void bandsJoinSeamlessly();
    void solidColoursStayExact_data();
    void solidColoursStayExact();
    void mirrorReversesColumns_data();
    void mirrorReversesColumns();
    void matchesBilinearSampling_data();
    void matchesBilinearSampling();
    void partScalesAsInTheWhole_data();
    void partScalesAsInTheWhole();
    void partBlendsAsScaledThenBlended_data();
    void partBlendsAsScaledThenBlended();
};

void TestImageScaler::bandsJoinSeamlessly_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("threads");
    QTest::newRow("doubled") << QSize(64, 36) << QSize(128, 72) << false << 4;
    QTest::newRow("doubled, mirrored") << QSize(64, 36) << QSize(128, 72) << true << 4;
    // 71 target rows do not divide by 3 threads (3 × 23 leaves 2), so the bands cannot all be the
    // same height.
    QTest::newRow("uneven rows per band") << QSize(40, 30) << QSize(97, 71) << false << 3;
    QTest::newRow("uneven, mirrored") << QSize(40, 30) << QSize(97, 71) << true << 3;
    QTest::newRow("mild reduction") << QSize(150, 90) << QSize(100, 61) << true << 4;
    // Three target rows for four threads: there is not a row for each of them, and the picture
    // must still be complete.
    QTest::newRow("more bands than rows") << QSize(8, 2) << QSize(16, 3) << false << 4;
    // With a single source row there is no second row to blend with, so the vertical lookup has to
    // stay on row 0.
    QTest::newRow("one source row") << QSize(7, 1) << QSize(21, 5) << false << 2;
}

void TestImageScaler::bandsJoinSeamlessly()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(bool, mirror);
    QFETCH(int, threads);
    const QImage image = noise(source);
    // Made without workers, this is the measure for the banded runs below. It must use the same
    // mirror flag, or the comparison would say nothing about the bands.
    const QImage whole = OutputPipeline::aspectFill(image, target, mirror);
    BandWorkers workers(threads);
    // Twice: the workers must serve again after a run.
    for (int run = 0; run < 2; ++run) {
        const QImage banded = OutputPipeline::aspectFill(image, target, mirror, &workers);
        QCOMPARE(banded.size(), target);
        QCOMPARE(banded, whole);
    }
    QVERIFY(premultiplied(whole));
}

void TestImageScaler::solidColoursStayExact_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("opaque white, 720p to 1440p") << QSize(1280, 720) << QSize(2560, 1440) << qRgba(255, 255, 255, 255);
    QTest::newRow("opaque, odd ratio") << QSize(33, 17) << QSize(100, 41) << qRgba(12, 200, 255, 255);
    // The format is premultiplied, so the colours must not exceed the alpha of 128; 64, 0 and 128
    // keep to that.
    QTest::newRow("half transparent, reduction") << QSize(90, 60) << QSize(50, 40) << qRgba(64, 0, 128, 128);
}

void TestImageScaler::solidColoursStayExact()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(QRgb, colour);
    QImage image(source, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    BandWorkers workers(3);
    const QImage scaled = OutputPipeline::aspectFill(image, target, false, &workers);
    for (int y = 0; y < scaled.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            // No tolerance here: blending equal pixels must give back the same pixel. Weights that
            // add up to slightly less than one would turn 255 into 254 and darken flat areas.
            if (row[x] != colour)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(row[x], 8, 16)));
        }
    }
}

void TestImageScaler::mirrorReversesColumns_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::newRow("doubled") << QSize(50, 30) << QSize(100, 60);
    // 37 columns onto 100 give positions with no short binary fraction, so the weights get
    // rounded. They must round alike from both sides, or the mirrored picture would differ from
    // the reversed one.
    QTest::newRow("odd ratio") << QSize(37, 30) << QSize(100, 60);
    // Past a halving the picture is area-averaged first, then placed mirrored.
    QTest::newRow("large reduction") << QSize(300, 180) << QSize(60, 36);
}

void TestImageScaler::mirrorReversesColumns()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    const QImage image = noise(source);
    BandWorkers workers(4);
    const QImage plain = OutputPipeline::aspectFill(image, target, false, &workers);
    const QImage mirrored = OutputPipeline::aspectFill(image, target, true, &workers);
    QCOMPARE(mirrored, plain.mirrored(true, false));
}

void TestImageScaler::matchesBilinearSampling_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("tolerance");
    // Each pass rounds; doubling's weights (¼, ¾) are exact, other ratios
    // round them to 1/256.
    QTest::newRow("doubled") << QSize(24, 10) << QSize(48, 20) << false << 1;
    QTest::newRow("doubled, mirrored") << QSize(24, 10) << QSize(48, 20) << true << 1;
    QTest::newRow("odd ratio") << QSize(17, 9) << QSize(40, 23) << false << 2;
    QTest::newRow("odd ratio, mirrored") << QSize(17, 9) << QSize(40, 23) << true << 2;
}

void TestImageScaler::matchesBilinearSampling()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(bool, mirror);
    QFETCH(int, tolerance);
    const QImage image = noise(source);
    const QImage expected = reference(image, target, mirror);
    QImage scaled(target, QImage::Format_ARGB32_Premultiplied);
    // Covers target rows 0 up to but not including the height in one call, without workers.
    // `scaled` must already have the target size and format, and its pixels are undefined until
    // this fills them.
    ImageScaler(image.rect(), target, mirror).scaleRows(image, scaled, 0, target.height());
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QRgb a = scaled.pixel(x, y), b = expected.pixel(x, y);
            for (int c = 0; c < 32; c += 8) {
                // The bytes are cast to int before subtracting; as unsigned values a negative
                // difference would wrap to a huge number.
                if (std::abs(int((a >> c) & 0xff) - int((b >> c) & 0xff)) > tolerance)
                    QFAIL(qPrintable(
                        QStringLiteral("pixel %1,%2: %3 against %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16)));
            }
        }
    }
}

void TestImageScaler::partScalesAsInTheWhole_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QRect>("part"); // where anything shows in the source
    QTest::newRow("doubled") << QSize(64, 36) << QSize(128, 72) << QRect(10, 20, 30, 9);
    QTest::newRow("a third larger") << QSize(96, 54) << QSize(128, 72) << QRect(30, 40, 50, 14);
    QTest::newRow("at the corners") << QSize(96, 54) << QSize(128, 72) << QRect(0, 0, 96, 54);
    // 80 + 16 = 96 and 50 + 4 = 54, so the part ends exactly at the right and bottom edges, where
    // sampling is clamped.
    QTest::newRow("touching the far edges") << QSize(96, 54) << QSize(128, 72) << QRect(80, 50, 16, 4);
    QTest::newRow("one pixel") << QSize(33, 17) << QSize(100, 41) << QRect(16, 8, 1, 1);
    QTest::newRow("mild reduction") << QSize(150, 90) << QSize(100, 61) << QRect(20, 5, 60, 30);
}

void TestImageScaler::partScalesAsInTheWhole()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(QRect, part);
    // A frame that is transparent outside `part`, as a decoded video's is.
    QImage whole(source, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    const QImage inside = noise(part.size());
    // The temporary painter is destroyed at the end of this statement, which finishes the drawing
    // before `whole` is read. Over transparent pixels the noise arrives unchanged.
    QPainter(&whole).drawImage(part.topLeft(), inside);
    const ImageScaler scaler(whole.rect(), target, false);
    QImage expected(target, QImage::Format_ARGB32_Premultiplied);
    scaler.scaleRows(whole, expected, 0, target.height());

    QImage out;
    // The scaler is built for the whole frame but gets only the part's pixels and their position.
    // It returns the target area the part reaches and sizes `out` to that area, not to the target.
    const QRect area = scaler.scalePart(inside, part.topLeft(), out);
    QVERIFY(!area.isEmpty());
    QCOMPARE(out.size(), area.size());
    QCOMPARE(out, expected.copy(area));
    // Nothing shows outside what the part reached.
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            if (!area.contains(x, y) && expected.pixel(x, y) != 0)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 outside the part's reach shows").arg(x).arg(y)));
}

void TestImageScaler::partBlendsAsScaledThenBlended_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QRect>("part");
    QTest::addColumn<QPoint>("at"); // of the scaled crop in the output
    QTest::addColumn<int>("opacity");
    const QSize output(120, 70);
    QTest::newRow("a third larger") << QSize(96, 54) << QSize(128, 72) << QRect(30, 40, 50, 14) << QPoint(-4, -2)
                                    << 255;
    QTest::newRow("a third larger, whole width")
        << QSize(96, 54) << QSize(128, 72) << QRect(0, 10, 96, 20) << QPoint(0, 0) << 255;
    QTest::newRow("faded") << QSize(96, 54) << QSize(128, 72) << QRect(0, 0, 96, 54) << QPoint(3, 1) << 128;
    QTest::newRow("doubled") << QSize(64, 36) << QSize(128, 72) << QRect(10, 20, 30, 9) << QPoint(0, 0) << 255;
    QTest::newRow("odd ratio") << QSize(33, 17) << QSize(100, 41) << QRect(16, 8, 17, 9) << QPoint(30, 20) << 255;
    QTest::newRow("mild reduction") << QSize(150, 90) << QSize(100, 61) << QRect(20, 5, 60, 30) << QPoint(10, 5) << 200;
    // Past the output on every side: only what lands in it is made.
    QTest::newRow("past the left and top")
        << QSize(96, 54) << QSize(128, 72) << QRect(0, 0, 40, 30) << QPoint(-20, -10) << 255;
    // `at` comes to (20, 10). The part's far corner is the frame's, which scales to (128, 72) and
    // lands at (148, 82), beyond the 120 × 70 output.
    QTest::newRow("past the right and bottom") << QSize(96, 54) << QSize(128, 72) << QRect(50, 30, 46, 24)
                                               << QPoint(output.width() - 100, output.height() - 60) << 255;
    QTest::newRow("wholly outside") << QSize(96, 54) << QSize(128, 72) << QRect(0, 0, 10, 10) << QPoint(130, 0) << 255;
}

void TestImageScaler::partBlendsAsScaledThenBlended()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(QRect, part);
    QFETCH(QPoint, at);
    QFETCH(int, opacity);
    const QImage inside = noise(part.size());
    const ImageScaler scaler(QRect(QPoint(0, 0), source), target, false);
    // Over a background that shows through what is not opaque.
    const QImage background = noise(QSize(120, 70));
    // Both images start as copies of the same background, so a difference at the end can come only
    // from the two ways of blending.
    QImage expected = background.copy();
    QImage scaled;
    const QRect area = scaler.scalePart(inside, part.topLeft(), scaled);
    imageblend::over(imageblend::of(expected, expected.size()), scaled, at + area.topLeft(), std::uint32_t(opacity));

    QImage out = background.copy();
    // Scales and blends in one step, where the lines above use an image in between. `at` is where
    // the scaled frame's origin falls in the output, hence `area.topLeft()` is added only for the
    // separate blend.
    const QRect written
        = scaler.blendPart(inside, part.topLeft(), imageblend::of(out, out.size()), at, std::uint32_t(opacity));
    QCOMPARE(out, expected);
    // The returned rectangle is in the scaled frame's coordinates, so the output is moved there by
    // -at. For `at` (-20, -10) the output covers columns 20 to 139 and rows 10 to 79. For the row
    // wholly outside, `at` is (130, 0), the output ends at column -11, and the result is an empty
    // rectangle.
    QCOMPARE(written, area & QRect(-at, out.size()));
}

QTEST_GUILESS_MAIN(TestImageScaler)
#include "tst_imagescaler.moc"
