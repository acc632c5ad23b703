/*
 * Drives the template and layer lenses against a real AppModel on fakes. LensRig stores two
 * templates and starts the model; a test takes a lens by id, changes the template either through
 * the lens or through editElsewhere, and reads the result back with editable(). Draft, undo and
 * history version belong to the model, so a lens write and an outside edit meet in the same state.
 * The cases turn on what happens between taking a lens and using it: reordering, deletion, or the
 * end of the model itself.
 */
#include "Quorvel/app/LayerLens.h"
#include "Quorvel/app/TemplateLens.h"
#include "tests/app/AppModelRig.h"

#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

Layer shapeLayer(const QString &name)
{
    return Layer(name, ShapeContent{}, LayerFrame{0, 0, 100, 50});
}

// A user template with layers A, B and C (C on top), saved and started.
struct LensRig {
    // Both templates are stored before started(), so the model begins with them saved and without
    // a draft.
    LensRig()
    {
        tpl = named(QStringLiteral("Lower Third"));
        tpl.layers
            = {shapeLayer(QStringLiteral("A")), shapeLayer(QStringLiteral("B")), shapeLayer(QStringLiteral("C"))};
        other = named(QStringLiteral("Other"));
        other.layers = {shapeLayer(QStringLiteral("Z"))};
        storeTemplates(app.fakes, {tpl, other});
        app.started();
    }

    AppModel &model() { return *app.model; }
    // Dereferences the result unchecked, so the template must still exist. The test that deletes
    // it asks editableTemplate directly.
    Template editable() { return *app.model->editableTemplate(tpl.id); }
    const Layer &layerNamed(const QString &name) const
    {
        // Searches the rig's own copy from setup, not the model, so the id of B can still be had
        // after B was moved or deleted there. The name must be one of tpl's layers, as falling out
        // of the loop is undefined behaviour.
        for (const Layer &layer : tpl.layers)
            if (layer.name == name)
                return layer;
        Q_UNREACHABLE();
    }
    // A later edit of the template, as another view makes it.
    void editElsewhere(const std::function<void(Template &)> &change)
    {
        Template edited = editable();
        change(edited);
        app.model->recordEdit(edited);
    }

    AppModelRig app;
    Template tpl;
    Template other;
};

// Lists names from bottom to top, so the last entry is the topmost layer.
QStringList names(const Template &t)
{
    QStringList found;
    for (const Layer &layer : t.layers)
        found << layer.name;
    return found;
}

} // namespace

// The template and layer lenses views edit through: they read the editable
// template, write whole edits as undo steps, find layers by id, and do
// nothing once what they name is gone.
class TestEditLenses : public QObject {
    Q_OBJECT
private slots:
    void templateLensReadsTheDraftElseTheSaved();
    void templateEditIsAnUndoStep();
    void layerWriteFollowsTheLayerWhenTheListIsReordered();
    void writeForADeletedLayerDoesNothing();
    void writeForADeletedTemplateDoesNothing();
    void lateResultWritesByIdsCapturedAtStart();
    void lensOutlivesTheModel();
};

void TestEditLenses::templateLensReadsTheDraftElseTheSaved()
{
    LensRig rig;
    const TemplateLens lens(rig.model(), rig.tpl.id);
    QCOMPARE(lens.read(), std::optional<Template>(rig.tpl));
    rig.editElsewhere([](Template &t) { t.name = QStringLiteral("Renamed"); });
    QCOMPARE(lens.read()->name, QStringLiteral("Renamed"));
    QCOMPARE(lens.layer(rig.layerNamed(QStringLiteral("B")).id).read()->name, QStringLiteral("B"));
    QVERIFY(!TemplateLens(rig.model(), QUuid::createUuid()).exists());
    QVERIFY(!lens.layer(QUuid::createUuid()).exists());
}

void TestEditLenses::templateEditIsAnUndoStep()
{
    LensRig rig;
    const TemplateLens lens(rig.model(), rig.tpl.id);
    // A change cannot turn the edit into one of another template.
    QVERIFY(lens.edit([&](Template &t) {
        // The duration shows that the change was kept; the foreign id must be dropped, or the edit
        // would land on Other.
        t.transitionDuration = 1.5;
        t.id = rig.other.id;
    }));
    QCOMPARE(rig.editable().transitionDuration, 1.5);
    QVERIFY(rig.model().hasUnsavedChanges(rig.tpl.id));
    QVERIFY(!rig.model().hasUnsavedChanges(rig.other.id));
    QVERIFY(rig.model().canUndo(rig.tpl.id));
    rig.model().undo(rig.tpl.id);
    QCOMPARE(rig.editable(), rig.tpl);

    // A change that changes nothing records nothing.
    const qint64 version = rig.model().historyVersion();
    // True means the template was found, not that something changed.
    QVERIFY(lens.edit([](Template &) {}));
    QCOMPARE(rig.model().historyVersion(), version);
}

