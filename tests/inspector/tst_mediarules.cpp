/*
 * Checks the resize arithmetic, label texts and option orders behind the picture, video and webcam
 * inspectors, then an asynchronous look-up that drops outdated answers. The first group compares
 * the rules' results with fixed values, largely from data tables. The second drives KeyedLookup
 * with promises that the test itself holds, so the test decides when and in which order the
 * questions are answered. Delivered answers are recorded as strings. The tests let the event loop
 * run before they read that record, because delivery need not happen inside the call that finishes
 * a promise.
 */
#include "Quorvel/inspector/CameraInspectorRules.h"
#include "Quorvel/inspector/KeyedLookup.h"
#include "Quorvel/inspector/MediaInspectorRules.h"
#include "Quorvel/model/ImportError.h"

#include <QPromise>
#include <QtTest>

#include <memory>

using namespace quorvel;

// The picture and video inspectors' own rules, the webcam inspector's
// option lists, and the look-up that keeps only the newest answer.
class TestMediaRules : public QObject {
    Q_OBJECT
private slots:
    void resizeAroundCentre_data();
    void resizeAroundCentre();
    void labels_data();
    void labels();
    void fitTitlesAndOrders();
    void cameraShapes_data();
    void cameraShapes();
    void lookupKeepsOnlyTheNewestAnswer();
    void lookupReportsFailureAsNone();
    void lookupSkipsTheSameKeyAndHandsNothingAfterItsOwnerIsGone();
};

void TestMediaRules::resizeAroundCentre_data()
{
    QTest::addColumn<LayerFrame>("frame");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<LayerFrame>("expected");
    // The frame's centre is (100 + 400, 100 + 100) = (500, 200). Taking off half the new size, 200
    // and 150, gives the corner (300, 50).
    QTest::newRow("smaller picture keeps the centre")
        << LayerFrame{100, 100, 800, 200} << QSizeF(400, 300) << LayerFrame{300, 50, 400, 300};
    QTest::newRow("larger than the canvas goes past its edges")
        << LayerFrame{0, 0, 1920, 1080} << QSizeF(3840, 2160) << LayerFrame{-960, -540, 3840, 2160};
    // The centre is (60.5, 45.5), so the corner lands at 60.5 - 640 = -579.5 and 45.5 - 360 =
    // -314.5. The half pixels are kept, not rounded away.
    QTest::newRow("video around an odd centre")
        << LayerFrame{10, 20, 101, 51} << QSizeF(1280, 720) << LayerFrame{-579.5, -314.5, 1280, 720};
    // A frame without area still has a centre, its own origin, so half of 2 and half of 4 come off
    // (50, 60).
    QTest::newRow("empty frame") << LayerFrame{50, 60, 0, 0} << QSizeF(2, 4) << LayerFrame{49, 58, 2, 4};
}

void TestMediaRules::resizeAroundCentre()
{
    QFETCH(LayerFrame, frame);
    QFETCH(QSizeF, size);
    QFETCH(LayerFrame, expected);
    QCOMPARE(MediaInspectorRules::resizeAroundCentre(frame, size), expected);
}

// The label functions run here, while the table is filled, and labels() merely compares two
// strings. That lets functions with different arguments share one table.
void TestMediaRules::labels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full frame") << MediaInspectorRules::pixelSizeText({1920, 1080})
                                << QStringLiteral("1920 \u00D7 1080 px");
    QTest::newRow("one pixel") << MediaInspectorRules::pixelSizeText({1, 1}) << QStringLiteral("1 \u00D7 1 px");
    QTest::newRow("animation") << MediaInspectorRules::animationText(24, 2.4)
                               << QStringLiteral("Animated \u00B7 24 frames \u00B7 2.4 s");
    QTest::newRow("rounded to a tenth") << MediaInspectorRules::animationText(400, 13.36)
                                        << QStringLiteral("Animated \u00B7 400 frames \u00B7 13.4 s");
    // A duration that rounds down to nothing is still printed with its decimal.
    QTest::newRow("shortest") << MediaInspectorRules::animationText(2, 0.01)
                              << QStringLiteral("Animated \u00B7 2 frames \u00B7 0.0 s");
}

void TestMediaRules::labels()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestMediaRules::fitTitlesAndOrders()
{
    QStringList titles;
    for (ImageFit fit : MediaInspectorRules::fits)
        titles << MediaInspectorRules::fitTitle(fit);
    QCOMPARE(titles, QStringList({"Fit", "Fill", "Stretch"}));
    // The webcam lists Fill first; each row still writes its own case.
    QCOMPARE(CameraInspectorRules::fits[0], ImageFit::fill);
    // A row is a position in the webcam's own order, Fill, Fit, Stretch, which swaps the first two
    // titles above. A row number from one list must not be used in the other.
    QCOMPARE(CameraInspectorRules::fitRow(ImageFit::fill), 0);
    QCOMPARE(CameraInspectorRules::fitRow(ImageFit::fit), 1);
    QCOMPARE(CameraInspectorRules::fitRow(ImageFit::stretch), 2);
    QCOMPARE(MediaInspectorRules::indexOf(MediaInspectorRules::fits, ImageFit::stretch), 2);
}

