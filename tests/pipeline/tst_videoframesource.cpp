#include "Quorvel/pipeline/VideoFrameSource.h"

#include "tests/support/PollFor.h"

#include <QtTest>

using namespace quorvel;

namespace {

// Fixture frames carry their number as red = N × 25 in the left half.
int frameNumber(const std::optional<QImage> &image)
{
    if (!image || image->isNull())
        return -1;
    const QRgb pixel = image->pixel(8, 32);
    return (qRed(pixel) + 12) / 25;
}

QString fixture(const char *name)
{
    return QStringLiteral(QUORVEL_TEST_DATA "/") + QLatin1String(name);
}

constexpr double t0 = 500.0;

} // namespace

class TestVideoFrameSource : public QObject {
    Q_OBJECT
private slots:
    void frameForTime_data();
    void frameForTime();
    void alphaIsKeptAndPremultiplied_data();
    void alphaIsKeptAndPremultiplied();
    void loopsNearTheEnd();
    void withoutLoopTheLastFrameStays();
    void restartGoesBackToTheFirstFrame_data();
    void restartGoesBackToTheFirstFrame();
    void loopedFramesAreKeptNotDecodedAgain_data();
    void loopedFramesAreKeptNotDecodedAgain();
    void nameWithAColonStillPlays();
    void unplayableFileNeverGivesAFrame_data();
    void unplayableFileNeverGivesAFrame();
};

void TestVideoFrameSource::frameForTime_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("expected");
    for (const char *file : {"alpha-10frames.mov", "opaque-10frames.mp4", "alpha-10frames.webm"}) {
        QTest::addRow("%s at 0", file) << fixture(file) << 0.0 << 0;
        QTest::addRow("%s at 0.55", file) << fixture(file) << 0.55 << 5;
        QTest::addRow("%s at 0.92", file) << fixture(file) << 0.92 << 9;
    }
}

void TestVideoFrameSource::frameForTime()
{
    QFETCH(QString, file);
    QFETCH(double, seconds);
    QFETCH(int, expected);
    VideoFrameSource source(file, t0);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + seconds)); }, expected), expected);
    QVERIFY(qAbs(source.duration() - 1.0) < 0.01);
}

// The clips with transparency: a movie played through FFmpeg, and VP9 with
// alpha in WebM played through our reader.
void addAlphaClips()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("movie") << fixture("alpha-10frames.mov");
    QTest::newRow("webm") << fixture("alpha-10frames.webm");
}

void TestVideoFrameSource::alphaIsKeptAndPremultiplied_data()
{
    addAlphaClips();
}

void TestVideoFrameSource::alphaIsKeptAndPremultiplied()
{
    QFETCH(QString, file);
    VideoFrameSource source(file, t0);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + 0.45)); }, 4), 4);
    const QImage image = *source.frame(t0 + 0.45);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.size(), QSize(64, 64));
    QCOMPARE(qAlpha(image.pixel(8, 32)), 255);
    QCOMPARE(image.pixel(56, 32), 0u); // transparent and premultiplied: nothing left
}

void TestVideoFrameSource::loopsNearTheEnd()
{
    VideoFrameSource source(fixture("alpha-10frames.mov"), t0);
    QVERIFY(source.loop());
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + 0.96)); }, 9), 9);
    // Reaching the end restarts playback from the time it was noticed.
    const double restartedAt = t0 + 0.97;
    QVERIFY(testing::pollUntil([&] { return frameNumber(source.frame(restartedAt)); }, [](int n) { return n == 0; })
            == 0);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(restartedAt + 0.35)); }, 3), 3);
}

void TestVideoFrameSource::withoutLoopTheLastFrameStays()
{
    VideoFrameSource source(fixture("opaque-10frames.mp4"), t0);
    source.setLoop(false);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + 0.95)); }, 9), 9);
    for (double t = 1.0; t < 3.0; t += 0.25)
        QCOMPARE(frameNumber(source.frame(t0 + t)), 9);
}

void TestVideoFrameSource::restartGoesBackToTheFirstFrame_data()
{
    addAlphaClips();
}

