// The row kernels against their definitions: every vector form (and the
// paths chosen by weight) must give the bytes the scalar formulas give.
#include "Quorvel/pipeline/PixelRows.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

using namespace quorvel;

namespace {

// Premultiplied pixels of every kind: clear, opaque and in between, in runs
// long enough that whole vectors of each occur.
std::vector<std::uint32_t> pixels(int count, unsigned seed)
{
    // The generator is seeded by the caller, so a row is the same on every run and a failing pixel
    // can be met again.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> out(std::size_t(std::max(count, 0)));
    int kind = 0;
    for (int i = 0; i < count; ++i) {
        // The kind is drawn anew at every eleventh pixel, so it holds for pixels 0 to 10, then 11
        // to 21, and longer when the same kind comes up twice running.
        if (i % 11 == 0)
            kind = int(random() % 3);
        const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
        std::uint32_t pixel = alpha << 24;
        // No colour channel may exceed alpha, or the pixel would not be valid premultiplied. With
        // alpha 100 each channel is drawn from 0 to 100; with alpha 0 all three stay 0.
        for (int shift = 0; shift < 24; shift += 8)
            pixel |= (alpha ? random() % (alpha + 1) : 0) << shift;
        out[std::size_t(i)] = pixel;
    }
    return out;
}

// Weight counts in 256ths of b: 0 gives a and 256 gives b, both exactly. The 128 rounds to nearest
// before the shift: a = 10, b = 20 and weight 64 give (1920 + 1280 + 128) >> 8 = 13, for an exact
// 12.5. The largest sum, 255 × 256 + 128, still shifts down to 255, so the cast loses nothing.
std::uint8_t mixed(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    return std::uint8_t((a * (256 - weight) + b * weight + 128) >> 8);
}

// Mixes alpha and the three colours alike, each byte taken out on its own so that no carry runs
// into its neighbour.
std::uint32_t mixedPixel(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::uint32_t(mixed((a >> shift) & 0xff, (b >> shift) & 0xff, weight)) << shift;
    return out;
}

// Padded to eight digits, so the two strings of a failed comparison line up channel by channel
// with alpha first.
QString hex(std::uint32_t pixel)
{
    return QStringLiteral("%1").arg(pixel, 8, 16, QLatin1Char('0'));
}

} // namespace

// Each test has a _data slot that Qt Test runs first to lay out its rows; the test then runs once
// per row and fetches the columns by name.
class TestPixelRows : public QObject {
    Q_OBJECT
private slots:
    void mixMatchesItsDefinition_data();
    void mixMatchesItsDefinition();
    void overMatchesThePainter_data();
    void overMatchesThePainter();
    void mixOverIsOverOfTheMix_data();
    void mixOverIsOverOfTheMix();
    void sampledRowsMatchTheirDefinition_data();
    void sampledRowsMatchTheirDefinition();
};

void TestPixelRows::mixMatchesItsDefinition_data()
{
    QTest::addColumn<bool>("stream");
    QTest::addColumn<int>("weight");
    // Odd and even weights take different vector forms; 64, 128 and 192
    // take averages.
    for (const bool stream : {false, true}) {
        // The ends 0 and 256, where one row is taken whole, are not among these; the mixOver rows
        // below include them.
        for (const int weight : {1, 2, 31, 32, 63, 64, 96, 127, 128, 160, 192, 224, 254, 255})
            QTest::addRow("weight %d%s", weight, stream ? ", streamed" : "") << stream << weight;
    }
}

