/*
 * Tests the application model's unsaved edits: drafts, undo and redo, saving, reverting, adding
 * layers and choosing the live template. Each test builds its own AppModelRig, starts the model on
 * a saved list, drives it through its public calls and compares the drafts, the saved list and
 * what the fake services recorded. Time is virtual, so edits fall into the same undo step, and the
 * store stays unwritten, until a test advances the clock. The helpers return modified copies that
 * keep the template's id, because the model matches an edit to its saved template by that id.
 */
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/TemplateJSON.h"
#include "tests/app/AppModelRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
namespace Keys = AppSettingsKeys;

// Lets lists of layers travel as test data: addLayersWebcamRule_data puts QList<Layer> in its
// columns and QFETCH reads them back by type.
Q_DECLARE_METATYPE(quorvel::Layer)

namespace {

// One shortcut shared by the tests that need a template to carry one. They compare it as a whole
// value, so its parts have no effect on the results.
const Hotkey keysOne{18, 0x100, QStringLiteral("\u23181")};

// The size is fixed at 100 by 50, so a test that cares about placement varies the position alone.
Layer shapeLayer(const QString &name, double x = 0, double y = 0)
{
    return Layer(name, ShapeContent{}, LayerFrame{x, y, 100, 50});
}

Layer cameraLayer(const QString &name)
{
    return Layer(name, CameraContent{}, LayerFrame{0, 0, 640, 360});
}

// Tests keep the returned value, since its id is how they address the template in the model
// afterwards.
Template userTemplate(const QString &name, const QList<Layer> &layers = {})
{
    Template t(name);
    t.layers = layers;
    return t;
}

// The library id is what sets it apart from a user template: with one present, saveDraft leaves
// the saved list alone and addLayers goes through a draft.
Template builtInTemplate(const QString &name)
{
    Template t = userTemplate(name, {shapeLayer(QStringLiteral("Bar"))});
    t.libraryID = QStringLiteral("lower-third");
    return t;
}

// The template with one more shape layer on top.
Template withLayer(Template t, const QString &name)
{
    // The parameter is a copy, so the caller's template stays as it was and can serve as the
    // expected value after an undo. Appending puts the layer at the end of the list, which is the
    // top.
    t.layers << shapeLayer(name);
    return t;
}

// Changes the content without touching the layers, so the result still shares its layer list with
// the argument.
Template renamed(Template t, const QString &name)
{
    t.name = name;
    return t;
}

// Compares layers by name and order, for cases where the copies have new ids and whole layers
// would not be equal.
QStringList layerNames(const Template &t)
{
    QStringList names;
    for (const Layer &layer : t.layers)
        names << layer.name;
    return names;
}

// Undoes until nothing is left; the number of steps taken.
int undoAll(AppModel &model, const QUuid &id)
{
    // The cap ends the loop if canUndo stayed true forever. It lies well above the 200 steps the
    // history keeps, so it does not cut a correct run short.
    int steps = 0;
    while (model.canUndo(id) && steps < 1000) {
        model.undo(id);
        ++steps;
    }
    return steps;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the test of the same name, which then runs once for each row.
class TestAppModelDrafts : public QObject {
    Q_OBJECT
private slots:
    void queries();
    void editsCoalesce_data();
    void editsCoalesce();
    void editAfterUndoOrRedoStartsAStep();
    void undoKeepsTwoHundredSteps();
    void equalOrUnknownEditChangesNothing();
    void editingBackToTheSavedStateRemovesTheDraft();
    void shortcutAndFolderAreNeverUnsavedEdits_data();
    void shortcutAndFolderAreNeverUnsavedEdits();
    void saveWritesTheDraftAndKeepsHistory();
    void builtInTemplateRefusesSaveAndSavesAsNew();
    void saveAsNames_data();
    void saveAsNames();
    void saveAsOfAnUnsavedOrUnknownTemplate();
    void revertThenUndoBringsTheDraftBack();
    void saveOrRevertThenQuickEditIsItsOwnStep_data();
    void saveOrRevertThenQuickEditIsItsOwnStep();
    void addLayerAppendsItUnchanged();
    void addLayersWebcamRule_data();
    void addLayersWebcamRule();
    void copyToTemplate_data();
    void copyToTemplate();
    void liveTemplateFollowsEdits();
    void setToggleCycle_data();
    void setToggleCycle();
    void goingLiveShowsTheDraft();
    void historySnapshotsShareLayers();
};

// Covers the read side: an id the model does not know gives an empty optional or false, and a
// known template without a draft is its own editable version.
void TestAppModelDrafts::queries()
{
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("Saved"), {shapeLayer(QStringLiteral("A"))});
    AppModel &model = rig.startedWith({saved});
    const QUuid unknown = QUuid::createUuid();

    QVERIFY(!model.savedTemplate(unknown));
    QVERIFY(!model.editableTemplate(unknown));
    QVERIFY(!model.hasUnsavedChanges(unknown));
    QVERIFY(!model.canUndo(unknown));
    QVERIFY(!model.canRedo(unknown));

    QCOMPARE(model.savedTemplate(saved.id), std::optional(saved));
    QCOMPARE(model.editableTemplate(saved.id), std::optional(saved));
    QVERIFY(!model.hasUnsavedChanges(saved.id));

    const Template edited = renamed(saved, QStringLiteral("Edited"));
    // The edit goes into a draft beside the saved version: savedTemplate still returns the old
    // content while editableTemplate prefers the draft.
    model.recordEdit(edited);
    QCOMPARE(model.savedTemplate(saved.id), std::optional(saved));
    QCOMPARE(model.editableTemplate(saved.id), std::optional(edited));
    QCOMPARE(model.drafts().value(saved.id), edited);
    QVERIFY(model.hasUnsavedChanges(saved.id));
    QVERIFY(model.canUndo(saved.id));
    QVERIFY(!model.canRedo(saved.id));
    // Undoing the single edit lands on the saved content, so the draft disappears as well, but the
    // edit stays available to redo.
    model.undo(saved.id);
    QVERIFY(model.canRedo(saved.id));
    QVERIFY(!model.hasUnsavedChanges(saved.id));
}

// The rows pin down the edge of the window in which two edits merge. A gap of 0.599 s still gives
// one step, while exactly 0.6 s gives two, so the limit itself is outside the window.
void TestAppModelDrafts::editsCoalesce_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("steps");
    QTest::newRow("0.5 s") << 0.5 << 1;
    QTest::newRow("0.599 s") << 0.599 << 1;
    QTest::newRow("0.600 s") << 0.6 << 2;
    QTest::newRow("0.7 s") << 0.7 << 2;
}