void TestVideoFrameSource::restartGoesBackToTheFirstFrame()
{
    QFETCH(QString, file);
    VideoFrameSource source(file, t0);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + 0.62)); }, 6), 6);
    source.restart(t0 + 5);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + 5.01)); }, 0), 0);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + 5.21)); }, 2), 2);
    source.pause();
    QCOMPARE(frameNumber(source.frame(t0 + 5.8)), 2);
}

void TestVideoFrameSource::loopedFramesAreKeptNotDecodedAgain_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("keptFrames"); // how many frames the memory holds
    QTest::addColumn<int>("decodedAgain"); // per later pass
    for (const char *file : {"alpha-10frames.mov", "alpha-10frames.webm"}) {
        QTest::addRow("%s, all of them", file) << fixture(file) << 10 << 0;
        // The first three come from memory, the rest are decoded after them
        // (in the WebM, from the key frame before them on).
        QTest::addRow("%s, three of them", file) << fixture(file) << 3 << 7;
        QTest::addRow("%s, five of them", file) << fixture(file) << 5 << 5;
    }
}

void TestVideoFrameSource::loopedFramesAreKeptNotDecodedAgain()
{
    QFETCH(QString, file);
    QFETCH(int, keptFrames);
    QFETCH(int, decodedAgain);
    // The clip's left half shows: a kept frame holds 32 × 64 pixels.
    const std::size_t frameBytes = 32 * 64 * 4;
    VideoFrameSource source(file, t0, std::size_t(keptFrames) * frameBytes);
    // Each pass shows every frame in its place; the end, once reached,
    // starts the next pass from the time it was noticed.
    double passStart = t0;
    for (int pass = 0; pass < 3; ++pass) {
        for (int n : {2, 5, 8})
            QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(passStart + 0.1 * n + 0.05)); }, n), n);
        passStart += 1.0;
        QCOMPARE(testing::pollUntil([&] { return frameNumber(source.frame(passStart)); }, [](int n) { return n == 0; }),
                 0);
    }
    // Two later passes shown, a third begun. A frame decoded again to find
    // the place after the kept ones may count too.
    const int decoded = source.decodedFrames();
    QVERIFY2(decoded >= 10 + 2 * decodedAgain && decoded <= 10 + 3 * (decodedAgain + (decodedAgain ? 1 : 0)),
             qPrintable(QString::number(decoded)));
    // Replaying the fades starts from the kept frames too.
    source.restart(t0 + 10);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + 10.45)); }, 4), 4);
    QCOMPARE(testing::pollFor([&] { return frameNumber(source.frame(t0 + 10.85)); }, 8), 8);
    // Only the part that shows is kept; the clear half stays clear.
    QCOMPARE(source.frame(t0 + 10.85)->pixel(56, 32), 0u);
}

void TestVideoFrameSource::nameWithAColonStillPlays()
{
    // A relative name whose text before the colon would otherwise read as a
    // protocol name ("clip:").
    QTemporaryDir dir;
    QVERIFY(QFile::copy(fixture("alpha-10frames.mov"), dir.filePath(QStringLiteral("clip:1.mov"))));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    VideoFrameSource source(QStringLiteral("clip:1.mov"), t0);
    const int frame = testing::pollFor([&] { return frameNumber(source.frame(t0 + 0.25)); }, 2);
    QDir::setCurrent(previous);
    QCOMPARE(frame, 2);
}

void TestVideoFrameSource::unplayableFileNeverGivesAFrame_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("garbage") << QByteArray(4096, 'x');
    QFile alpha(fixture("alpha-10frames.mov"));
    QVERIFY(alpha.open(QIODevice::ReadOnly));
    QTest::newRow("truncated") << alpha.readAll().left(600);
}

void TestVideoFrameSource::unplayableFileNeverGivesAFrame()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.mov"));
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    VideoFrameSource source(path, t0);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(!source.frame(t0 + i * 0.1));
        QThread::msleep(10);
    }
}

QTEST_GUILESS_MAIN(TestVideoFrameSource)
#include "tst_videoframesource.moc"