void TestEditLenses::layerWriteFollowsTheLayerWhenTheListIsReordered()
{
    LensRig rig;
    const LayerLens lens(rig.model(), rig.tpl.id, rig.layerNamed(QStringLiteral("B")).id);
    // Another view moves B to the top and A above C.
    rig.editElsewhere([](Template &t) { t.layers = {t.layers[2], t.layers[0], t.layers[1]}; });
    QCOMPARE(names(rig.editable()), (QStringList{"C", "A", "B"}));

    QVERIFY(lens.edit([](Layer &layer) { layer.opacity = 0.25; }));
    const Template edited = rig.editable();
    QCOMPARE(names(edited), (QStringList{"C", "A", "B"}));
    // B went from index 1 to index 2. A lens that had remembered the index would have changed A,
    // which now sits at 1.
    QCOMPARE(edited.layers[2].opacity, 0.25);
    QCOMPARE(edited.layers[0].opacity, 1.0);
    QCOMPARE(edited.layers[1].opacity, 1.0);

    // A whole layer is put in its place under the lens's id.
    Layer replacement = shapeLayer(QStringLiteral("B2"));
    QVERIFY(lens.write(replacement));
    QCOMPARE(names(rig.editable()), (QStringList{"C", "A", "B2"}));
    // The replacement came with an id of its own. Keeping the lens's id lets this lens and others
    // on B go on finding the layer.
    QCOMPARE(rig.editable().layers[2].id, lens.layerID());
}

void TestEditLenses::writeForADeletedLayerDoesNothing()
{
    LensRig rig;
    const LayerLens lens(rig.model(), rig.tpl.id, rig.layerNamed(QStringLiteral("B")).id);
    rig.editElsewhere([](Template &t) { t.layers.removeAt(1); });
    const Template before = rig.editable();
    const qint64 version = rig.model().historyVersion();

    // Set inside the change, to prove that it is not even called when the layer is gone.
    bool changed = false;
    QVERIFY(!lens.edit([&](Layer &layer) {
        changed = true;
        layer.opacity = 0;
    }));
    // A layer with the same name must not bring B back, since lookup goes by id.
    QVERIFY(!lens.write(shapeLayer(QStringLiteral("B"))));
    QVERIFY(!changed);
    QVERIFY(!lens.exists());
    QCOMPARE(rig.editable(), before);
    QCOMPARE(rig.model().historyVersion(), version);
}

void TestEditLenses::writeForADeletedTemplateDoesNothing()
{
    LensRig rig;
    const LayerLens lens(rig.model(), rig.tpl.id, rig.layerNamed(QStringLiteral("A")).id);
    rig.model().deleteTemplates({rig.tpl.id});
    QVERIFY(!lens.edit([](Layer &layer) { layer.name = QStringLiteral("Late"); }));
    QVERIFY(!lens.templateLens().edit([](Template &t) { t.name = QStringLiteral("Late"); }));
    // A late write must not create a draft, which would revive the deleted template.
    QVERIFY(!rig.model().drafts().contains(rig.tpl.id));
    QVERIFY(!rig.model().editableTemplate(rig.tpl.id));
}

void TestEditLenses::lateResultWritesByIdsCapturedAtStart()
{
    LensRig rig;
    // Two pieces of work started on A and B; their results come back after
    // the list changed: A was moved up, B deleted.
    const TemplateLens templateLens(rig.model(), rig.tpl.id);
    const LayerLens onA = templateLens.layer(rig.layerNamed(QStringLiteral("A")).id);
    const LayerLens onB = templateLens.layer(rig.layerNamed(QStringLiteral("B")).id);
    // A queued call waits in the event queue until sendPostedEvents, so both changes are posted
    // before the edit below but run after it. The lenses are captured by value, as the work may
    // outlast the scope that made them.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [onA] { onA.edit([](Layer &layer) { layer.name = QStringLiteral("A (converted)"); }); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [onB] { onB.edit([](Layer &layer) { layer.name = QStringLiteral("B (converted)"); }); }, Qt::QueuedConnection);
    rig.editElsewhere([](Template &t) { t.layers = {t.layers[2], t.layers[0]}; });
    QCoreApplication::sendPostedEvents();

    QCOMPARE(names(rig.editable()), (QStringList{"C", "A (converted)"}));
}

void TestEditLenses::lensOutlivesTheModel()
{
    // Declared outside the block so that it survives the rig, whose model is destroyed at the
    // closing brace.
    std::optional<LayerLens> lens;
    {
        LensRig rig;
        lens.emplace(rig.model(), rig.tpl.id, rig.layerNamed(QStringLiteral("A")).id);
        QVERIFY(lens->exists());
    }
    QVERIFY(!lens->read());
    QVERIFY(!lens->edit([](Layer &layer) { layer.opacity = 0; }));
    QVERIFY(!lens->templateLens().read());
}

// Creates the QCoreApplication that the queued calls are posted to.
QTEST_GUILESS_MAIN(TestEditLenses)
#include "tst_editlenses.moc"