// Makes two edits the given gap apart and counts the undo steps back to the saved state.
void TestAppModelDrafts::editsCoalesce()
{
    QFETCH(double, gap);
    QFETCH(int, steps);
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"));
    AppModel &model = rig.startedWith({saved});
    // Odd clock readings, so the window is not met only at round numbers.
    rig.advance(0.123456789);

    const Template first = withLayer(saved, QStringLiteral("1"));
    // Builds on the first edit, so the final content is the same whether or not the two merge, and
    // just the step count differs.
    const Template second = withLayer(first, QStringLiteral("2"));
    model.recordEdit(first);
    rig.advance(gap);
    model.recordEdit(second);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(second));
    // With a gap of 0.5 s one undo removes both layers at once; with 0.7 s the first undo leaves
    // layer 1 and the second removes it.
    QCOMPARE(undoAll(model, saved.id), steps);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(saved));
    QVERIFY(model.drafts().isEmpty());
}

// An undo or redo must close the current step. Otherwise the next quick edit would merge into an
// older step, and undoing it would skip past the state the user was looking at.
void TestAppModelDrafts::editAfterUndoOrRedoStartsAStep()
{
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"));
    AppModel &model = rig.startedWith({saved});
    const Template a = withLayer(saved, QStringLiteral("a"));
    const Template b = withLayer(a, QStringLiteral("b"));
    model.recordEdit(a);
    // A full second lies outside the merge window, so a and b are two separate steps.
    rig.advance(1);
    model.recordEdit(b);
    rig.advance(0.1);
    model.undo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(a));

    // 0.1 s after the undo: a step of its own, and redo is gone.
    rig.advance(0.1);
    const Template c = withLayer(a, QStringLiteral("c"));
    model.recordEdit(c);
    // The new edit branches off from a, so b can no longer be reached. The edit came 0.2 s after b
    // was recorded, near enough to merge by time alone, so the undo in between is what separates
    // them.
    QVERIFY(!model.canRedo(saved.id));
    model.undo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(a));

    // The same after a redo.
    model.redo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(c));
    rig.advance(0.1);
    const Template d = withLayer(c, QStringLiteral("d"));
    // Recorded 0.1 s after c, and again a step of its own because of the redo in between.
    model.recordEdit(d);
    model.undo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(c));
    // The remaining steps are c and a, so two more undos lead from c through a to the saved state,
    // with nothing left over.
    model.undo(saved.id);
    model.undo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(saved));
    QVERIFY(!model.canUndo(saved.id));
}

// The history has a limit, and going over it drops the oldest step, not the newest.
void TestAppModelDrafts::undoKeepsTwoHundredSteps()
{
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"));
    AppModel &model = rig.startedWith({saved});
    Template current = saved;
    Template afterFirst;
    for (int i = 1; i <= 201; ++i) {
        current.name = QStringLiteral("Edit %1").arg(i);
        model.recordEdit(current);
        // Kept because this is where undo will stop once the oldest step has been dropped.
        if (i == 1)
            afterFirst = current;
        // Longer than the 0.6 s merge window, so the 201 edits become 201 steps. With a shorter
        // gap they would merge and the limit would not be reached.
        rig.advance(0.7);
    }
    // 201 steps were recorded and one was dropped, so 200 undos go from Edit 201 back to Edit 1.
    QCOMPARE(undoAll(model, saved.id), 200);
    // The state before the first edit is gone.
    QCOMPARE(model.editableTemplate(saved.id), std::optional(afterFirst));
    // Edit 1 still differs from the saved name T, so a draft remains even though nothing is left
    // to undo.
    QVERIFY(model.hasUnsavedChanges(saved.id));
}

