/*
 * Checks how the clock layer's inspector writes formats, time zones and padding into the template
 * and previews the time. The rig hands the inspector a function that reads the test's own time, so
 * previews can be compared with exact text. The rig does not connect the inspector to the model's
 * changes, so a refresh comes before any check of widgets that must follow an edit.
 */
#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/BoxStyleEditor.h"
#include "Quorvel/inspector/ClockInspector.h"
#include "Quorvel/inspector/ContentInspectorMakers.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/TextStyleEditor.h"
#include "tests/inspector/InspectorRig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::testing;

// The clock layer's inspector over the application model, on a wall clock
// the test moves.
class TestClockInspector : public QObject {
    Q_OBJECT
private slots:
    void presetRowAndCustom();
    void typedFormatWritesAndPreviews();
    void zoneChoices();
    void unknownZoneShowsNoRowAndIsKept();
    void timerAdvancesThePreview();
    void styleWithAlignmentAndPadding();
    void madeForClockLayers();
};

namespace {

struct ClockRig {
    // The body runs once all members are built, though they are declared further down. The
    // captured this makes the inspector read now at each call, so a test moves the clock by
    // assigning to it, and the rig must stay at the address where it was built.
    ClockRig()
    {
        inspector = std::make_unique<ClockInspector>(
            contentLens<ClockContent>(layer), rig.model().fonts().familyCache(), [this] { return now; },
            QStringLiteral("en_GB"));
    }

    ClockContent content() const { return std::get<ClockContent>(layer.read()->content); }
    // Edits the stored layer past the inspector, then refreshes it by hand. Capturing by reference
    // works because editElsewhere runs the change before it returns.
    void setContent(const std::function<void(ClockContent &)> &change)
    {
        const QUuid id = layer.layerID();
        rig.editElsewhere([&](Template &tpl) {
            for (Layer &l : tpl.layers)
                if (l.id == id)
                    change(std::get<ClockContent>(l.content));
        });
        inspector->refresh();
    }
    QString preview() const { return inspector->previewLabel()->text(); }

    InspectorRig rig;
    LayerLens layer{rig.model(), rig.show.id, rig.layerID(QStringLiteral("Time"))};
    // Wednesday 9 December 2026, 14:05:09 UTC.
    QDateTime now{QDate(2026, 12, 9), QTime(14, 5, 9), Qt::UTC};
    // Declared last so that it is destroyed first, while the model and the time it reads still
    // exist.
    std::unique_ptr<ClockInspector> inspector;
};

} // namespace

void TestClockInspector::presetRowAndCustom()
{
    ClockRig c;
    QComboBox *presets = c.inspector->presetPicker();
    QCOMPARE(presets->count(), 11);
    QCOMPARE(presets->currentIndex(), 0);
    QCOMPARE(presets->currentText(), QStringLiteral("14:05"));

    // No preset has this format, so a twelfth row, Custom, appears at index 11. It goes again once
    // a preset is stored.
    c.setContent([](ClockContent &v) { v.format = QStringLiteral("HH.mm"); });
    QCOMPARE(presets->count(), 12);
    QCOMPARE(presets->currentText(), QStringLiteral("Custom"));
    // Choosing "Custom" again writes nothing new.
    const Template before = c.rig.editable();
    emit presets->activated(11);
    QCOMPARE(c.rig.editable(), before);

    c.rig.pause();
    // The pause makes this choice an undo step of its own, so undo goes back to HH.mm and not past
    // it. Rows show the time in their format: 14:05 reads 2:05 PM under h:mm a.
    emit presets->activated(2);
    QCOMPARE(c.content().format, QStringLiteral("h:mm a"));
    c.inspector->refresh();
    QCOMPARE(presets->count(), 11);
    QCOMPARE(presets->currentText(), QStringLiteral("2:05 PM"));
    c.rig.model().undo(c.rig.show.id);
    QCOMPARE(c.content().format, QStringLiteral("HH.mm"));
}

void TestClockInspector::typedFormatWritesAndPreviews()
{
    ClockRig c;
    c.setContent([](ClockContent &v) { v.timeZoneID = QStringLiteral("Asia/Tokyo"); });
    // Tokyo is nine hours ahead of UTC, so 14:05 becomes 23:05, still on Wednesday.
    QCOMPARE(c.preview(), QStringLiteral("Preview: 23:05"));
    QLineEdit *field = c.inspector->formatField();
    field->setText(QStringLiteral("EEEE 'at' HH.mm"));
    // setText does not emit textEdited, which Qt keeps for the user's typing, so the test emits
    // it.
    emit field->textEdited(field->text());
    QCOMPARE(c.content().format, QStringLiteral("EEEE 'at' HH.mm"));
    c.inspector->refresh();
    QCOMPARE(c.preview(), QStringLiteral("Preview: Wednesday at 23.05"));
    QCOMPARE(c.inspector->presetPicker()->currentText(), QStringLiteral("Custom"));

    field->setText(QString());
    emit field->textEdited(QString());
    c.inspector->refresh();
    QCOMPARE(c.content().format, QString());
    QCOMPARE(c.preview(), QStringLiteral("Preview: "));
}

