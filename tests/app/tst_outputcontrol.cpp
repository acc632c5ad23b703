// The output control on its own: the loading phase, the demand of the views,
// the reports from the services' threads, and what stops when it goes.

#include "Quorvel/app/OutputControl.h"
#include "tools/fakes/FakeServices.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The control is made from the manager, and both from the fakes' services, so each part has to
// outlive what was built on it.
struct Output {
    Output()
    {
        fakes.camera.cameras = {{QStringLiteral("desk"), QStringLiteral("Desk Camera")}};
        manager = std::make_unique<ExtensionManager>(fakes.services());
        control = std::make_unique<OutputControl>(fakes.services(), *manager);
    }
    ~Output()
    {
        // The control goes before the manager it was made from. A test may have reset the control
        // itself already; a second reset of an empty pointer does nothing.
        control.reset();
        manager.reset();
    }

    FakeServices fakes;
    std::unique_ptr<ExtensionManager> manager;
    std::unique_ptr<OutputControl> control;
};

} // namespace

class TestOutputControl : public QObject {
    Q_OBJECT

private slots:
    void whileLoadingNoDemandStartsTheOutput();
    void demandStartsAndItsEndStopsTheOutput();
    void aFormatReportReachesTheFieldsOnTheMainLoop();
    void reportsAndThePollEndWithTheControl();
};

void TestOutputControl::whileLoadingNoDemandStartsTheOutput()
{
    Output rig;
    rig.control->setCameraMode(OutputControl::CameraMode::alwaysOn);
    // Two demands at once, the mode and a preview, and still no start before endLoading().
    rig.control->beginPreview(false);
    QVERIFY(!rig.control->outputRunning());
    QVERIFY(rig.fakes.pipeline.starts.isEmpty());

    rig.control->endLoading();
    rig.control->updateOutput();
    QVERIFY(rig.control->outputRunning());
}

void TestOutputControl::demandStartsAndItsEndStopsTheOutput()
{
    Output rig;
    rig.control->endLoading();
    QSignalSpy running(rig.control.get(), &OutputControl::outputRunningChanged);

    rig.control->beginPreview(true);
    // The argument true counts the preview in both demands, so each goes from 0 to 1. endPreview()
    // gets the same value below, which takes both back.
    QCOMPARE(rig.control->previewDemand(), 1);
    QCOMPARE(rig.control->snapshotDemand(), 1);
    QVERIFY(rig.fakes.pipeline.wantsSnapshots);
    QVERIFY(rig.control->outputRunning());
    QVERIFY(rig.control->outputActivity().has_value());

    rig.control->endPreview(true);
    QCOMPARE(rig.control->previewDemand(), 0);
    QVERIFY(!rig.fakes.pipeline.wantsSnapshots);
    QVERIFY(!rig.control->outputRunning());
    QVERIFY(!rig.control->outputActivity().has_value());
    // One notice for the start and one for the stop.
    QCOMPARE(running.count(), 2);
}

void TestOutputControl::aFormatReportReachesTheFieldsOnTheMainLoop()
{
    Output rig;
    QSignalSpy note(rig.control.get(), &OutputControl::cameraModeNoteChanged);
    QSignalSpy any(rig.control.get(), &OutputControl::changed);

    rig.control->cameraFormatChosen(QStringLiteral("1280 × 720"), true);
    QCOMPARE(note.count(), 0);

    // Delivers the queued report without an event loop. Until here the call has only posted it,
    // which is why the count above is still 0.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(note.count(), 1);
    QCOMPARE(rig.control->cameraModeNote(), QStringLiteral("1280 × 720"));
    QVERIFY(rig.control->effectsPossibleOnCamera());
    // The one report sends the general signal twice, though the note's own signal comes once.
    QCOMPARE(any.count(), 2);
}

void TestOutputControl::reportsAndThePollEndWithTheControl()
{
    Output rig;
    rig.control->endLoading();
    rig.control->installCallbacks();
    rig.control->startWatching();
    QVERIFY(rig.control->isPolling());
    // Left undelivered on purpose, so that it is still queued when the control is destroyed.
    rig.control->cameraFormatChosen(QStringLiteral("late"), true);

    rig.control.reset();
    // The report waiting on the main loop and the poll's next tick find no
    // control, and nothing reaches the services.
    QCoreApplication::sendPostedEvents();
    // Counted after the teardown, so that calls made while the control stops its work are not
    // mistaken for late ones.
    const qsizetype calls = rig.fakes.log.entries().size();
    rig.fakes.scheduler.advance(5);
    QCOMPARE(rig.fakes.log.entries().size(), calls);
}

QTEST_GUILESS_MAIN(TestOutputControl)
#include "tst_outputcontrol.moc"
