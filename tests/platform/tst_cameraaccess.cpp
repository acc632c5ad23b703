/*
 * Tests how camera permission is derived from attempts to open the video nodes in a folder. The
 * rule that turns a list of errno values into a status is checked on its own, then the whole class
 * runs on a temporary folder with a fake probe, and briefly with the real one. The last test
 * covers the asynchronous request.
 */
#include "platform/camera/V4l2CameraAuthorization.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using namespace quorvel;
using Status = CameraAuthorizationStatus;

Q_DECLARE_METATYPE(CameraAuthorizationStatus)

// Camera access as the permission to open the video nodes.
class TestCameraAccess : public QObject {
    Q_OBJECT
private slots:
    void statusFromProbes_data();
    void statusFromProbes();
    void probesEveryVideoNodeOfTheFolder();
    void theAnswerComesLaterOnTheMainLoop();
};

// Zero stands for a node that opened. The status is denied only if some node gave EACCES and no
// other node opened or was busy; errors of vanished nodes count neither way. So {ENOENT, EACCES,
// ENODEV} is denied, while {ENOENT, ENXIO} holds no refusal and is authorized.
void TestCameraAccess::statusFromProbes_data()
{
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<Status>("status");
    QTest::newRow("no camera at all") << QList<int>{} << Status::authorized;
    QTest::newRow("one node refuses") << QList<int>{EACCES} << Status::denied;
    QTest::newRow("every node refuses") << QList<int>{EACCES, EACCES, EACCES} << Status::denied;
    QTest::newRow("one of two opens") << QList<int>{EACCES, 0} << Status::authorized;
    QTest::newRow("busy is no refusal") << QList<int>{EACCES, EBUSY} << Status::authorized;
    QTest::newRow("a node vanished meanwhile") << QList<int>{ENOENT, EACCES, ENODEV} << Status::denied;
    QTest::newRow("only vanished nodes") << QList<int>{ENOENT, ENXIO} << Status::authorized;
}

void TestCameraAccess::statusFromProbes()
{
    QFETCH(QList<int>, results);
    QFETCH(Status, status);
    QCOMPARE(V4l2CameraAuthorization::statusFromProbes(results), status);
}

void TestCameraAccess::probesEveryVideoNodeOfTheFolder()
{
    QTemporaryDir dev;
    for (const char *name : {"video0", "video12", "videox", "video", "media0", "vbi0"}) {
        QFile file(dev.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(dev.filePath(QStringLiteral("video3"))); // a folder is no node

    QList<QByteArray> probed;
    int answer = EACCES;
    V4l2CameraAuthorization access(dev.path(), [&](const QByteArray &path) {
        probed << path;
        return answer;
    });
    QCOMPARE(access.status(), Status::denied);
    QCOMPARE(probed,
             (QList<QByteArray>{QFile::encodeName(dev.filePath(QStringLiteral("video0"))),
                                QFile::encodeName(dev.filePath(QStringLiteral("video12")))}));
    // The probe captures answer by reference, so this second query passes only if status() probes
    // again instead of keeping its first result.
    answer = 0;
    QCOMPARE(access.status(), Status::authorized);

    // The real probe opens and closes the node.
    QCOMPARE(V4l2CameraAuthorization(dev.path()).status(), Status::authorized);
    QCOMPARE(V4l2CameraAuthorization::openProbe(QFile::encodeName(dev.filePath(QStringLiteral("missing")))), ENOENT);
}

void TestCameraAccess::theAnswerComesLaterOnTheMainLoop()
{
    QTemporaryDir dev;
    QFile node(dev.filePath(QStringLiteral("video0")));
    QVERIFY(node.open(QIODevice::WriteOnly));
    V4l2CameraAuthorization access(dev.path(), [](const QByteArray &) { return EACCES; });

    std::optional<bool> granted;
    access.requestAccess([&](bool answer) { granted = answer; });
    // The callback must not run inside requestAccess; it arrives once QTRY_VERIFY spins the event
    // loop.
    QVERIFY(!granted);
    QTRY_VERIFY(granted.has_value());
    QCOMPARE(*granted, false);
}

QTEST_GUILESS_MAIN(TestCameraAccess)
#include "tst_cameraaccess.moc"