// An edit that changes nothing must have no side effects: no history step, no signal, no service
// call, and above all no loss of the redo steps.
void TestAppModelDrafts::equalOrUnknownEditChangesNothing()
{
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"));
    AppModel &model = rig.startedWith({saved});
    model.recordEdit(withLayer(saved, QStringLiteral("a")));
    rig.advance(1);
    // Leaves a step to redo on purpose. An edit wrongly taken as a change would clear it, which
    // the check below would notice.
    model.undo(saved.id);
    QVERIFY(model.canRedo(saved.id));

    const qint64 version = model.historyVersion();
    QSignalSpy drafts(&model, &AppModel::draftsChanged);
    QSignalSpy changed(&model, &AppModel::changed);
    // Cleared after the setup, so an entry found later can come only from the two calls that
    // follow.
    rig.fakes.log.clear();
    // Hands back exactly what the model holds. The next call uses a template whose id is not in
    // the list, which must not be added to it either.
    model.recordEdit(*model.editableTemplate(saved.id));
    model.recordEdit(userTemplate(QStringLiteral("Nobody's")));
    QVERIFY(model.canRedo(saved.id));
    QCOMPARE(model.historyVersion(), version);
    QCOMPARE(drafts.size(), 0);
    QCOMPARE(changed.size(), 0);
    QVERIFY(rig.fakes.log.entries().isEmpty());
    QVERIFY(!model.drafts().contains(saved.id));
    // Undo, redo, revert and save of unknown ids do nothing either.
    const QUuid unknown = QUuid::createUuid();
    model.undo(unknown);
    model.redo(unknown);
    model.discardDraft(unknown);
    model.saveDraft(unknown);
    QCOMPARE(model.historyVersion(), version);
    QCOMPARE(model.templates(), QList<Template>{saved});
}

// A draft exists only while it differs from the saved version. Typing the old content back removes
// the draft, yet it is still an edit that can be undone.
void TestAppModelDrafts::editingBackToTheSavedStateRemovesTheDraft()
{
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"));
    AppModel &model = rig.startedWith({saved});
    QSignalSpy version(&model, &AppModel::historyVersionChanged);
    model.recordEdit(renamed(saved, QStringLiteral("Other")));
    QVERIFY(model.hasUnsavedChanges(saved.id));
    rig.advance(1);
    model.recordEdit(saved);
    QVERIFY(model.drafts().isEmpty());
    QVERIFY(!model.hasUnsavedChanges(saved.id));
    QVERIFY(model.canUndo(saved.id));
    // Two edits, two signals: the step that removes the draft counts like any other, and the
    // version starts from 0.
    QCOMPARE(version.size(), 2);
    QCOMPARE(model.historyVersion(), 2);
    // The draft comes back, because the history holds the renamed content even though the drafts
    // list was empty.
    model.undo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id)->name, QStringLiteral("Other"));
}

void TestAppModelDrafts::shortcutAndFolderAreNeverUnsavedEdits_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("shortcut") << false;
    QTest::newRow("folder") << true;
}

// Shortcut and folder are written straight to the saved list and to the draft, outside the undo
// history. An undo therefore must not restore their old values along with the content.
void TestAppModelDrafts::shortcutAndFolderAreNeverUnsavedEdits()
{
    QFETCH(bool, folder);
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"));
    const Template other = userTemplate(QStringLiteral("Other"));
    AppModel &model = rig.startedWith({saved, other});
    const Template edited = renamed(saved, QStringLiteral("Edited"));
    model.recordEdit(edited);
    // Taken after the edit, so the check below shows that setting the shortcut or folder adds no
    // step.
    const qint64 version = model.historyVersion();

    if (folder)
        model.setFolder(QStringLiteral("Work"), {saved.id});
    else
        model.setTemplateHotkey(keysOne, saved.id);
    // Builds the expected value: the same content with the new shortcut or folder, applied to the
    // saved version and to the edited one alike.
    const auto apply = [folder](Template t) {
        if (folder)
            t.folder = QStringLiteral("Work");
        else
            t.hotkey = keysOne;
        return t;
    };
    QCOMPARE(model.savedTemplate(saved.id), std::optional(apply(saved)));
    QCOMPARE(model.editableTemplate(saved.id), std::optional(apply(edited)));
    QCOMPARE(model.historyVersion(), version);
    QVERIFY(model.hasUnsavedChanges(saved.id));

    // Undo returns to the saved content, with the new shortcut or folder:
    // the draft is gone, not brought back with the old value.
    model.undo(saved.id);
    QVERIFY(model.drafts().isEmpty());
    QCOMPARE(model.editableTemplate(saved.id), std::optional(apply(saved)));
    // The redo brings back the edited name, but with the current shortcut or folder and not the
    // value from when the edit was made.
    model.redo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(apply(edited)));

    // Nor does an edit that writes the old value back make a draft of it.
    model.undo(saved.id);
    rig.advance(1);
    // The argument still carries the empty shortcut and folder from before the change, as an
    // editor with an older copy would send. The model disregards that difference, so no draft
    // arises.
    model.recordEdit(saved);
    QVERIFY(model.drafts().isEmpty());
}

