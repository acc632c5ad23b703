/*
 * Drives the editor's toolbar through its real buttons and menu actions and checks what reaches
 * the layers, the history, the settings and the canvas. Each test builds an EditorRig with its own
 * templates, fetches the toolbar from the rig's editor, clicks a control and reads the result back
 * from the rig. The toolbar holds the same items in three forms for different widths, so several
 * tests address a control by form number to show that the forms agree. Opening another template
 * brings a new editor, after which the toolbar has to be fetched again.
 */
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/FlowLayout.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/EditorSettings.h"
#include "Quorvel/editor/EditorToolbar.h"
#include "tests/editor/EditorRig.h"

#include <QMenu>
#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

using Item = ToolbarItems::Item;

// Null if the editor's toolbar isn't an EditorToolbar. The pointer belongs to the current editor,
// so tests that open another template call this again.
EditorToolbar *toolbarOf(EditorRig &rig)
{
    return qobject_cast<EditorToolbar *>(rig.editor().toolbar());
}

// Finds an action by its exact text, so an ampersand has to be passed doubled, as the menu stores
// it. The item must be one that has a menu; null means that no action has this text.
QAction *menuAction(EditorToolbar *toolbar, Item item, const QString &text)
{
    for (QAction *action : toolbar->menu(item)->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Clicks the item in the form that is current. The enabled check matters because click() does
// nothing on a disabled button and the test would fail later with a less clear message. A failed
// QVERIFY marks the test as failed but leaves only this helper, so the calling test runs on.
void click(EditorToolbar *toolbar, Item item)
{
    QAbstractButton *control = toolbar->control(item);
    QVERIFY(control);
    QVERIFY(control->isEnabled());
    control->click();
}

} // namespace

class EditorToolbarTest : public QObject {
    Q_OBJECT
private slots:
    void toolbarIsInTheEditor();
    void buttonsAddTheirLayers();
    void menusAddTheirLayers();
    void webcamSelectsOrInsertsBehind();
    void undoAndRedoFollowTheHistory();
    void gridMenuWritesTheSettings();
    void switchesShowTheirState();
    void playFades();
    void threeFormsByWidth();
};

void EditorToolbarTest::toolbarIsInTheEditor()
{
    EditorRig rig({shapes("Show", {"A"})});
    EditorToolbar *toolbar = toolbarOf(rig);
    QVERIFY(toolbar);
    QCOMPARE(toolbar->forms()->formCount(), 3);
    // Every form offers every item; the menus are shared.
    for (int form = 0; form < 3; ++form) {
        for (const Item item : ToolbarItems::layerTools() + ToolbarItems::viewTools())
            QVERIFY(toolbar->control(form, item));
        auto *shape = qobject_cast<GlassMenuButton *>(toolbar->control(form, Item::shape));
        QVERIFY(shape);
        // The lists hold QAction pointers, so equality means the very same actions: what is
        // triggered or checked in one form holds for the others.
        QCOMPARE(shape->menu()->actions(), toolbar->menu(Item::shape)->actions());
    }
    // A new editor for another template brings its own toolbar.
    EditorRig two({shapes("One", {}), shapes("Two", {})});
    EditorToolbar *first = toolbarOf(two);
    two.selection().openTemplate(two.id(1));
    QVERIFY(toolbarOf(two));
    // Only the address of first is compared; it isn't followed, as the old toolbar may be gone by
    // now.
    QVERIFY(toolbarOf(two) != first);
}

void EditorToolbarTest::buttonsAddTheirLayers()
{
    EditorRig rig({shapes("Show", {"A"})});
    EditorToolbar *toolbar = toolbarOf(rig);
    click(toolbar, Item::text);
    // The new layer goes to the end of the list and becomes the selected one.
    QCOMPARE(rig.layerNames(), (QStringList{"A", "Text"}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("Text"));
    QCOMPARE(std::get<TextContent>(rig.current().layers[1].content).text, QStringLiteral("Your text here"));
    // Apart in time, so the model keeps them as two undo steps.
    rig.app.advance(1);
    click(toolbar, Item::ticker);
    QCOMPARE(rig.layerNames(), (QStringList{"A", "Text", "Ticker"}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("Ticker"));
    // A band over the full width at the bottom: it starts at 1000 and is 80 high, so it ends at
    // 1080.
    QCOMPARE(rig.current().layers[2].frame, (LayerFrame{0, 1000, 1920, 80}));
    // Each addition is an undo step of its own.
    rig.model().undo(rig.id(0));
    QCOMPARE(rig.layerNames(), (QStringList{"A", "Text"}));

    // The fakes must be filled before the click: the panel answers with the chosen file, and the
    // media store knows it as a picture of 10 by 10. The layer takes the file's name without its
    // extension.
    rig.mediaStore.pictures = {{"logo.png", QSize(10, 10)}};
    rig.panels.media = {rig.file("logo.png")};
    click(toolbar, Item::media);
    QCOMPARE(rig.layerNames(), (QStringList{"A", "Text", "logo"}));
}

void EditorToolbarTest::menusAddTheirLayers()
{
    EditorRig rig({shapes("Show", {})});
    EditorToolbar *toolbar = toolbarOf(rig);
    QStringList titles;
    for (QAction *action : toolbar->menu(Item::shape)->actions())
        titles << action->text();
    QCOMPARE(titles, (QStringList{"Rectangle", "Rounded Rectangle", "Capsule", "Ellipse", "Triangle"}));
    for (QAction *action : toolbar->menu(Item::shape)->actions())
        action->trigger();
    // The template starts without layers, so triggering the five actions in turn must give the
    // five titles in the same order.
    QCOMPARE(rig.layerNames(), titles);
    // Index 3 is the ellipse. Its box is 300 by 300 with the centre at 810 + 150 = 960 and 390 +
    // 150 = 540, the middle of a 1920 by 1080 area.
    QCOMPARE(rig.current().layers[3].frame, (LayerFrame{810, 390, 300, 300}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("Triangle"));

    titles.clear();
    for (QAction *action : toolbar->menu(Item::timeAndDate)->actions())
        titles << action->text();
    // "&" shows as itself.
    QCOMPARE(titles, (QStringList{"Time", "Time with Seconds", "Date", "Date && Time"}));
    // The layer's name isn't the menu text here: "Time with Seconds" adds a layer called "Time",
    // and the seconds appear in its format.
    menuAction(toolbar, Item::timeAndDate, QStringLiteral("Time with Seconds"))->trigger();
    QCOMPARE(rig.layerNames().last(), QStringLiteral("Time"));
    QCOMPARE(std::get<ClockContent>(rig.current().layers.last().content).format, QStringLiteral("HH:mm:ss"));
    // The menu text has the ampersand doubled, since Qt takes a single one as the mark of a
    // shortcut letter; the layer's name has it once.
    menuAction(toolbar, Item::timeAndDate, QStringLiteral("Date && Time"))->trigger();
    QCOMPARE(rig.layerNames().last(), QStringLiteral("Date & Time"));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("Date & Time"));
}

void EditorToolbarTest::webcamSelectsOrInsertsBehind()
{
    Template withCamera = shapes("With", {"A", "B"});
    // Gives the order A, Cam, B, Cam 2, so the first webcam layer is neither the first nor the
    // last of the list.
    withCamera.layers.insert(1, Layer(QStringLiteral("Cam"), CameraContent{}, LayerFrame{0, 0, 10, 10}));
    withCamera.layers.append(Layer(QStringLiteral("Cam 2"), CameraContent{}, LayerFrame{0, 0, 10, 10}));
    EditorRig rig({withCamera, shapes("Without", {"A", "B"})});

    click(toolbarOf(rig), Item::webcam);
    // Only the first webcam layer is selected; nothing is recorded.
    QCOMPARE(rig.current(), withCamera);
    QVERIFY(!rig.model().canUndo(rig.id(0)));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("Cam"));

    rig.selection().openTemplate(rig.id(1));
    click(toolbarOf(rig), Item::webcam);
    // Unlike the text and ticker layers, the new webcam layer goes to index 0, in front of A and B
    // in the list.
    QCOMPARE(rig.layerNames(1), (QStringList{"Webcam", "A", "B"}));
    // Centred as well: 320 + 640 = 960 and 180 + 360 = 540.
    QCOMPARE(rig.current(1).layers[0].frame, (LayerFrame{320, 180, 1280, 720}));
    QCOMPARE(rig.selectedLayerName(1), std::optional<QString>("Webcam"));
    // A second press only selects it.
    rig.selection().setSelectedLayerID(std::nullopt);
    click(toolbarOf(rig), Item::webcam);
    QCOMPARE(rig.layerNames(1), (QStringList{"Webcam", "A", "B"}));
    QCOMPARE(rig.selectedLayerName(1), std::optional<QString>("Webcam"));
}

// Follows one addition through undo and redo. At each step the two buttons must be enabled exactly
// when there is something to undo or redo.
void EditorToolbarTest::undoAndRedoFollowTheHistory()
{
    EditorRig rig({shapes("Show", {"A"})});
    EditorToolbar *toolbar = toolbarOf(rig);
    QVERIFY(!toolbar->control(Item::undo)->isEnabled());
    QVERIFY(!toolbar->control(Item::redo)->isEnabled());
    click(toolbar, Item::text);
    QVERIFY(toolbar->control(Item::undo)->isEnabled());
    QVERIFY(!toolbar->control(Item::redo)->isEnabled());
    click(toolbar, Item::undo);
    QCOMPARE(rig.layerNames(), QStringList{"A"});
    QVERIFY(!toolbar->control(Item::undo)->isEnabled());
    QVERIFY(toolbar->control(Item::redo)->isEnabled());
    click(toolbar, Item::redo);
    QCOMPARE(rig.layerNames(), (QStringList{"A", "Text"}));
    // Every form follows.
    for (int form = 0; form < 3; ++form) {
        QVERIFY(toolbar->control(form, Item::undo)->isEnabled());
        QVERIFY(!toolbar->control(form, Item::redo)->isEnabled());
    }
    // Symbols only, with the key in the help text.
    auto *undo = qobject_cast<GlassButton *>(toolbar->control(0, Item::undo));
    // Form 0 is the one that shows titles on other buttons, yet undo has no text even there.
    QVERIFY(undo->text().isEmpty());
    QCOMPARE(undo->symbol(), QStringLiteral("arrow.uturn.backward"));
    QCOMPARE(undo->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
    QCOMPARE(undo->accessibleName(), QStringLiteral("Undo"));
}

void EditorToolbarTest::gridMenuWritesTheSettings()
{
    EditorRig rig({shapes("Show", {})});
    EditorToolbar *toolbar = toolbarOf(rig);
    EditorSettings &settings = rig.window->editorSettings();
    QStringList titles;
    // A separator has no useful text, so "--" marks its place in the list.
    for (QAction *action : toolbar->menu(Item::grid)->actions())
        titles << (action->isSeparator() ? QStringLiteral("--") : action->text());
    QCOMPARE(titles, (QStringList{"Show Grid", "Snap to Grid", "Smart Guides", "--", "Grid Size"}));
    QVERIFY(!toolbar->showGridAction()->isChecked());
    QVERIFY(!toolbar->snapToGridAction()->isChecked());
    QVERIFY(toolbar->smartGuidesAction()->isChecked());

    // trigger() flips a checkable action: grid and snapping go from off to on, the guides from on
    // to off.
    toolbar->showGridAction()->trigger();
    toolbar->snapToGridAction()->trigger();
    toolbar->smartGuidesAction()->trigger();
    QVERIFY(settings.showGrid());
    QVERIFY(settings.snapToGrid());
    QVERIFY(!settings.smartGuides());
    QVERIFY(rig.editor().canvas()->grid().showGrid);
    // Stored at once.
    QCOMPARE(rig.app.fakes.settings.boolean(QString::fromLatin1(EditorSettings::showGridKey)),
             std::optional<bool>(true));
    // The label shows the grid.
    QCOMPARE(qobject_cast<GlassMenuButton *>(toolbar->control(0, Item::grid))->symbol(),
             QStringLiteral("grid.circle.fill"));

    QStringList sizes;
    QAction *checked = nullptr;
    for (QAction *action : toolbar->gridSizeActions()) {
        sizes << action->text();
        if (action->isChecked())
            checked = action;
    }
    QCOMPARE(sizes, (QStringList{"10 px", "20 px", "30 px", "40 px", "60 px", "80 px", "120 px"}));
    QVERIFY(checked);
    QCOMPARE(checked->text(), QStringLiteral("40 px"));
    // Index 6 is the last size, 120 px.
    toolbar->gridSizeActions()[6]->trigger();
    QCOMPARE(settings.gridSize(), 120.0);
    // isChecked() adds 0 or 1, so the sum is the number of checked sizes. It must be 1: choosing
    // 120 px has to uncheck 40 px.
    int checkedCount = 0;
    for (QAction *action : toolbar->gridSizeActions())
        checkedCount += action->isChecked();
    QCOMPARE(checkedCount, 1);
    QVERIFY(toolbar->gridSizeActions()[6]->isChecked());

    // A change made elsewhere shows in the menu.
    settings.setShowGrid(false);
    // Set on the settings object and not by the menu, so the actions have to follow its changes;
    // index 1 is 20 px.
    settings.setGridSize(20);
    QVERIFY(!toolbar->showGridAction()->isChecked());
    QVERIFY(toolbar->gridSizeActions()[1]->isChecked());
}

void EditorToolbarTest::switchesShowTheirState()
{
    EditorRig rig({shapes("Show", {})});
    EditorToolbar *toolbar = toolbarOf(rig);
    auto *preview = qobject_cast<GlassButton *>(toolbar->control(0, Item::preview));
    auto *inspector = qobject_cast<GlassButton *>(toolbar->control(0, Item::inspector));
    QVERIFY(preview && inspector);
    QVERIFY(rig.editor().showCamera());
    QVERIFY(preview->tint());
    // QColor keeps its channels as integers, so 0.35 doesn't come back exactly and needs a
    // tolerance.
    QVERIFY(qAbs(preview->tint()->alphaF() - 0.35) < 0.001);
    QCOMPARE(preview->symbol(), QStringLiteral("web.camera.fill"));
    QCOMPARE(preview->text(), QStringLiteral("Preview"));

    // One click must reach the editor, its canvas and the look of the button itself; the tint
    // marks the switch as on.
    preview->click();
    QVERIFY(!rig.editor().showCamera());
    QVERIFY(!rig.editor().canvas()->showCamera());
    QVERIFY(!preview->tint());
    QCOMPARE(preview->symbol(), QStringLiteral("web.camera"));
    QCOMPARE(preview->toolTip(), QStringLiteral("Show your live camera picture in the editor"));

    QVERIFY(inspector->tint());
    QVERIFY(inspector->text().isEmpty());
    inspector->click();
    QVERIFY(!rig.window->editorSettings().showInspector());
    QVERIFY(!rig.window->isInspectorShown());
    QVERIFY(!inspector->tint());
    QCOMPARE(inspector->toolTip(), QStringLiteral("Show the inspector"));
    // Clicked in form 1 but read back from the button of form 0, which shows that the forms follow
    // one state and not their own clicks.
    toolbar->control(1, Item::inspector)->click();
    QVERIFY(rig.window->isInspectorShown());
    QCOMPARE(inspector->toolTip(), QStringLiteral("Hide the inspector to make the canvas bigger"));
}

void EditorToolbarTest::playFades()
{
    // The second template is the live one, so the first press happens in an editor that isn't
    // live.
    EditorRig rig({shapes("Show", {}), shapes("Live", {})}, 1);
    // Moves the clock on, so the time recorded by the press can't be confused with the time at the
    // start.
    rig.app.advance(12.5);
    click(toolbarOf(rig), Item::playFades);
    QCOMPARE(rig.editor().previewActivatedAt(), rig.app.fakes.scheduler.now());
    QCOMPARE(rig.editor().canvas()->previewActivatedAt(), rig.app.fakes.scheduler.now());
    // Playing the fades of a template that isn't live stays inside the editor and must not disturb
    // the camera's output.
    QCOMPARE(rig.app.fakes.pipeline.fadeRestarts, 0);

    rig.selection().openTemplate(rig.id(1));
    QVERIFY(rig.editor().isLive());
    rig.app.advance(1);
    click(toolbarOf(rig), Item::playFades);
    QCOMPARE(rig.editor().previewActivatedAt(), rig.app.fakes.scheduler.now());
    // In the live editor the same press restarts the fades in the pipeline as well as in the
    // preview.
    QCOMPARE(rig.app.fakes.pipeline.fadeRestarts, 1);
}

void EditorToolbarTest::threeFormsByWidth()
{
    EditorRig rig({shapes("Show", {})});
    // A toolbar of the editor on a window of its own, so its width is the test's.
    EditorToolbar standalone(rig.editor(), rig.commands(), rig.window->editorSettings(), rig.model());
    EditorToolbar *toolbar = &standalone;
    FitContainer *forms = toolbar->forms();
    toolbar->show();
    const int titled = forms->form(0)->sizeHint().width();
    const int symbols = forms->form(1)->sizeHint().width();
    // Also makes the next widths meaningful: as symbols is smaller than titled, titled - 1 is
    // still at least as wide as the symbols form needs.
    QVERIFY(symbols < titled);

    toolbar->resize(titled + 40, toolbar->heightForWidth(titled + 40));
    // The form may change only when layout events are handled, so QTRY_COMPARE keeps the event
    // loop running until the value fits or the time is up.
    QTRY_COMPARE(forms->currentIndex(), 0);
    QCOMPARE(qobject_cast<GlassButton *>(toolbar->control(Item::text))->text(), QStringLiteral("Text"));
    QCOMPARE(qobject_cast<GlassMenuButton *>(toolbar->control(Item::timeAndDate))->text(),
             QStringLiteral("Time && Date"));
    // The titles go first...
    toolbar->resize(titled - 1, 60);
    // One pixel less than the titled form needs is enough to leave it.
    QTRY_COMPARE(forms->currentIndex(), 1);
    QVERIFY(qobject_cast<GlassButton *>(toolbar->control(Item::text))->text().isEmpty());
    // With the title gone, the name for screen readers and the help text must still say what the
    // button does.
    QCOMPARE(toolbar->control(Item::text)->accessibleName(), QStringLiteral("Text"));
    QCOMPARE(toolbar->control(Item::text)->toolTip(), QStringLiteral("Add a text layer"));
    // ...and only then the row wraps, without the gap between the groups.
    toolbar->resize(symbols - 1, 200);
    QTRY_COMPARE(forms->currentIndex(), 2);
    QVERIFY(qobject_cast<FlowLayout *>(forms->form(2)->layout()));
    // Twelve entries for the twelve items that these tests use, so the gap isn't counted as an
    // entry.
    QCOMPARE(forms->form(2)->layout()->count(), 12);
    // Half the width needs more rows, so the height asked for must grow.
    QVERIFY(toolbar->heightForWidth(symbols / 2) > toolbar->heightForWidth(symbols - 1));
}

// Starts a full QApplication, which the widgets shown here need.
QTEST_MAIN(EditorToolbarTest)
#include "tst_editortoolbar.moc"