void TestPixelRows::mixMatchesItsDefinition()
{
    QFETCH(bool, stream);
    QFETCH(int, weight);
    // 203 pixels make 812 bytes, which is no multiple of 8, 16 or 32. The two seeds give unrelated
    // rows, so swapped inputs would show.
    const std::vector<std::uint32_t> top = pixels(203, 1), bottom = pixels(203, 2);
    // Every start of the output against the vector width, and tails of every length.
    std::vector<std::uint8_t> out(203 * 4 + 64);
    // Only the output is shifted, while both inputs keep their start. Lengths are cut as well:
    // 812, 805, 795 and 783 bytes for the four pairs. Three of these end inside a pixel, which mix
    // must allow because it works on bytes.
    for (const auto &[offset, shorter] : {std::pair{0, 0}, {4, 3}, {12, 5}, {28, 1}}) {
        const std::size_t bytes = 203 * 4 - std::size_t(offset + shorter);
        auto *to = out.data() + offset;
        pixelrows::mix(reinterpret_cast<const std::uint8_t *>(top.data()),
                       reinterpret_cast<const std::uint8_t *>(bottom.data()), to, bytes, std::uint32_t(weight), stream);
        const auto *a = reinterpret_cast<const std::uint8_t *>(top.data());
        const auto *b = reinterpret_cast<const std::uint8_t *>(bottom.data());
        for (std::size_t i = 0; i < bytes; ++i) {
            // Compared by hand so that the failure can name the byte and the offset, which
            // together tell whether the start, a whole vector or the tail went wrong.
            if (to[i] != mixed(a[i], b[i], std::uint32_t(weight)))
                QFAIL(qPrintable(QStringLiteral("byte %1 at offset %2").arg(i).arg(offset)));
        }
    }
}

void TestPixelRows::overMatchesThePainter_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("whole vectors") << 96;
    QTest::newRow("with a tail") << 101;
    QTest::newRow("tail only") << 7;
}

// Qt's own painter is the reference here, not a formula: both start from the same destination and
// must agree to the last bit at full opacity.
void TestPixelRows::overMatchesThePainter()
{
    QFETCH(int, count);
    const std::vector<std::uint32_t> source = pixels(count, 3);
    std::vector<std::uint32_t> destination = pixels(count, 4);
    QImage expected(count, 1, QImage::Format_ARGB32_Premultiplied);
    std::copy(destination.begin(), destination.end(), reinterpret_cast<std::uint32_t *>(expected.bits()));
    // This QImage wraps the source row without copying it, so the vector has to outlive it.
    const QImage picture(reinterpret_cast<const uchar *>(source.data()), count, 1, count * 4,
                         QImage::Format_ARGB32_Premultiplied);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // expected is read.
    QPainter(&expected).drawImage(0, 0, picture);
    pixelrows::over(source.data(), destination.data(), count, 255);
    for (int i = 0; i < count; ++i)
        QCOMPARE(hex(destination[std::size_t(i)]), hex(expected.pixel(i, 0)));
}

void TestPixelRows::mixOverIsOverOfTheMix_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("count");
    // 0 and 256 reduce the mix to one of the two rows, and each weight meets full, partial and
    // nearly vanished opacity.
    for (const int weight : {0, 1, 64, 96, 128, 160, 255, 256}) {
        for (const int opacity : {255, 191, 1})
            QTest::addRow("weight %d, opacity %d", weight, opacity) << weight << opacity << 101;
    }
    QTest::newRow("tail only") << 160 << 255 << 5;
}

// Blending in one pass must give the bytes of mix into a spare row followed by over, including the
// rounding between the two steps. A mixOver that kept more precision in between would fail.
void TestPixelRows::mixOverIsOverOfTheMix()
{
    QFETCH(int, weight);
    QFETCH(int, opacity);
    QFETCH(int, count);
    const std::vector<std::uint32_t> top = pixels(count, 5), bottom = pixels(count, 6);
    // Both destinations start as copies of the same row, because over and mixOver read what they
    // write onto.
    std::vector<std::uint32_t> expected = pixels(count, 7), destination = expected;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(count));
    pixelrows::mix(reinterpret_cast<const std::uint8_t *>(top.data()),
                   reinterpret_cast<const std::uint8_t *>(bottom.data()), reinterpret_cast<std::uint8_t *>(row.data()),
                   row.size() * 4, std::uint32_t(weight));
    pixelrows::over(row.data(), expected.data(), count, std::uint32_t(opacity));
    pixelrows::mixOver(reinterpret_cast<const std::uint8_t *>(top.data()),
                       reinterpret_cast<const std::uint8_t *>(bottom.data()), std::uint32_t(weight), destination.data(),
                       count, std::uint32_t(opacity));
    for (int i = 0; i < count; ++i)
        QCOMPARE(hex(destination[std::size_t(i)]), hex(expected[std::size_t(i)]));
}

