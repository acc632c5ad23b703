/*
 * Runs the whole editor window over a started application model whose store, settings and
 * scheduler are fakes. Each test builds its own Rig, shows the window, which opens a template, and
 * then acts through the selection, the header, the canvas or the model and checks that the others
 * follow. Edits travel through the editor's template binding into a draft in the model; Save,
 * Revert and Save As decide what becomes of that draft. Opening another template replaces the
 * TemplateEditor, so a pointer to the editor, its header or its canvas has to be fetched again
 * afterwards.
 */
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/OpenWindowCount.h"
#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/editor/BusyCapsule.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/EditorSettings.h"
#include "Quorvel/editor/EditorStatusHeader.h"
#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/SaveAsSheet.h"
#include "Quorvel/editor/TemplateEditor.h"
#include "Quorvel/model/LibraryEntry.h"
#include "Quorvel/shell/AppViews.h"
#include "tests/app/AppModelRig.h"

#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A template with one box covering x 100 to 400 and y 100 to 300. Its centre, (250, 200), is the
// point the canvas tests press, so changing this frame means changing them too.
Template userTemplate(const QString &name, const std::optional<QString> &folder = std::nullopt)
{
    Template tpl(name);
    tpl.folder = folder;
    tpl.layers << Layer(QStringLiteral("Box"), ShapeContent{}, LayerFrame{100, 100, 300, 200});
    return tpl;
}

// The first library entry, built and marked with the entry's ID. The name is whatever the library
// gives it, so tests compare against the stored template instead of a literal name.
Template builtIn()
{
    const LibraryEntry &entry = LibraryEntry::all().first();
    Template tpl = entry.build();
    tpl.libraryID = entry.id;
    return tpl;
}

// A window over a started model with the given templates, one of them live.
struct Rig {
    // Members are destroyed in reverse order, so the window, declared last, goes before the model
    // and fakes it refers to.
    AppModelRig app;
    // The templates as they were handed in. They don't change with the model, so tests can compare
    // against the starting point and look up IDs by their first position.
    QList<Template> stored;
    std::unique_ptr<EditorWindow> window;

    // Fills the fake store and settings first, then starts the model, then builds the window
    // without showing it. What the model should find at its start has to be in the fakes before
    // started() is called. The live argument is an index into the templates, not an ID.
    explicit Rig(QList<Template> templates, std::optional<int> live = std::nullopt) : stored(std::move(templates))
    {
        app.fakes.store.stored = stored;
        // The library is already merged: nothing is appended.
        app.fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
        if (live)
            app.fakes.settings.setString(AppSettingsKeys::activeTemplateID,
                                         stored[*live].id.toString(QUuid::WithoutBraces));
        app.started();
        window = std::make_unique<EditorWindow>(*app.model, app.fakes.settings, app.fakes.scheduler);
    }
    AppModel &model() { return *app.model; }
    EditorSelection &selection() { return window->selection(); }
    QUuid id(int index) const { return stored[index].id; }
};

} // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowIsSized();
    void showingAndHidingArePaired();
    void ctrlWCloses();
    void opensLiveElseFirst_data();
    void opensLiveElseFirst();
    void everyOpenedTemplateGetsItsOwnEditor();
    void detailAndInspectorFollowSelection();
    void inspectorFollowsItsSetting();
    void cardsFollowTheirKind();

    void editorShowsTheTemplateAndItsState();
    void canvasAndWindowShareTheSelectedLayer();
    void saveOnBuiltInOpensSaveAs();
    void saveAsProposesACopy();
    void busyCapsuleFollowsTheModel();
    void goLiveTogglesTheCamera();
    void canvasDragRecordsEditsThroughTheModel();
    void revertAndSaveFollowTheDraft();
    void editedBuiltInSavesOnlyAsNew();
    void oneReturnMakesOneTemplateAndOpensIt();
};

void EditorWindowTest::windowIsSized()
{
    Rig rig({userTemplate("A")});
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Template Editor"));
    QCOMPARE(rig.window->minimumSize(), QSize(980, 620));
    QCOMPARE(rig.window->size(), QSize(1360, 840));
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    // The outer panes have fixed starting widths and the middle one takes the rest: 1360 less 200
    // and 300 leaves 860, minus the splitter handles, well above the 380 asked for.
    const QList<int> sizes = rig.window->splitter()->sizes();
    QCOMPARE(sizes.size(), 3);
    QCOMPARE(sizes[0], 200);
    QCOMPARE(sizes[2], 300);
    QVERIFY(sizes[1] >= 380);
}

