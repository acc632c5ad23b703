/*
 * Takes one FrameStore from empty to filled, refilled and cleared, checking the image and a
 * running count of change signals, so the steps depend on their order.
 */
#include "Quorvel/pipeline/FrameStore.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;

class TestFrameStore : public QObject {
    Q_OBJECT
private slots:
    void publishesEveryNewPicture();
};

void TestFrameStore::publishesEveryNewPicture()
{
    FrameStore store;
    QVERIFY(!store.hasImage());
    QSignalSpy changed(&store, &FrameStore::imageChanged);

    // Views bind through the property and its notify signal.
    const QMetaProperty property = store.metaObject()->property(store.metaObject()->indexOfProperty("image"));
    // A missing property gives index -1 and an invalid QMetaProperty, which has no notify signal,
    // so a renamed property fails here.
    QVERIFY(property.hasNotifySignal());
    QCOMPARE(property.notifySignal().name(), QByteArray("imageChanged"));

    store.setImage(QImage());
    QCOMPARE(changed.count(), 0);

    QImage preview(640, 360, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::red);
    store.setImage(preview);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(store.image(), preview);
    QCOMPARE(property.read(&store).value<QImage>(), preview);

    // The next preview may look the same; it is still a new frame.
    store.setImage(preview);
    QCOMPARE(changed.count(), 2);

    // Clearing a filled store is a change and signals, unlike the null image given to the empty
    // store above.
    store.setImage(QImage());
    QCOMPARE(changed.count(), 3);
    QVERIFY(!store.hasImage());
}

QTEST_GUILESS_MAIN(TestFrameStore)
#include "tst_framestore.moc"