// Saving moves the draft into the saved list at the same place and leaves the undo steps in force.
void TestAppModelDrafts::saveWritesTheDraftAndKeepsHistory()
{
    AppModelRig rig;
    Template saved = userTemplate(QStringLiteral("T"));
    saved.hotkey = keysOne;
    saved.folder = QStringLiteral("Work");
    const Template other = userTemplate(QStringLiteral("Other"));
    // The edited template comes second, so a save that moved it to the front would show up in the
    // comparison.
    AppModel &model = rig.startedWith({other, saved});
    const Template edited = withLayer(saved, QStringLiteral("a"));
    model.recordEdit(edited);
    const qint64 version = model.historyVersion();

    model.saveDraft(saved.id);
    QVERIFY(model.drafts().isEmpty());
    QCOMPARE(model.templates(), (QList<Template>{other, edited}));
    QCOMPARE(model.historyVersion(), version + 1);
    QVERIFY(!model.hasUnsavedChanges(saved.id));
    // The store is written after a delay: nothing has arrived right after the save, and one write
    // with the whole list has arrived 0.5 s later.
    QVERIFY(rig.fakes.store.saves.isEmpty());
    rig.advance(0.5);
    QCOMPARE(rig.fakes.store.saves, (QList<QList<Template>>{{other, edited}}));

    // Undo after saving makes a draft that differs from the new saved version.
    model.undo(saved.id);
    QVERIFY(model.hasUnsavedChanges(saved.id));
    QCOMPARE(model.editableTemplate(saved.id), std::optional(saved));
    // Saving without a draft does nothing.
    model.saveDraft(other.id);
    // The save and the undo added one each to the version. The saveDraft call for a template
    // without a draft added nothing.
    QCOMPARE(model.historyVersion(), version + 2);
}

// A built-in template cannot be overwritten: saveDraft keeps both the saved version and the draft,
// and saveDraftAsNew is the way to store the edits.
void TestAppModelDrafts::builtInTemplateRefusesSaveAndSavesAsNew()
{
    AppModelRig rig;
    Template builtIn = builtInTemplate(QStringLiteral("Lower Third"));
    builtIn.hotkey = keysOne;
    builtIn.folder = QStringLiteral("Shows");
    const Template after = userTemplate(QStringLiteral("After"));
    AppModel &model = rig.startedWith({builtIn, after});
    // Made live so that the test can also see what the camera shows once the draft has moved to
    // the copy.
    model.setActiveTemplate(builtIn.id);
    const Template edited = withLayer(builtIn, QStringLiteral("Mine"));
    model.recordEdit(edited);
    const qint64 version = model.historyVersion();

    model.saveDraft(builtIn.id);
    QCOMPARE(model.templates(), (QList<Template>{builtIn, after}));
    QCOMPARE(model.editableTemplate(builtIn.id), std::optional(edited));
    QVERIFY(model.canUndo(builtIn.id));
    QCOMPARE(model.historyVersion(), version);

    rig.fakes.pipeline.updates.clear();
    const std::optional<Template> copy = model.saveDraftAsNew(builtIn.id, QStringLiteral("My Lower Third"));
    QVERIFY(copy);
    QCOMPARE(model.templates().size(), 3);
    // The copy is inserted right behind its source, which pushes the template that followed it to
    // third place.
    QCOMPARE(model.templates()[0], builtIn);
    QCOMPARE(model.templates()[1], *copy);
    QCOMPARE(model.templates()[2], after);
    QCOMPARE(copy->name, QStringLiteral("My Lower Third"));
    QVERIFY(!copy->libraryID);
    // The shortcut stays with the source, so the two templates do not compete for one key
    // combination. The folder is carried over, so the copy appears beside its source.
    QVERIFY(!copy->hotkey);
    QCOMPARE(copy->folder, builtIn.folder);
    QVERIFY(copy->id != builtIn.id);
    QCOMPARE(layerNames(*copy), layerNames(edited));
    // Fresh layer ids keep the copy's layers distinct from those of the source, though names and
    // order agree.
    for (qsizetype i = 0; i < copy->layers.size(); ++i)
        QVERIFY(copy->layers[i].id != edited.layers[i].id);
    // The source starts afresh; the camera drops its unsaved edits.
    QVERIFY(model.drafts().isEmpty());
    QVERIFY(!model.canUndo(builtIn.id));
    QVERIFY(!model.canUndo(copy->id));
    QCOMPARE(rig.fakes.pipeline.liveTemplate, std::optional(builtIn));
    // Saving as new does not switch the live template to the copy.
    QCOMPARE(model.activeTemplateID(), std::optional(builtIn.id));
    // Storing the copy and clearing the source's draft and history count as one change of the
    // version.
    QCOMPARE(model.historyVersion(), version + 1);
    rig.advance(0.5);
    QCOMPARE(rig.fakes.store.saves.last(), model.templates());
}

// The given name is trimmed first. If nothing remains, the source name plus Copy is used. A name
// already in the list then gets the first free number from 2 up: with Other and Other 2 taken, the
// result is Other 3. The source's own name counts as taken too, so Source becomes Source 2.
void TestAppModelDrafts::saveAsNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trimmed") << QStringLiteral(" \n Fresh \t") << QStringList{} << QStringLiteral("Fresh");
    QTest::newRow("blank") << QStringLiteral("  \n ") << QStringList{} << QStringLiteral("Source Copy");
    QTest::newRow("blank, copy name taken")
        << QStringLiteral(" ") << QStringList{QStringLiteral("Source Copy")} << QStringLiteral("Source Copy 2");
    QTest::newRow("taken twice") << QStringLiteral("Other")
                                 << QStringList{QStringLiteral("Other"), QStringLiteral("Other 2")}
                                 << QStringLiteral("Other 3");
    QTest::newRow("own name") << QStringLiteral("Source") << QStringList{} << QStringLiteral("Source 2");
}