void EditorWindowTest::showingAndHidingArePaired()
{
    // The application's editor view, which keeps its own view demand.
    Rig rig({userTemplate("A")});
    // The rig's own window is dropped so that only the view made below can add to the counts.
    rig.window.reset();
    OpenWindowCount &windows = OpenWindowCount::shared();
    // The window count is shared by the whole process, so it is compared with its value here and
    // not with zero.
    const std::int64_t before = windows.count();
    std::unique_ptr<QWidget> view = AppViews::editor(rig.model(), rig.app.fakes.settings);
    QVERIFY(qobject_cast<EditorWindow *>(view.get()));
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QCOMPARE(rig.model().previewDemand(), 1);
    QCOMPARE(rig.model().snapshotDemand(), 1);
    QCOMPARE(windows.count(), before + 1);
    // Extra show events (restoring a minimised window) count once.
    QShowEvent again;
    // sendEvent delivers at once, without the window really being shown again, so a count taken
    // for each event would now be one too high.
    QApplication::sendEvent(view.get(), &again);
    QCOMPARE(rig.model().previewDemand(), 1);
    QCOMPARE(windows.count(), before + 1);
    view->hide();
    QCOMPARE(rig.model().previewDemand(), 0);
    QCOMPARE(rig.model().snapshotDemand(), 0);
    QCOMPARE(windows.count(), before);
    QHideEvent hiddenAgain;
    // The same rule the other way round: a hide event for a window already hidden must not take
    // the count below where it began.
    QApplication::sendEvent(view.get(), &hiddenAgain);
    QCOMPARE(windows.count(), before);
    // Showing after a hide counts again, so the pairing has to be reset by the hide and not spent
    // on the first show.
    view->show();
    QCOMPARE(rig.model().previewDemand(), 1);
    // It opened the first template on showing.
    QCOMPARE(static_cast<EditorWindow *>(view.get())->selection().openTemplateID(), std::optional<QUuid>(rig.id(0)));
    // Destroyed while shown: both given back.
    view.reset();
    QCOMPARE(rig.model().previewDemand(), 0);
    QCOMPARE(rig.model().snapshotDemand(), 0);
    QCOMPARE(windows.count(), before);
}

void EditorWindowTest::ctrlWCloses()
{
    Rig rig({userTemplate("A")});
    rig.window->show();
    rig.window->activateWindow();
    // A shortcut is matched against the active window, so exposure alone is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    // The key goes to the widget that has the focus, as a real one would, and to the window itself
    // if nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.window.get(), Qt::Key_W,
                    Qt::ControlModifier);
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.model().previewDemand(), 0);
}

// In these rows -1 means none: no live template in the second column, and no template opened in
// the third.
void EditorWindowTest::opensLiveElseFirst_data()
{
    QTest::addColumn<int>("templates");
    QTest::addColumn<int>("live");
    QTest::addColumn<int>("opened");
    QTest::newRow("the live template") << 3 << 2 << 2;
    QTest::newRow("else the first") << 3 << -1 << 0;
    QTest::newRow("none at all: the placeholder") << 0 << -1 << -1;
}

// There is no wait after show(), so the template must be chosen and its editor built while the
// window is being shown. With nothing to open, the selection stays empty and the inspector stays
// hidden even though its setting allows it.
void EditorWindowTest::opensLiveElseFirst()
{
    QFETCH(int, templates);
    QFETCH(int, live);
    QFETCH(int, opened);
    QList<Template> list;
    for (int i = 0; i < templates; ++i)
        list << userTemplate(QStringLiteral("T%1").arg(i));
    Rig rig(list, live >= 0 ? std::optional<int>(live) : std::nullopt);
    rig.window->show();
    if (opened < 0) {
        QCOMPARE(rig.selection().openTemplateID(), std::nullopt);
        QVERIFY(rig.selection().selectedTemplateIDs().isEmpty());
        QCOMPARE(rig.window->detail(), EditorSelection::Detail::placeholder);
        QVERIFY(!rig.window->templateEditor());
        QVERIFY(!rig.window->isInspectorShown());
    } else {
        QCOMPARE(rig.selection().openTemplateID(), std::optional<QUuid>(rig.id(opened)));
        QCOMPARE(rig.selection().selectedTemplateIDs(), QSet<QUuid>{rig.id(opened)});
        QCOMPARE(rig.window->templateEditor()->templateID(), rig.id(opened));
        QVERIFY(rig.window->isInspectorShown());
    }
}