void TestMediaRules::cameraShapes_data()
{
    QTest::addColumn<ShapeType>("shape");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("radius");
    QTest::newRow("rectangle") << ShapeType::rectangle << 0 << "Rectangle" << false;
    QTest::newRow("rounded") << ShapeType::roundedRectangle << 1 << "Rounded Rectangle" << true;
    QTest::newRow("capsule") << ShapeType::capsule << 2 << "Capsule" << false;
    QTest::newRow("ellipse") << ShapeType::ellipse << 3 << "Ellipse" << false;
    // The triangle has a name but no row here: -1 stands for a shape outside the webcam's four.
    QTest::newRow("triangle is not offered") << ShapeType::triangle << -1 << "Triangle" << false;
}

void TestMediaRules::cameraShapes()
{
    QFETCH(ShapeType, shape);
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(bool, radius);
    QCOMPARE(CameraInspectorRules::shapeRow(shape), row);
    QCOMPARE(shapeName(shape), title);
    QCOMPARE(CameraInspectorRules::showsCornerRadius(shape), radius);
    QCOMPARE(int(CameraInspectorRules::shapes.size()), 4);
}

namespace {

// Look-ups answered by the test, one promise per key asked.
struct Answers {
    // Asking for a key again replaces its promise, so answer() and fail() act on the latest one.
    // The promises are shared pointers because a QPromise cannot be copied.
    QHash<QString, std::shared_ptr<QPromise<QSize>>> pending;
    QStringList asked;
    QStringList done; // "key: W×H" or "key: none"

    KeyedLookup<QSize>::Start start()
    {
        // This closure and the one from finished() keep a pointer to this object, so an Answers
        // must outlive the look-up it serves. The tests declare it first for that reason.
        return [this](const QString &key) {
            asked << key;
            auto promise = std::make_shared<QPromise<QSize>>();
            promise->start();
            pending.insert(key, promise);
            return promise->future();
        };
    }
    KeyedLookup<QSize>::Done finished()
    {
        return [this](const QString &key, const std::optional<QSize> &size) {
            done << key + QStringLiteral(": ")
                    + (size ? QStringLiteral("%1x%2").arg(size->width()).arg(size->height()) : QStringLiteral("none"));
        };
    }
    void answer(const QString &key, QSize size)
    {
        pending[key]->addResult(size);
        pending[key]->finish();
    }
    void fail(const QString &key)
    {
        // The exception is stored in the future, not thrown here. finish() must still follow, or
        // the future would not complete.
        pending[key]->setException(std::make_exception_ptr(ImportError(QStringLiteral("gone"))));
        pending[key]->finish();
    }
};

} // namespace

void TestMediaRules::lookupKeepsOnlyTheNewestAnswer()
{
    QObject owner;
    Answers answers;
    KeyedLookup<QSize> lookup(&owner, answers.start(), answers.finished());
    lookup.request(QStringLiteral("old.mov"));
    lookup.request(QStringLiteral("new.mov"));
    // The newer answer first, then the late one for the old asset.
    answers.answer(QStringLiteral("new.mov"), {1280, 720});
    QTRY_VERIFY(!answers.done.isEmpty());
    answers.answer(QStringLiteral("old.mov"), {640, 480});
    QCoreApplication::processEvents();
    // Gives a late answer time to arrive. Without the wait the comparison could pass before a
    // wrong delivery had happened.
    QTest::qWait(20);
    QCOMPARE(answers.done, QStringList{"new.mov: 1280x720"});

    // A cancelled look-up's answer is dropped as well, and the same key
    // afterwards is asked again.
    lookup.request(QStringLiteral("other.mov"));
    lookup.cancel();
    answers.answer(QStringLiteral("other.mov"), {1, 1});
    QTest::qWait(20);
    QCOMPARE(answers.done.size(), 1);
    // Cancelling also forgets the key. Without cancel() a repeated request is skipped, but here
    // "other.mov" appears twice among the questions asked.
    lookup.request(QStringLiteral("other.mov"));
    QCOMPARE(answers.asked, QStringList({"old.mov", "new.mov", "other.mov", "other.mov"}));
}

void TestMediaRules::lookupReportsFailureAsNone()
{
    QObject owner;
    Answers answers;
    KeyedLookup<QSize> lookup(&owner, answers.start(), answers.finished());
    lookup.request(QStringLiteral("gone.mov"));
    answers.fail(QStringLiteral("gone.mov"));
    QTRY_VERIFY(!answers.done.isEmpty());
    QCOMPARE(answers.done, QStringList{"gone.mov: none"});
}

void TestMediaRules::lookupSkipsTheSameKeyAndHandsNothingAfterItsOwnerIsGone()
{
    Answers answers;
    {
        auto owner = std::make_unique<QObject>();
        KeyedLookup<QSize> lookup(owner.get(), answers.start(), answers.finished());
        lookup.request(QStringLiteral("a.mov"));
        lookup.request(QStringLiteral("a.mov"));
        QCOMPARE(answers.asked, QStringList{"a.mov"});
        // The owner goes while the question is still open, and the look-up itself goes at the
        // closing brace. The answer below then finishes a promise nobody may hear from, so the
        // record must stay empty.
        owner.reset();
    }
    answers.answer(QStringLiteral("a.mov"), {2, 2});
    QTest::qWait(20);
    QVERIFY(answers.done.isEmpty());
}

QTEST_MAIN(TestMediaRules)
#include "tst_mediarules.moc"