void TestAppModelDrafts::saveAsNames()
{
    QFETCH(QString, given);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    AppModelRig rig;
    const Template source = userTemplate(QStringLiteral("Source"));
    // The source comes first and the taken names follow, so finding the copy at index 1 shows that
    // it sits directly behind its source and not at the end.
    QList<Template> list{source};
    for (const QString &name : taken)
        list << userTemplate(name);
    AppModel &model = rig.startedWith(list);
    const std::optional<Template> copy = model.saveDraftAsNew(source.id, given);
    QVERIFY(copy);
    QCOMPARE(copy->name, expected);
    QCOMPARE(model.templates().at(1), *copy);
}

void TestAppModelDrafts::saveAsOfAnUnsavedOrUnknownTemplate()
{
    AppModelRig rig;
    const Template source = userTemplate(QStringLiteral("Source"));
    AppModel &model = rig.startedWith({source});
    // Without a source there is nothing to copy: the result is empty, the list stays the same and
    // the version stays at its starting value of 0.
    QVERIFY(!model.saveDraftAsNew(QUuid::createUuid(), QStringLiteral("X")));
    QCOMPARE(model.templates(), QList<Template>{source});
    QCOMPARE(model.historyVersion(), 0);
}

// Reverting is itself a step in the history, so a draft thrown away by mistake can be fetched back
// with undo.
void TestAppModelDrafts::revertThenUndoBringsTheDraftBack()
{
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"), {shapeLayer(QStringLiteral("A"))});
    AppModel &model = rig.startedWith({saved});
    model.setActiveTemplate(saved.id);
    const Template edited = withLayer(saved, QStringLiteral("B"));
    model.recordEdit(edited);
    rig.advance(1);
    // Walking back and forth first checks that revert also works on a history that undo and redo
    // have already moved through.
    model.undo(saved.id);
    model.redo(saved.id);
    rig.advance(1);
    model.undo(saved.id);
    QVERIFY(model.canRedo(saved.id));
    model.redo(saved.id);

    const qint64 version = model.historyVersion();
    rig.fakes.pipeline.updates.clear();
    model.discardDraft(saved.id);
    QVERIFY(model.drafts().isEmpty());
    QVERIFY(!model.canRedo(saved.id));
    QCOMPARE(model.historyVersion(), version + 1);
    // The live template gets exactly one update, with the saved content.
    QCOMPARE(rig.fakes.pipeline.updates, QList<Template>{saved});
    // Reverting again without a draft changes nothing.
    model.discardDraft(saved.id);
    QCOMPARE(model.historyVersion(), version + 1);

    model.undo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(edited));
    QCOMPARE(rig.fakes.pipeline.liveTemplate, std::optional(edited));
    // The undone revert can be redone, which would discard the draft once more.
    QVERIFY(model.canRedo(saved.id));
}

void TestAppModelDrafts::saveOrRevertThenQuickEditIsItsOwnStep_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("revert") << false;
}

// Save and revert close the current step as undo and redo do. The quick edit comes 0.2 s after the
// first one and would merge with it by time alone; undoing it would then jump back past the save
// or revert.
void TestAppModelDrafts::saveOrRevertThenQuickEditIsItsOwnStep()
{
    QFETCH(bool, save);
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"));
    AppModel &model = rig.startedWith({saved});
    const Template first = withLayer(saved, QStringLiteral("first"));
    model.recordEdit(first);
    rig.advance(0.1);
    if (save)
        model.saveDraft(saved.id);
    else
        model.discardDraft(saved.id);
    const Template settled = *model.editableTemplate(saved.id);
    // After a save the settled state is the first edit; after a revert it is the original. Either
    // way it equals the saved version, which is why no draft is left after the undo below.
    QCOMPARE(settled, save ? first : saved);

    rig.advance(0.1);
    model.recordEdit(withLayer(settled, QStringLiteral("quick")));
    model.undo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(settled));
    QVERIFY(model.drafts().isEmpty());
}

// Unlike addLayers, addLayer takes the layer as it is: the id is kept, and a second camera goes on
// top of a template that already has one.
void TestAppModelDrafts::addLayerAppendsItUnchanged()
{
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"), {cameraLayer(QStringLiteral("Cam"))});
    AppModel &model = rig.startedWith({saved});
    const Layer layer = cameraLayer(QStringLiteral("Second camera"));
    model.addLayer(layer, saved.id);
    const Template edited = *model.editableTemplate(saved.id);
    QCOMPARE(edited.layers.size(), 2);
    QCOMPARE(edited.layers.last(), layer);
    model.undo(saved.id);
    QCOMPARE(model.editableTemplate(saved.id), std::optional(saved));
    model.addLayer(layer, QUuid::createUuid());
    // The addition and its undo make 2. The call with an unknown id adds nothing.
    QCOMPARE(model.historyVersion(), 2);
}