void TestClockInspector::zoneChoices()
{
    ClockRig c;
    QComboBox *zones = c.inspector->zonePicker();
    QCOMPARE(zones->currentIndex(), 0);
    QCOMPARE(zones->currentText(), QStringLiteral("This Computer"));
    const int london = zones->findData(QStringLiteral("Europe/London"));
    // Row 0 is the computer's own zone and row 1 the divider, so named zones start at row 2. A
    // missing zone gives -1 and fails here too.
    QVERIFY(london > 1);
    QCOMPARE(zones->itemText(london), QStringLiteral("London (Europe)"));

    emit zones->activated(london);
    QCOMPARE(c.content().timeZoneID, QStringLiteral("Europe/London"));
    c.inspector->refresh();
    QCOMPARE(zones->currentIndex(), london);
    // London is on UTC in December, so the hour stays 14.
    QCOMPARE(c.preview(), QStringLiteral("Preview: 14:05"));

    // The divider writes nothing; the first row takes the zone away.
    const Template before = c.rig.editable();
    emit zones->activated(1);
    QCOMPARE(c.rig.editable(), before);
    emit zones->activated(0);
    QCOMPARE(c.content().timeZoneID, std::nullopt);
}

void TestClockInspector::unknownZoneShowsNoRowAndIsKept()
{
    ClockRig c;
    c.setContent([](ClockContent &v) { v.timeZoneID = QStringLiteral("Mars/Olympus_Mons"); });
    // setContent has already refreshed once, so the comparison covers the second refresh and the
    // last check covers both.
    const Template before = c.rig.editable();
    c.inspector->refresh();
    QCOMPARE(c.inspector->zonePicker()->currentIndex(), -1);
    QCOMPARE(c.rig.editable(), before);
    QCOMPARE(c.content().timeZoneID, QStringLiteral("Mars/Olympus_Mons"));
}

void TestClockInspector::timerAdvancesThePreview()
{
    ClockRig c;
    c.setContent([](ClockContent &v) {
        v.format = QStringLiteral("HH:mm:ss");
        v.timeZoneID = QStringLiteral("UTC");
    });
    QCOMPARE(c.preview(), QStringLiteral("Preview: 14:05:09"));
    QTimer *timer = c.inspector->timer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    c.now = c.now.addSecs(1);
    // The first second is stepped by a direct call. The next one is left to the running timer, for
    // which the wait below runs the event loop.
    c.inspector->tick();
    QCOMPARE(c.preview(), QStringLiteral("Preview: 14:05:10"));
    c.now = c.now.addSecs(1);
    QTRY_COMPARE_WITH_TIMEOUT(c.preview(), QStringLiteral("Preview: 14:05:11"), 5000);
    // The timer goes with the inspector.
    const QPointer<QTimer> gone(timer);
    c.inspector.reset();
    QVERIFY(gone.isNull());
}

void TestClockInspector::styleWithAlignmentAndPadding()
{
    ClockRig c;
    QVERIFY(c.inspector->styleEditor()->alignmentRow());
    QVERIFY(c.inspector->textSection()->isAncestorOf(c.inspector->styleEditor()));
    QVERIFY(c.inspector->backgroundSection()->isAncestorOf(c.inspector->boxEditor()));
    // Padding is held between 0 and 100: 140 is stored as 100, and -1 as 0.
    c.inspector->paddingRow()->writeFromSlider(140);
    QCOMPARE(c.content().padding, 100.0);
    c.inspector->paddingRow()->writeFromSlider(-1);
    QCOMPARE(c.content().padding, 0.0);
}

void TestClockInspector::madeForClockLayers()
{
    InspectorRig rig;
    QWidget parent;
    const ContentInspectorContext context{rig.model(), LayerLens(rig.model(), rig.show.id, rig.layerID("Time"))};
    QVERIFY(dynamic_cast<ClockInspector *>(makeClockInspector(context, &parent)));
}

QTEST_MAIN(TestClockInspector)
#include "tst_clockinspector.moc"