void EditorWindowTest::everyOpenedTemplateGetsItsOwnEditor()
{
    Rig rig({userTemplate("A"), userTemplate("B")});
    rig.window->show();
    // The guarded pointer makes it possible to see below that the first editor is really destroyed
    // and not just put out of sight.
    QPointer<TemplateEditor> first = rig.window->templateEditor();
    QVERIFY(first);
    // Changed away from the value a new editor starts with, so that a second editor taking over
    // the old state would be noticed.
    first->setShowCamera(false);
    rig.selection().setSelectedLayerID(rig.stored[0].layers[0].id);
    QCOMPARE(first->canvas()->selectedLayerID(), std::optional<QUuid>(rig.stored[0].layers[0].id));
    // Selecting a single template that is in no folder also opens it. The selected layer belonged
    // to the old template, so it is cleared with the switch.
    rig.selection().setSelectedTemplateIDs({rig.id(1)});
    TemplateEditor *second = rig.window->templateEditor();
    QVERIFY(second && second != first);
    QCOMPARE(second->templateID(), rig.id(1));
    QCOMPARE(rig.selection().selectedLayerID(), std::nullopt);
    // Its view state starts afresh.
    QCOMPARE(second->showCamera(), true);
    // The old editor may outlive the switch for a moment and go once the event loop runs.
    QTRY_VERIFY(!first);
}

void EditorWindowTest::detailAndInspectorFollowSelection()
{
    Rig rig({userTemplate("A"), userTemplate("B"), userTemplate("C")});
    rig.window->show();
    QCOMPARE(rig.window->detail(), EditorSelection::Detail::editor);
    // The open template goes from the list: the placeholder, no editor.
    rig.model().setTemplates({rig.stored[1], rig.stored[2]});
    QCOMPARE(rig.window->detail(), EditorSelection::Detail::placeholder);
    // The detail changes at once, while the editor itself may be removed a little later, hence the
    // waiting check.
    QTRY_VERIFY(!rig.window->templateEditor());
    QVERIFY(!rig.window->isInspectorShown());
    // With no template open, two selected ones get a detail of their own; opening one of them
    // brings the editor and the inspector back.
    rig.selection().setSelectedTemplateIDs({rig.id(1), rig.id(2)});
    QCOMPARE(rig.window->detail(), EditorSelection::Detail::multipleTemplates);
    QVERIFY(!rig.window->isInspectorShown());
    rig.selection().openTemplate(rig.id(2));
    QCOMPARE(rig.window->detail(), EditorSelection::Detail::editor);
    QVERIFY(rig.window->isInspectorShown());
}

void EditorWindowTest::inspectorFollowsItsSetting()
{
    Rig rig({userTemplate("A")});
    rig.window->show();
    QVERIFY(rig.window->isInspectorShown());
    rig.window->editorSettings().setShowInspector(false);
    QVERIFY(!rig.window->isInspectorShown());
    // The change has to reach the settings store as well, since that is where the next window
    // looks.
    QCOMPARE(rig.app.fakes.settings.boolean(QLatin1String(EditorSettings::showInspectorKey)), false);
    // A window made later reads it back.
    EditorWindow later(rig.model(), rig.app.fakes.settings, rig.app.fakes.scheduler);
    later.show();
    QVERIFY(!later.isInspectorShown());
}