// The rule under test: a template that has a camera layer gets no further one, and of several
// cameras given, the first is taken. An added camera goes to the bottom of the list, while other
// layers go on top in the order given.
void TestAppModelDrafts::addLayersWebcamRule_data()
{
    QTest::addColumn<QList<Layer>>("existing");
    QTest::addColumn<QList<Layer>>("given");
    QTest::addColumn<QStringList>("addedNames"); // in the order of the result
    QTest::addColumn<QStringList>("layersAfter");

    const Layer x = shapeLayer(QStringLiteral("X"));
    const Layer a = shapeLayer(QStringLiteral("A"));
    const Layer b = shapeLayer(QStringLiteral("B"));
    const Layer cam = cameraLayer(QStringLiteral("Cam"));
    const Layer cam2 = cameraLayer(QStringLiteral("Cam2"));
    const Layer have = cameraLayer(QStringLiteral("Have"));
    QTest::newRow("camera into a template with one")
        << QList<Layer>{have, x} << QList<Layer>{cam} << QStringList{} << QStringList{"Have", "X"};
    QTest::newRow("camera into one without")
        << QList<Layer>{x} << QList<Layer>{cam} << QStringList{"Cam"} << QStringList{"Cam", "X"};
    QTest::newRow("two cameras in one call")
        << QList<Layer>{x} << QList<Layer>{cam, cam2} << QStringList{"Cam"} << QStringList{"Cam", "X"};
    // The two expected lists differ in order. The ids come back as given, A, Cam, B, but in the
    // template Cam is placed below X, so the layers read Cam, X, A, B.
    QTest::newRow("mixed") << QList<Layer>{x} << QList<Layer>{a, cam, b} << QStringList{"A", "Cam", "B"}
                           << QStringList{"Cam", "X", "A", "B"};
    QTest::newRow("mixed into a template with a camera") << QList<Layer>{x, have} << QList<Layer>{a, cam, b}
                                                         << QStringList{"A", "B"} << QStringList{"X", "Have", "A", "B"};
    QTest::newRow("nothing") << QList<Layer>{x} << QList<Layer>{} << QStringList{} << QStringList{"X"};
}

void TestAppModelDrafts::addLayersWebcamRule()
{
    QFETCH(QList<Layer>, existing);
    QFETCH(QList<Layer>, given);
    QFETCH(QStringList, addedNames);
    QFETCH(QStringList, layersAfter);
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"), existing);
    AppModel &model = rig.startedWith({saved});

    // Both passes start from the saved state, because each one undoes its addition at the end. The
    // second shows that the offset moves the copies and changes nothing else.
    for (const double offset : {0.0, 30.0}) {
        // With true as the second option the addition is an undo step even on a user template
        // without a draft. copyToTemplate passes false and gets a different path for that case.
        const QList<QUuid> added = model.addLayers(given, saved.id, {offset, true});
        const Template after = *model.editableTemplate(saved.id);
        QCOMPARE(layerNames(after), layersAfter);
        QCOMPARE(added.size(), addedNames.size());
        for (qsizetype k = 0; k < added.size(); ++k) {
            const auto layer = std::find_if(after.layers.cbegin(), after.layers.cend(),
                                            [&](const Layer &l) { return l.id == added[k]; });
            QVERIFY(layer != after.layers.cend());
            QCOMPARE(layer->name, addedNames[k]);
            // The added layers have new ids, so the source is looked up by name, which is unique
            // within each row.
            const auto source
                = std::find_if(given.cbegin(), given.cend(), [&](const Layer &l) { return l.name == addedNames[k]; });
            QVERIFY(layer->id != source->id);
            // The offset is added to both coordinates: a layer given at 0, 0 ends up at 30, 30 in
            // the second pass, with its size unchanged.
            QCOMPARE(layer->frame,
                     (LayerFrame{source->frame.x + offset, source->frame.y + offset, source->frame.width,
                                 source->frame.height}));
            QCOMPARE(layer->content, source->content);
        }
        // One undo step, or none when nothing was added.
        QCOMPARE(model.canUndo(saved.id), !added.isEmpty());
        // When nothing was added there is no step, and the undo leaves the template as it was.
        model.undo(saved.id);
        QCOMPARE(model.editableTemplate(saved.id), std::optional(saved));
        rig.advance(1);
    }
    QVERIFY(model.addLayers(given, QUuid::createUuid()).isEmpty());
}

void TestAppModelDrafts::copyToTemplate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("user template without a draft") << QStringLiteral("user");
    QTest::newRow("user template with a draft") << QStringLiteral("draft");
    QTest::newRow("built-in template") << QStringLiteral("built-in");
}

// Copies a layer into a template that is not the open one. Where the copy lands depends on the
// target: the saved list for a user template without a draft, a draft in the two other cases.
void TestAppModelDrafts::copyToTemplate()
{
    QFETCH(QString, kind);
    AppModelRig rig;
    const Template open = userTemplate(QStringLiteral("Open"), {shapeLayer(QStringLiteral("Copied"), 5, 6)});
    const Template target = kind == QLatin1String("built-in")
        ? builtInTemplate(QStringLiteral("Target"))
        : userTemplate(QStringLiteral("Target"), {shapeLayer(QStringLiteral("Own"))});
    AppModel &model = rig.startedWith({open, target});
    if (kind == QLatin1String("draft")) {
        model.recordEdit(renamed(target, QStringLiteral("Target edited")));
        // Lets the merge window pass, so the copied layer becomes its own step and does not join
        // the rename.
        rig.advance(1);
    }
    // The draft if there is one. The copy must build on those unsaved edits and not on the saved
    // version.
    const Template before = *model.editableTemplate(target.id);
    const qint64 version = model.historyVersion();

    const QList<QUuid> added = model.addLayers({open.layers.first()}, target.id, {0, false});
    QCOMPARE(added.size(), 1);
    Template expected = before;
    Layer copy = open.layers.first();
    // The new id is the one difference from the source layer; with an offset of 0 the position 5,
    // 6 stays.
    copy.id = added.first();
    expected.layers << copy;
    QCOMPARE(model.editableTemplate(target.id), std::optional(expected));

    if (kind == QLatin1String("user")) {
        // Straight into the saved list, saved 0.5 s later; no draft, no step.
        QCOMPARE(model.savedTemplate(target.id), std::optional(expected));
        QVERIFY(model.drafts().isEmpty());
        QVERIFY(!model.canUndo(target.id));
        QCOMPARE(model.historyVersion(), version);
        rig.advance(0.5);
        QCOMPARE(rig.fakes.store.saves, (QList<QList<Template>>{{open, expected}}));
    } else {
        // A built-in template cannot be written to, and saving a template with a draft would
        // either mix in or bypass its unsaved edits, so the layer joins the draft as one undoable
        // step.
        QCOMPARE(model.savedTemplate(target.id), std::optional(target));
        QCOMPARE(model.drafts().value(target.id), expected);
        QCOMPARE(model.historyVersion(), version + 1);
        model.undo(target.id);
        QCOMPARE(model.editableTemplate(target.id), std::optional(before));
        // Twice the delay after which the store is written in the user case, so a pending save
        // would have shown up by now.
        rig.advance(1);
        QVERIFY(rig.fakes.store.saves.isEmpty());
    }
    // The open template is untouched.
    QCOMPARE(model.editableTemplate(open.id), std::optional(open));
}

