#include "Quorvel/model/StarterPictures.h"
#include "tools/starterpictures/TextFrames.h"

#include <QImageReader>
#include <QtTest>

using namespace quorvel;

namespace {

QString resourcePath(const QString &assetID)
{
    return QStringLiteral(QUORVEL_SOURCE_ROOT "/resources/") + assetID;
}

// Largest alpha inside a rectangle of the picture.
int maxAlpha(const QImage &image, const QRect &rect)
{
    int result = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            result = std::max(result, qAlpha(image.pixel(x, y)));
    }
    return result;
}

QImage load(const QString &assetID)
{
    QImageReader reader(resourcePath(assetID));
    const QImage image = reader.read();
    if (image.isNull())
        qWarning() << assetID << reader.errorString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestStarterPictures : public QObject {
    Q_OBJECT
private slots:
    void seasonalPictures_data();
    void seasonalPictures();
    void logoIsASquareBadge();
};

void TestStarterPictures::seasonalPictures_data()
{
    QTest::addColumn<QString>("assetID");
    for (const QString &id : StarterPictures::seasonal())
        QTest::newRow(qPrintable(id)) << id;
}

void TestStarterPictures::seasonalPictures()
{
    QFETCH(QString, assetID);
    const QImage image = load(assetID);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(1920, 1080));

    // The camera shows through the middle half of the picture.
    QCOMPARE(maxAlpha(image, QRect(480, 270, 960, 540)), 0);

    // The template's greeting must stay readable where its other layers go.
    QList<QRect> frames;
    for (const QRectF &frame : starterpictures::textFramesOver(assetID))
        frames << frame.toAlignedRect();
    QVERIFY(!frames.isEmpty());
    for (const QRect &frame : frames)
        QVERIFY2(maxAlpha(image, frame) == 0,
                 qPrintable(QStringLiteral("decoration inside %1,%2 %3×%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));

    // And there is something to see at the edges.
    qsizetype visible = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            visible += qAlpha(image.pixel(x, y)) > 64;
    }
    QVERIFY(visible > (1920 / 4) * (1080 / 4) / 200);
}

void TestStarterPictures::logoIsASquareBadge()
{
    const QImage image = load(StarterPictures::logo);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), image.height());
    QVERIFY(image.width() >= 256);

    // Rounded corners leave the very corner transparent.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);

    // The badge is opaque and dark enough, on average, to stand out on a
    // near-white card, and has light marks that stand out on dark video.
    double luminanceSum = 0;
    qsizetype opaque = 0, light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) < 250)
                continue;
            ++opaque;
            const double l = (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0;
            luminanceSum += l;
            light += l > 0.9;
        }
    }
    QVERIFY(opaque > image.width() * image.height() / 2);
    QVERIFY(luminanceSum / double(opaque) < 0.6);
    QVERIFY(light > opaque / 20);
}

QTEST_GUILESS_MAIN(TestStarterPictures)
#include "tst_starterpictures.moc"