void EditorWindowTest::cardsFollowTheirKind()
{
    Rig rig({userTemplate("A"), userTemplate("B"), userTemplate("F", QStringLiteral("Work"))});
    QList<EditorSelection::Card> made;
    // The factory stands in for the real cards and notes each kind it is asked for. It is set
    // before the window is shown, so that no card can be made without it.
    rig.window->setCardFactory([&](EditorSelection::Card kind, QWidget *parent) {
        made << kind;
        auto *card = new QWidget(parent);
        card->resize(200, 120);
        return card;
    });
    rig.window->show();
    // The open template is the one selected and it lies in no folder, so there is nothing to show
    // a card for.
    QVERIFY(!rig.window->card());
    // A template in a folder previews over the open one.
    rig.selection().setSelectedTemplateIDs({rig.id(2)});
    QCOMPARE(rig.selection().openTemplateID(), std::optional<QUuid>(rig.id(0)));
    QVERIFY(rig.window->card());
    QPointer<QWidget> preview = rig.window->card();
    // Several selected: the selection card takes its place.
    rig.selection().setSelectedTemplateIDs({rig.id(0), rig.id(1)});
    QVERIFY(rig.window->card() && rig.window->card() != preview);
    QPointer<QWidget> selectionCard = rig.window->card();
    // Going from two selected templates to three keeps the very same widget. A card is made when
    // the kind changes, not whenever the selection does.
    rig.selection().setSelectedTemplateIDs({rig.id(0), rig.id(1), rig.id(2)});
    QCOMPARE(rig.window->card(), selectionCard.data());
    rig.selection().closePreview();
    QVERIFY(!rig.window->card());
    // Three selections led to two calls: one preview, and one selection card that served both
    // larger selections.
    QCOMPARE(made,
             (QList<EditorSelection::Card>{EditorSelection::Card::preview, EditorSelection::Card::selectionActions}));
}

void EditorWindowTest::editorShowsTheTemplateAndItsState()
{
    // The second argument makes Intro, at index 0, the live template.
    Rig rig({userTemplate("Intro"), builtIn()}, 0);
    rig.window->show();
    TemplateEditor *editor = rig.window->templateEditor();
    QCOMPARE(editor->templateBinding().value(), rig.stored[0]);
    const TemplateEditorStatus::State user = editor->status();
    QCOMPARE(user.name, QStringLiteral("Intro"));
    QVERIFY(!user.builtIn && !user.unsavedChanges && user.live);
    QCOMPARE(editor->header()->pillText(), QStringLiteral("Intro \u00B7 saved"));
    QCOMPARE(editor->header()->button(EditorStatusHeader::Action::goLive)->text(), QStringLiteral("On Air"));
    rig.selection().openTemplate(rig.id(1));
    // Opening the other template replaced the editor, so the old pointer must not be used from
    // here on.
    editor = rig.window->templateEditor();
    const TemplateEditorStatus::State library = editor->status();
    QVERIFY(library.builtIn && !library.live);
    QCOMPARE(editor->header()->pillText(), rig.stored[1].name + QStringLiteral(" \u00B7 built-in"));
    // A template that is neither saved nor drafted reads as an empty one.
    TemplateEditor orphan(rig.model(), QUuid::createUuid(), rig.selection(), rig.window->editorSettings(),
                          rig.app.fakes.scheduler);
    // The ID is new and known to neither the saved templates nor the drafts, so reading the
    // binding has to fall back on an empty template instead of failing.
    const Template empty = orphan.templateBinding().value();
    QVERIFY(empty.layers.isEmpty() && empty.name.isEmpty() && !empty.libraryID && !empty.folder);
    QCOMPARE(empty.transitionDuration, 0.4);
    // Each read makes another empty template with an ID of its own, so two reads of such a binding
    // never compare equal.
    QVERIFY(orphan.templateBinding().value().id != empty.id);
}

void EditorWindowTest::canvasAndWindowShareTheSelectedLayer()
{
    Rig rig({userTemplate("A")});
    rig.window->show();
    TemplateEditor *editor = rig.window->templateEditor();
    editor->setShowCamera(false);
    CanvasView *canvas = editor->canvas();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    // The fit depends on the size of the canvas, so it is read after the window has been laid out.
    const CanvasFit fit = canvas->fit();
    // Turns a point of the template into one of the widget: scale it, then add the corner of the
    // fitted canvas. At a scale of 0.5, (250, 200) would lie 125 to the right of and 100 below
    // that corner.
    const QPointF onBox = fit.canvas.topLeft() + QPointF(250, 200) * fit.scale;
    canvas->pointerPressed(onBox, {});
    canvas->pointerReleased();
    QCOMPARE(rig.selection().selectedLayerID(), std::optional<QUuid>(rig.stored[0].layers[0].id));
    // The link works both ways: the click above set the window's selection, and clearing that
    // selection clears the canvas.
    rig.selection().setSelectedLayerID(std::nullopt);
    QCOMPARE(canvas->selectedLayerID(), std::nullopt);
}