void TestPixelRows::sampledRowsMatchTheirDefinition_data()
{
    QTest::addColumn<int>("sourceWidth");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("evenWeights");
    // Even weights take byte multiplies; a third larger (1920 to 2560) has only those.
    QTest::newRow("a third larger, even weights") << 96 << 128 << true;
    QTest::newRow("mild reduction, even weights") << 150 << 101 << true;
    QTest::newRow("a third larger, any weights") << 96 << 128 << false;
    QTest::newRow("narrow") << 5 << 9 << true;
}

void TestPixelRows::sampledRowsMatchTheirDefinition()
{
    QFETCH(int, sourceWidth);
    QFETCH(int, count);
    QFETCH(bool, evenWeights);
    // Sample pairs that walk along the row as scaling's do, with a weight of
    // 0 and 256 (a pixel taken whole, as at the clamped ends) among them.
    std::mt19937 random(8);
    std::vector<pixelrows::Sample> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The index stops at sourceWidth - 2 since a sample reads the pixel at index and the one
        // after it. Going from 96 to 128, the last output has 127 × 95 / 128 = 94, which reads
        // pixels 94 and 95.
        const int index = std::min(sourceWidth - 2, int(std::int64_t(i) * (sourceWidth - 1) / count));
        std::uint32_t weight = random() % 257;
        // Outputs 0, 26, 52 and so on get weight 0, and 13, 39, 65 and so on get 256.
        if (i % 13 == 0)
            weight = i % 26 == 0 ? 0 : 256;
        // Clearing the lowest bit turns 77 into 76 and leaves 0 and 256 as they are, so the
        // whole-pixel samples survive.
        if (evenWeights)
            weight &= ~1u;
        samples[std::size_t(i)] = {index, weight};
    }
    const pixelrows::SampleGroups groups = pixelrows::groupSamples(samples.data(), count, sourceWidth);
    // One odd weight in the row is enough to rule halving out. The fixed seed makes the "any
    // weights" row hold the same weights each run.
    QCOMPARE(groups.halved, evenWeights);
    const std::vector<std::uint32_t> in = pixels(sourceWidth, 9);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(count));
    // The plain and the grouped form get the same input and samples, and each is held against the
    // scalar formula instead of against the other, so an error they share would still show.
    for (const bool grouped : {false, true}) {
        if (grouped)
            pixelrows::sampleRow(in.data(), samples.data(), groups, count, out.data());
        else
            pixelrows::sampleRow(in.data(), samples.data(), count, out.data());
        for (int i = 0; i < count; ++i) {
            const pixelrows::Sample &s = samples[std::size_t(i)];
            const std::uint32_t expected = mixedPixel(in[std::size_t(s.index)], in[std::size_t(s.index) + 1], s.weight);
            if (out[std::size_t(i)] != expected)
                QFAIL(qPrintable(QStringLiteral("output %1%2: %3 against %4")
                                     .arg(i)
                                     .arg(grouped ? QStringLiteral(" (grouped)") : QString())
                                     .arg(hex(out[std::size_t(i)]), hex(expected))));
        }
    }
}

// Runs on a QCoreApplication, without a display; painting onto a QImage needs none.
QTEST_GUILESS_MAIN(TestPixelRows)
#include "tst_pixelrows.moc"