// While a template is live, the camera picture follows its draft through each edit, undo and redo.
void TestAppModelDrafts::liveTemplateFollowsEdits()
{
    AppModelRig rig;
    const Template live = userTemplate(QStringLiteral("Live"));
    const Template other = userTemplate(QStringLiteral("Other"));
    AppModel &model = rig.startedWith({live, other});
    model.setActiveTemplate(live.id);
    // Drops the call that made the template live, so the final check can show that no further
    // setTemplate was asked for: later changes arrive as updates.
    rig.fakes.log.clear();

    const Template edited = withLayer(live, QStringLiteral("a"));
    model.recordEdit(edited);
    // An edit to a template that is not live must not reach the pipeline, which is why three
    // updates are expected and not four.
    model.recordEdit(withLayer(other, QStringLiteral("b")));
    rig.advance(1);
    model.undo(live.id);
    model.redo(live.id);
    QCOMPARE(
        rig.fakes.log.matching(QStringLiteral("pipeline.")),
        (QStringList{"pipeline.updateTemplate Live", "pipeline.updateTemplate Live", "pipeline.updateTemplate Live"}));
    QCOMPARE(rig.fakes.pipeline.updates, (QList<Template>{edited, live, edited}));

    // A change of the list refreshes the live copy with its draft.
    rig.fakes.pipeline.updates.clear();
    // The shortcut belongs to the other template, yet the change of the list sends the live one
    // again. It must carry the unsaved layer, or the picture would fall back to the saved version.
    model.setTemplateHotkey(keysOne, other.id);
    Template expected = edited;
    QCOMPARE(rig.fakes.pipeline.updates, QList<Template>{expected});
    // Saving it as new shows the saved version again.
    rig.fakes.pipeline.updates.clear();
    model.saveDraftAsNew(live.id, QStringLiteral("Copy"));
    QCOMPARE(rig.fakes.pipeline.liveTemplate, std::optional(live));
    QCOMPARE(rig.fakes.log.count(QStringLiteral("pipeline.setTemplate")), 0);
}

// Cycling wraps around at both ends: with three templates, previous from index 0 gives 2 and next
// from 2 gives 0. With none live, or a live id that has left the list, next starts at the first
// template and previous at the last.
void TestAppModelDrafts::setToggleCycle_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("liveBefore"); // -1 none, -2 an id not in the list
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("liveAfter"); // -1 none; -3 unchanged and nothing asked of the pipeline

    QTest::newRow("next with none live") << 3 << -1 << QStringLiteral("next") << 0;
    QTest::newRow("previous with none live") << 3 << -1 << QStringLiteral("previous") << 2;
    QTest::newRow("next from the last") << 3 << 2 << QStringLiteral("next") << 0;
    QTest::newRow("previous from the first") << 3 << 0 << QStringLiteral("previous") << 2;
    QTest::newRow("next from the middle") << 3 << 1 << QStringLiteral("next") << 2;
    QTest::newRow("next of a single template") << 1 << 0 << QStringLiteral("next") << 0;
    QTest::newRow("previous of a single template") << 1 << 0 << QStringLiteral("previous") << 0;
    QTest::newRow("next, live id gone") << 3 << -2 << QStringLiteral("next") << 0;
    QTest::newRow("previous, live id gone") << 3 << -2 << QStringLiteral("previous") << 2;
    QTest::newRow("cycle an empty list") << 0 << -1 << QStringLiteral("next") << -3;
    QTest::newRow("toggle the live one") << 3 << 1 << QStringLiteral("toggle 1") << -1;
    QTest::newRow("toggle another") << 3 << 1 << QStringLiteral("toggle 2") << 2;
    QTest::newRow("toggle with none live") << 3 << -1 << QStringLiteral("toggle 0") << 0;
    // An unknown id counts as none, so the live template is switched off and not kept.
    QTest::newRow("set an unknown id") << 3 << 1 << QStringLiteral("set unknown") << -1;
    QTest::newRow("toggle an unknown id") << 3 << 1 << QStringLiteral("toggle unknown") << -1;
    QTest::newRow("set none") << 3 << 1 << QStringLiteral("set none") << -1;
    // Setting the same template again is not skipped: the pipeline is still asked once.
    QTest::newRow("set the live one again") << 3 << 1 << QStringLiteral("set 1") << 1;
}