void EditorWindowTest::saveOnBuiltInOpensSaveAs()
{
    Rig rig({builtIn()});
    rig.window->show();
    TemplateEditor *editor = rig.window->templateEditor();
    editor->save();
    QVERIFY(editor->saveAsSheet());
    // A built-in template is proposed as My followed by its name, while a user template gets Copy
    // after its name.
    QCOMPARE(editor->saveAsName(), QStringLiteral("My ") + rig.stored[0].name);
    QCOMPARE(editor->saveAsSheet()->name(), editor->saveAsName());
    // The second label found in the sheet holds the explanation, so adding a label ahead of it
    // would break this lookup.
    QCOMPARE(editor->saveAsSheet()->findChildren<QLabel *>().value(1)->text(), SaveAsSheet::explanation(true));
    QVERIFY(editor->saveAsSheet()->isVisible());
    // Typing in the sheet changes the editor's proposed name too; the two are kept in step while
    // the sheet is open.
    editor->saveAsSheet()->nameField()->setText(QStringLiteral("Mine"));
    QCOMPARE(editor->saveAsName(), QStringLiteral("Mine"));
    // Closes the sheet without saving, so that it isn't left open when the rig is torn down.
    editor->saveAsSheet()->reject();
}

void EditorWindowTest::saveAsProposesACopy()
{
    Rig rig({userTemplate("Intro")});
    rig.window->show();
    TemplateEditor *editor = rig.window->templateEditor();
    QTest::mouseClick(editor->header()->button(EditorStatusHeader::Action::saveAs), Qt::LeftButton, {},
                      editor->header()->button(EditorStatusHeader::Action::saveAs)->capsuleRect().center());
    QVERIFY(editor->saveAsSheet());
    QCOMPARE(editor->saveAsName(), QStringLiteral("Intro Copy"));
    QCOMPARE(editor->saveAsSheet()->windowModality(), Qt::WindowModal);
    // The sheet belongs to the window and not to the editor. Being window modal, it blocks that
    // window while it is open.
    QCOMPARE(editor->saveAsSheet()->parentWidget(), rig.window.get());
    editor->saveAsSheet()->reject();
}

void EditorWindowTest::busyCapsuleFollowsTheModel()
{
    Rig rig({userTemplate("A")});
    rig.window->show();
    BusyCapsule *busy = rig.window->templateEditor()->busyCapsule();
    QVERIFY(!busy->isShowing());
    rig.model().setBusyMessage(QStringLiteral("Adding \u201Cclip.mov\u201D\u2026"));
    QVERIFY(busy->isShowing() && busy->isVisible());
    QCOMPARE(busy->shownText(), QStringLiteral("Adding \u201Cclip.mov\u201D\u2026"));
    // Over the bottom of the canvas, 30 points above its lower edge.
    const QRect canvas = rig.window->templateEditor()->canvas()->geometry();
    // Both bottoms count the last row of pixels inside the rectangle, so the difference is exact:
    // a canvas ending at 700 puts the end of the capsule at 670.
    QCOMPARE(busy->geometry().bottom(), canvas.bottom() - 30);
    // Centres are whole numbers, so an odd difference in width can put them one pixel apart: a
    // canvas over 0 to 100 has its centre at 50, a capsule over 40 to 59 has it at 49.
    QVERIFY(qAbs(busy->geometry().center().x() - canvas.center().x()) <= 1);
    rig.model().setBusyMessage(std::nullopt);
    QVERIFY(!busy->isShowing());
    QTRY_VERIFY(!busy->isVisible());
}

void EditorWindowTest::goLiveTogglesTheCamera()
{
    // Outro is live at first and Intro is the one opened, so the button must offer Go Live
    // although another template is on air.
    Rig rig({userTemplate("Intro"), userTemplate("Outro")}, 1);
    rig.window->show();
    rig.selection().openTemplate(rig.id(0));
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    EditorStatusHeader *header = rig.window->templateEditor()->header();
    // The form with titles, once the header has its width.
    QTRY_COMPARE(header->forms()->currentIndex(), 0);
    GlassButton *button = header->button(EditorStatusHeader::Action::goLive);
    // The capsule is measured at each press, since the button changes its title between the two
    // presses and its size may change with it.
    const auto press = [&] { QTest::mouseClick(button, Qt::LeftButton, {}, button->capsuleRect().center()); };
    QTRY_VERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Go Live"));
    QCOMPARE(button->toolTip(), QStringLiteral("Show this template on the Quorvel camera now"));
    press();
    QCOMPARE(rig.model().activeTemplateID(), std::optional<QUuid>(rig.id(0)));
    QCOMPARE(button->text(), QStringLiteral("On Air"));
    QCOMPARE(button->tint(), std::optional<QColor>(UiColors::of(header).redFill));
    QCOMPARE(button->toolTip(), QStringLiteral("Take this template off the camera"));
    press();
    // Taking Intro off leaves nothing on air; Outro, which was live before it, doesn't come back.
    QCOMPARE(rig.model().activeTemplateID(), std::nullopt);
    QCOMPARE(button->text(), QStringLiteral("Go Live"));
}

