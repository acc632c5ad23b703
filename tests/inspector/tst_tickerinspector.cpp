/*
 * Checks the news-ticker inspector against a real application model: what its rows and fields
 * store, and what they show after a change from elsewhere. A small rig joins the "News" layer to
 * an inspector, and its content() reads the layer afresh on each call, so comparisons see the
 * stored state and not the widget's. Controls are driven by slider writes, signals or new text,
 * and the result is then read back from the model.
 */
#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/BoxStyleEditor.h"
#include "Quorvel/inspector/ContentInspectorMakers.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/TextEditorBox.h"
#include "Quorvel/inspector/TextStyleEditor.h"
#include "Quorvel/inspector/TickerInspector.h"
#include "tests/inspector/InspectorRig.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::testing;

// The news-ticker layer's inspector over the application model.
class TestTickerInspector : public QObject {
    Q_OBJECT
private slots:
    void speedSnapsToFivesWithinItsRange_data();
    void speedSnapsToFivesWithinItsRange();
    void separatorKeepsItsSpaces();
    void headlinesAreWrittenAsTypedAndShownWhenChangedElsewhere();
    void styleWithoutAlignmentAndBarWithoutPadding();
    void madeForTickerLayers();
};

namespace {

struct TickerRig {
    // The members below are ready before this body runs, in their declared order: the rig, then
    // the lens that needs it. The inspector comes last and is destroyed first, while the model it
    // uses still exists.
    TickerRig()
    {
        inspector
            = std::make_unique<TickerInspector>(contentLens<TickerContent>(layer), rig.model().fonts().familyCache());
    }
    // Throws if the layer's content is of another kind, so a wrong layer fails loudly.
    TickerContent content() const { return std::get<TickerContent>(layer.read()->content); }

    InspectorRig rig;
    LayerLens layer{rig.model(), rig.show.id, rig.layerID(QStringLiteral("News"))};
    std::unique_ptr<TickerInspector> inspector;
};

} // namespace

void TestTickerInspector::speedSnapsToFivesWithinItsRange_data()
{
    QTest::addColumn<double>("slider");
    QTest::addColumn<double>("stored");
    QTest::newRow("beyond the left end") << -602.4 << -600.0;
    // 7.5 is one and a half steps of 5. Halves go away from zero, so it becomes 10, and -7.5
    // becomes -10.
    QTest::newRow("half a step away from zero") << 7.5 << 10.0;
    QTest::newRow("negative half step") << -7.5 << -10.0;
    QTest::newRow("just below half") << 142.4 << 140.0;
    QTest::newRow("stopped") << 0.0 << 0.0;
    // The nearest step would be 610, so here the upper limit of 600 decides.
    QTest::newRow("beyond the right end") << 612.0 << 600.0;
}

void TestTickerInspector::speedSnapsToFivesWithinItsRange()
{
    QFETCH(double, slider);
    QFETCH(double, stored);
    TickerRig t;
    const SliderRow::Options &options = t.inspector->speedRow()->options();
    QCOMPARE(options.unit, QStringLiteral("px/s"));
    QCOMPARE(options.lower, -600.0);
    QCOMPARE(options.upper, 600.0);
    t.inspector->speedRow()->writeFromSlider(slider);
    QCOMPARE(t.content().speed, stored);
}

void TestTickerInspector::separatorKeepsItsSpaces()
{
    TickerRig t;
    QLineEdit *field = t.inspector->separatorField();
    QCOMPARE(field->text(), QStringLiteral("   \u2022   "));
    // Spaces around the sign are part of the separator and must not be trimmed. The empty text is
    // a valid choice too and must not bring the default back.
    for (const QString &typed : {QStringLiteral("  |  "), QString()}) {
        field->setText(typed);
        // Setting the text from code does not send textEdited, so the test sends it as typing
        // would.
        emit field->textEdited(typed);
        QCOMPARE(t.content().separator, typed);
        t.inspector->refresh();
        QCOMPARE(field->text(), typed);
    }
}

void TestTickerInspector::headlinesAreWrittenAsTypedAndShownWhenChangedElsewhere()
{
    TickerRig t;
    QPlainTextEdit *editor = t.inspector->headlinesEditor();
    QCOMPARE(editor->toPlainText(), TickerContent{}.text);
    // The change signal fires for text set by code as well, so this counts as typing. The final
    // line break has to be stored too.
    editor->setPlainText(QStringLiteral("Breaking\nMore later\n"));
    QCOMPARE(t.content().text, QStringLiteral("Breaking\nMore later\n"));
    editor->setPlainText(QString());
    QCOMPARE(t.content().text, QString());

    // An undo shows in the editor without being written again.
    t.rig.model().undo(t.rig.show.id);
    t.inspector->refresh();
    QCOMPARE(editor->toPlainText(), TickerContent{}.text);
    QVERIFY(!t.rig.model().canUndo(t.rig.show.id));

    // At least 80 high, at most 160 however many headlines.
    QCOMPARE(t.inspector->headlinesBox()->minimumSizeHint().height(), 80);
    // Forty lines would need far more room than 160, so the upper limit decides the height.
    editor->setPlainText(QStringList(40, QStringLiteral("Headline")).join(QLatin1Char('\n')));
    QCOMPARE(t.inspector->headlinesBox()->sizeHint().height(), 160);
}

void TestTickerInspector::styleWithoutAlignmentAndBarWithoutPadding()
{
    TickerRig t;
    QVERIFY(!t.inspector->styleEditor()->showsAlignment());
    QVERIFY(!t.inspector->styleEditor()->alignmentRow());
    // The side padding is in the "Ticker" section; the bar's section has
    // only the box editor's rows.
    QVERIFY(t.inspector->tickerSection()->isAncestorOf(t.inspector->paddingRow()));
    QCOMPARE(t.inspector->backgroundSection()->rows()->rowCount(), 1);
    QCOMPARE(t.inspector->backgroundSection()->rows()->rowAt(0), t.inspector->boxEditor());

    // The padding stops at 200 and the edge fade at 0, even when the slider's value lies beyond
    // them.
    t.inspector->paddingRow()->writeFromSlider(250);
    QCOMPARE(t.content().padding, 200.0);
    t.inspector->edgeFadeRow()->writeFromSlider(-3);
    QCOMPARE(t.content().edgeFade, 0.0);
}

void TestTickerInspector::madeForTickerLayers()
{
    InspectorRig rig;
    QWidget parent;
    const ContentInspectorContext context{rig.model(), LayerLens(rig.model(), rig.show.id, rig.layerID("News"))};
    // The cast yields null for any other inspector type, so this confirms which one the maker
    // builds.
    QVERIFY(dynamic_cast<TickerInspector *>(makeTickerInspector(context, &parent)));
}

QTEST_MAIN(TestTickerInspector)
#include "tst_tickerinspector.moc"