void TestAppModelDrafts::setToggleCycle()
{
    QFETCH(int, count);
    QFETCH(int, liveBefore);
    QFETCH(QString, operation);
    QFETCH(int, liveAfter);
    AppModelRig rig;
    QList<Template> list;
    for (int i = 0; i < count; ++i)
        list << userTemplate(QStringLiteral("T%1").arg(i));
    AppModel &model = rig.startedWith(list);
    if (liveBefore >= 0) {
        model.setActiveTemplate(list[liveBefore].id);
    } else if (liveBefore == -2) {
        // Live, then gone from the list without the model's delete.
        const Template gone = userTemplate(QStringLiteral("Gone"));
        model.setTemplates(QList<Template>(list) << gone);
        // Must happen while the template is in the list, because setting an id the list does not
        // hold makes nothing live.
        model.setActiveTemplate(gone.id);
        model.setTemplates(list);
    }
    // From here on the log holds just the calls of the operation under test.
    rig.fakes.log.clear();

    const QStringList words = operation.split(u' ');
    // Turns the second word of the operation into an id: a fresh one for unknown, else the
    // template at that index.
    const auto idOf = [&](const QString &word) {
        return word == QLatin1String("unknown") ? QUuid::createUuid() : list[word.toInt()].id;
    };
    if (words[0] == QLatin1String("next"))
        model.cycleActiveTemplate(1);
    else if (words[0] == QLatin1String("previous"))
        model.cycleActiveTemplate(-1);
    else if (words[0] == QLatin1String("toggle"))
        model.toggleActiveTemplate(idOf(words[1]));
    else if (words[1] == QLatin1String("none"))
        model.setActiveTemplate(std::nullopt);
    else
        model.setActiveTemplate(idOf(words[1]));

    // Cycling an empty list has nowhere to go, so none of the fakes may record a call.
    if (liveAfter == -3) {
        QVERIFY(rig.fakes.log.entries().isEmpty());
        QVERIFY(!model.activeTemplateID());
        return;
    }
    const QStringList pipelineCalls = rig.fakes.log.matching(QStringLiteral("pipeline."));
    if (liveAfter == -1) {
        QVERIFY(!model.activeTemplateID());
        // The stored key is removed and not left with an old id, so a later start finds no
        // template to make live.
        QVERIFY(!rig.fakes.settings.contains(Keys::activeTemplateID));
        QCOMPARE(pipelineCalls, QStringList{"pipeline.setTemplate none"});
    } else {
        QCOMPARE(model.activeTemplateID(), std::optional(list[liveAfter].id));
        QCOMPARE(rig.fakes.settings.string(Keys::activeTemplateID),
                 std::optional(TemplateJSON::uuidText(list[liveAfter].id)));
        // Comparing the whole list of calls also proves that the pipeline was asked exactly once.
        QCOMPARE(pipelineCalls, QStringList{"pipeline.setTemplate " + list[liveAfter].name});
    }
}

// The edit is made before the template goes live, so the draft has to be looked up at that moment
// and not delivered by a later update.
void TestAppModelDrafts::goingLiveShowsTheDraft()
{
    AppModelRig rig;
    const Template saved = userTemplate(QStringLiteral("T"));
    AppModel &model = rig.startedWith({saved});
    const Template edited = withLayer(saved, QStringLiteral("unsaved"));
    model.recordEdit(edited);
    model.toggleActiveTemplate(saved.id);
    QCOMPARE(rig.fakes.pipeline.liveTemplate, std::optional(edited));
    // The stored key is the upper-case id text.
    QCOMPARE(rig.fakes.settings.string(Keys::activeTemplateID),
             std::optional(saved.id.toString(QUuid::WithoutBraces).toUpper()));
}

// Guards the memory cost of the history: Qt lists share their data until one of them is modified,
// so snapshots that differ in name alone should not copy the layers.
void TestAppModelDrafts::historySnapshotsShareLayers()
{
    AppModelRig rig;
    Template saved = userTemplate(QStringLiteral("T"));
    for (int i = 0; i < 50; ++i)
        saved.layers << shapeLayer(QStringLiteral("L%1").arg(i));
    AppModel &model = rig.startedWith({saved});
    // Renames keep the layer list as it is: the draft and every snapshot
    // hold the same, shared layers.
    for (int i = 0; i < 5; ++i) {
        model.recordEdit(renamed(*model.editableTemplate(saved.id), QStringLiteral("Name %1").arg(i)));
        // Keeps the renames in separate steps, so that there are several snapshots to share the
        // layers.
        rig.advance(1);
    }
    const Template draft = model.drafts().value(saved.id);
    // Equal addresses mean the same storage, which comparing the contents would not show.
    // constData is used because it does not make a list detach from the shared data.
    QVERIFY(draft.layers.constData() == model.templates().first().layers.constData());
    model.undo(saved.id);
    QVERIFY(model.editableTemplate(saved.id)->layers.constData() == draft.layers.constData());
}

// Creates a QCoreApplication without a window system, which is enough for the fakes. The moc
// output is included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAppModelDrafts)
#include "tst_appmodeldrafts.moc"