void EditorWindowTest::canvasDragRecordsEditsThroughTheModel()
{
    Rig rig({userTemplate("Intro")});
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    TemplateEditor *editor = rig.window->templateEditor();
    editor->setShowCamera(false);
    CanvasView *canvas = editor->canvas();
    const CanvasFit fit = canvas->fit();
    const QPointF grab = fit.canvas.topLeft() + QPointF(250, 200) * fit.scale;
    // Counts the changes to drafts, which tells real edits apart from pointer events that change
    // nothing.
    QSignalSpy drafts(&rig.model(), &AppModel::draftsChanged);
    // A click selects and records nothing.
    canvas->pointerPressed(grab, {});
    canvas->pointerReleased();
    QCOMPARE(drafts.count(), 0);
    QVERIFY(!rig.model().hasUnsavedChanges(rig.id(0)));
    // Each step that changes the frame is one edit of the draft.
    canvas->pointerPressed(grab, {});
    canvas->pointerDragged(grab + QPointF(30, 0), Qt::AltModifier);
    // The same position again leaves the frame as it is and must not be recorded, so three drags
    // make two edits.
    canvas->pointerDragged(grab + QPointF(30, 0), Qt::AltModifier);
    canvas->pointerDragged(grab + QPointF(60, 20), Qt::AltModifier);
    canvas->pointerReleased();
    QCOMPARE(drafts.count(), 2);
    const LayerFrame moved = rig.model().editableTemplate(rig.id(0))->layers[0].frame;
    // Distances in the widget are divided by the scale to get distances in the template. At a
    // scale of 0.5, a drag by (60, 20) moves the box by (120, 40), from (100, 100) to (220, 140).
    // The division leaves small rounding errors, hence the tolerance.
    QVERIFY(qAbs(moved.x - (100 + 60 / fit.scale)) < 1e-6 && qAbs(moved.y - (100 + 20 / fit.scale)) < 1e-6);
    QVERIFY(rig.model().hasUnsavedChanges(rig.id(0)));
    // The draft alone has moved; the saved template keeps its frame until Save.
    QCOMPARE(rig.model().savedTemplate(rig.id(0))->layers[0].frame, (LayerFrame{100, 100, 300, 200}));
    QCOMPARE(editor->header()->pillText(), QStringLiteral("Intro \u00B7 unsaved changes"));
    QVERIFY(rig.model().canUndo(rig.id(0)));
}

void EditorWindowTest::revertAndSaveFollowTheDraft()
{
    Rig rig({userTemplate("Intro")});
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    TemplateEditor *editor = rig.window->templateEditor();
    EditorStatusHeader *header = editor->header();
    QTRY_COMPARE(header->forms()->currentIndex(), 0);
    // Looks the button up at each click, so it is taken from the form in use at that time.
    const auto click = [&](EditorStatusHeader::Action action) {
        GlassButton *button = header->button(action);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->capsuleRect().center());
    };
    QVERIFY(header->button(EditorStatusHeader::Action::revert)->isHidden());
    // This is a copy. Changing it does nothing until setValue writes it back, and that is what
    // starts the draft.
    Template edited = editor->templateBinding().value();
    edited.layers[0].frame.x = 500;
    editor->templateBinding().setValue(edited);
    QVERIFY(!header->button(EditorStatusHeader::Action::revert)->isHidden());
    QVERIFY(header->button(EditorStatusHeader::Action::save)->isEnabled());
    QVERIFY(header->button(EditorStatusHeader::Action::save)->isProminent());
    QTRY_VERIFY(header->button(EditorStatusHeader::Action::revert)->isVisible());
    click(EditorStatusHeader::Action::revert);
    // Revert drops the draft, but it is itself a step that can be undone, which the next part
    // relies on.
    QVERIFY(!rig.model().hasUnsavedChanges(rig.id(0)));
    QCOMPARE(header->pillText(), QStringLiteral("Intro \u00B7 saved"));
    QVERIFY(header->button(EditorStatusHeader::Action::revert)->isHidden());
    QCOMPARE(editor->templateBinding().value().layers[0].frame.x, 100.0);
    // Undo brings the draft back; Save makes it the saved template.
    rig.model().undo(rig.id(0));
    QVERIFY(rig.model().hasUnsavedChanges(rig.id(0)));
    QCOMPARE(editor->templateBinding().value().layers[0].frame.x, 500.0);
    QTRY_VERIFY(header->button(EditorStatusHeader::Action::save)->isVisible());
    click(EditorStatusHeader::Action::save);
    QVERIFY(!rig.model().hasUnsavedChanges(rig.id(0)));
    QCOMPARE(rig.model().savedTemplate(rig.id(0))->layers[0].frame.x, 500.0);
    // With the draft saved there is nothing left to write, so Save is off again.
    QVERIFY(!header->button(EditorStatusHeader::Action::save)->isEnabled());
}

void EditorWindowTest::editedBuiltInSavesOnlyAsNew()
{
    Rig rig({builtIn()});
    rig.window->show();
    TemplateEditor *editor = rig.window->templateEditor();
    Template edited = editor->templateBinding().value();
    edited.layers[0].opacity = 0.5;
    editor->templateBinding().setValue(edited);
    const TemplateEditorStatus::State state = editor->status();
    QVERIFY(state.builtIn && state.unsavedChanges);
    QCOMPARE(editor->header()->pillText(), rig.stored[0].name + QStringLiteral(" \u00B7 built-in \u00B7 edited"));
    // Built-in templates can't be overwritten, so with changes pending the emphasis moves from
    // Save to Save As.
    QVERIFY(!editor->header()->button(EditorStatusHeader::Action::save)->isEnabled());
    QVERIFY(editor->header()->button(EditorStatusHeader::Action::saveAs)->isProminent());
    // Save never overwrites it: the sheet opens instead.
    editor->save();
    // Opening the sheet leaves the draft alone, so cancelling it loses no work.
    QVERIFY(rig.model().hasUnsavedChanges(rig.id(0)));
    QVERIFY(editor->saveAsSheet());
    QCOMPARE(editor->saveAsName(), QStringLiteral("My ") + rig.stored[0].name);
    editor->saveAsSheet()->reject();
}

void EditorWindowTest::oneReturnMakesOneTemplateAndOpensIt()
{
    Rig rig({userTemplate("Intro"), userTemplate("Outro")});
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    // Committing the sheet opens the new template and so replaces this editor; the guarded pointer
    // shows when it has gone.
    QPointer<TemplateEditor> editor = rig.window->templateEditor();
    Template edited = editor->templateBinding().value();
    edited.layers[0].frame.y = 700;
    editor->templateBinding().setValue(edited);
    editor->beginSaveAs();
    QPointer<SaveAsSheet> sheet = editor->saveAsSheet();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    sheet->nameField()->setText(QStringLiteral("  Quiz \n"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // The sheet may still exist for a moment after the first Return. If it does, a second Return
    // must not make another template.
    if (sheet)
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    const QList<Template> templates = rig.model().templates();
    // Two templates and one copy make three; a second save would have made four. The copy stands
    // right behind its source, at index 1, ahead of Outro.
    QCOMPARE(templates.size(), 3);
    QCOMPARE(templates[1].name, QStringLiteral("Quiz"));
    QCOMPARE(templates[1].layers[0].frame.y, 700.0);
    // The copy is open and selected alone; the source lost its draft.
    QCOMPARE(rig.selection().openTemplateID(), std::optional<QUuid>(templates[1].id));
    QCOMPARE(rig.selection().selectedTemplateIDs(), QSet<QUuid>{templates[1].id});
    // The edit went into the copy, with y at 700, and the source is back at its saved y of 100. A
    // draft left behind would keep the same change in both places.
    QVERIFY(!rig.model().hasUnsavedChanges(rig.id(0)));
    QCOMPARE(rig.model().savedTemplate(rig.id(0))->layers[0].frame.y, 100.0);
    QTRY_VERIFY(!editor);
    QCOMPARE(rig.window->templateEditor()->templateID(), templates[1].id);
    QTRY_VERIFY(!sheet);
}

QTEST_MAIN(EditorWindowTest)
#include "tst_editorwindow.moc"
