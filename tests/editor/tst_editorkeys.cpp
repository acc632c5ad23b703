/*
 * Checks which keys the template editor takes for itself and what they then do. The decision tests
 * hand EditorKeys::decide() a key, a kind of focus and a KeyState and compare the KeyCommand that
 * comes back, with no window involved; focusKinds() covers how a widget is sorted into such a
 * kind. The others show a whole editor through EditorRig, focus a widget, send key events and read
 * the outcome from the template, the selection and the undo state. Their order matters: show the
 * rig, wait for the focus, then send the key, because focus arrives through the event loop.
 */
#include "Quorvel/app/LayerLens.h"
#include "Quorvel/controls/DecimalField.h"
#include "Quorvel/controls/KeyMonitor.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/EditorKeyFilter.h"
#include "Quorvel/editor/EditorKeys.h"
#include "Quorvel/editor/LayerOps.h"
#include "Quorvel/editor/SaveAsSheet.h"
#include "tests/editor/EditorRig.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

using Action = KeyCommand::Action;

const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;

// The selection and clipboard a key finds.
enum class Found {
    nothing, // no layer selected, clipboard empty
    selected, // a layer of the template selected, clipboard empty
    stale, // a selected id no layer has
    clipboard, // nothing selected, clipboard full
};

// Fills KeyState in this order: an id is selected, a layer with that id exists, the clipboard is
// empty. The first two differ only for the stale case, {true, false, true}, which lets the table
// tell keys that need a layer from keys that need just an id.
KeyState stateOf(Found found)
{
    switch (found) {
    case Found::nothing:
        return {false, false, true};
    case Found::selected:
        return {true, true, true};
    case Found::stale:
        return {true, false, true};
    case Found::clipboard:
        // The one state with a filled clipboard. It breaks out to the return below, so the
        // function ends in a return whatever the value.
        break;
    }
    return {false, false, false};
}

// The inspector stand-in: a name field, a number field bound to the first
// layer's x, a list and a custom widget that calls itself a list.
struct Inspector {
    // The widgets below are children of the panel and are deleted with it. All pointers are null
    // until makeInspector() has filled them.
    QWidget *panel = nullptr;
    QLineEdit *name = nullptr;
    DecimalField *x = nullptr;
    QListWidget *layers = nullptr;
    QPushButton *declaredList = nullptr;
};

// Builds the panel for one editor and ties the x field to the first layer of its template: an edit
// goes from valueEdited through the lens into the model. With no layers in the template the field
// stays unconnected.
Inspector makeInspector(AppModel &model, TemplateEditor &editor)
{
    Inspector parts;
    parts.panel = new QWidget;
    auto *column = new QVBoxLayout(parts.panel);
    parts.name = new QLineEdit(parts.panel);
    parts.x = new DecimalField(0, parts.panel);
    parts.layers = new QListWidget(parts.panel);
    parts.layers->addItems({"one", "two", "three"});
    parts.declaredList = new QPushButton(QStringLiteral("rows"), parts.panel);
    parts.declaredList->setFocusPolicy(Qt::StrongFocus);
    // By its type a button is no list; this property is what makes the key filter treat it as one.
    parts.declaredList->setProperty(EditorKeyFilter::focusKindProperty, QStringLiteral("itemView"));
    for (QWidget *w : std::initializer_list<QWidget *>{parts.name, parts.x, parts.layers, parts.declaredList})
        column->addWidget(w);

    const Template tpl = editor.templateBinding().value();
    if (!tpl.layers.isEmpty()) {
        // The lens names the layer by template id and layer id, not by position, and the lambda
        // keeps its own copy, so it outlives this function.
        const LayerLens lens(model, tpl.id, tpl.layers.first().id);
        // Set before connecting, so filling the field cannot come back as an edit. The field is
        // also the context object of the connection, which therefore ends with it.
        parts.x->setValue(tpl.layers.first().frame.x);
        QObject::connect(parts.x, &DecimalField::valueEdited, parts.x,
                         [lens](double x) { lens.edit([x](Layer &layer) { layer.frame.x = x; }); });
    }
    return parts;
}

} // namespace

// Each test that needs an editor builds its own rig, so selection, clipboard and undo steps do not
// carry over from one test to the next.
class EditorKeysTest : public QObject {
    Q_OBJECT
private slots:
    void decide_data();
    void decide();
    void onlyTheFourModifiersCount();

    void focusKinds();
    void keysInEveryFocus_data();
    void keysInEveryFocus();
    void menuShortcutDoesNotFireFirst();
    void saveCommitsTheTypedValueFirst();
    void keysWaitWhileASheetIsOpen();
    void keysOnlyWhileTheEditorIsShown();

    void pasteAndDuplicate();
    void loneWebcamPasteIsTakenAndAddsNothing();
    void escapeTwiceAndDelete();
    void nudges();
    void undoAndRedoByKey();
};

// Rows that differ in a single column show what a key depends on: the same key with a selected
// layer, with a stale id and with nothing, or the same key and state under another focus.
void EditorKeysTest::decide_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<FocusKind>("focus");
    QTest::addColumn<Found>("found");
    QTest::addColumn<int>("action");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");

    // The action travels as an int and is cast back in decide(). dx and dy default to 0, so each
    // row that is not a nudge also demands a zero offset.
    auto row = [](const char *name, int key, Qt::KeyboardModifiers mods, FocusKind focus, Found found, Action action,
                  double dx = 0,
                  double dy = 0) { QTest::newRow(name) << key << mods << focus << found << int(action) << dx << dy; };
    const FocusKind other = FocusKind::other, text = FocusKind::text, list = FocusKind::itemView;

    // Always taken, with or without anything to act on.
    row("ctrl+s", Qt::Key_S, ctrl, other, Found::nothing, Action::save);
    row("ctrl+shift+s", Qt::Key_S, shiftCtrl, other, Found::nothing, Action::saveAs);
    row("ctrl+z with nothing to undo", Qt::Key_Z, ctrl, other, Found::nothing, Action::undo);
    row("ctrl+shift+z with nothing to redo", Qt::Key_Z, shiftCtrl, other, Found::nothing, Action::redo);
    // Passed on when they find nothing.
    row("ctrl+c without selection", Qt::Key_C, ctrl, other, Found::nothing, Action::pass);
    // An id is selected but no layer has it, so there is nothing to copy. Ctrl+D and the arrow
    // keys pass on a stale id for the same reason.
    row("ctrl+c of a missing layer", Qt::Key_C, ctrl, other, Found::stale, Action::pass);
    row("ctrl+c", Qt::Key_C, ctrl, other, Found::selected, Action::copy);
    row("ctrl+v with an empty clipboard", Qt::Key_V, ctrl, other, Found::selected, Action::pass);
    // Pasting depends on the clipboard alone: this row has no selection and is taken, the one
    // before has a selection and is not.
    row("ctrl+v", Qt::Key_V, ctrl, other, Found::clipboard, Action::paste);
    row("ctrl+d without selection", Qt::Key_D, ctrl, other, Found::nothing, Action::pass);
    row("ctrl+d of a missing layer", Qt::Key_D, ctrl, other, Found::stale, Action::pass);
    row("ctrl+d", Qt::Key_D, ctrl, other, Found::selected, Action::duplicate);
    row("esc without selection", Qt::Key_Escape, none, other, Found::nothing, Action::pass);
    row("esc", Qt::Key_Escape, none, other, Found::selected, Action::deselect);
    // Clearing the selection needs just an id, so a stale one is enough here, unlike for copying.
    // Delete follows the same rule, and escapeTwiceAndDelete shows that it then clears the stale
    // id.
    row("esc of a missing layer", Qt::Key_Escape, none, other, Found::stale, Action::deselect);
    row("shift+esc", Qt::Key_Escape, shift, other, Found::selected, Action::deselect);
    row("backspace without selection", Qt::Key_Backspace, none, other, Found::nothing, Action::pass);
    row("backspace", Qt::Key_Backspace, none, other, Found::selected, Action::deleteLayer);
    row("delete", Qt::Key_Delete, none, other, Found::selected, Action::deleteLayer);
    row("delete of a missing layer", Qt::Key_Delete, none, other, Found::stale, Action::deleteLayer);
    row("shift+delete", Qt::Key_Delete, shift, other, Found::selected, Action::deleteLayer);
    row("left without selection", Qt::Key_Left, none, other, Found::nothing, Action::pass);
    row("left of a missing layer", Qt::Key_Left, none, other, Found::stale, Action::pass);
    row("left", Qt::Key_Left, none, other, Found::selected, Action::nudge, -1, 0);
    // Shift makes the step 10 units instead of 1; on Esc and Delete it changes nothing.
    row("shift+left", Qt::Key_Left, shift, other, Found::selected, Action::nudge, -10, 0);
    row("right", Qt::Key_Right, none, other, Found::selected, Action::nudge, 1, 0);
    row("shift+right", Qt::Key_Right, shift, other, Found::selected, Action::nudge, 10, 0);
    // y grows downwards, so up is the negative direction.
    row("up", Qt::Key_Up, none, other, Found::selected, Action::nudge, 0, -1);
    row("shift+up", Qt::Key_Up, shift, other, Found::selected, Action::nudge, 0, -10);
    row("down", Qt::Key_Down, none, other, Found::selected, Action::nudge, 0, 1);
    // Alt, Ctrl or Super makes an arrow key a different combination, which is passed on even with
    // a layer to move.
    row("alt+left", Qt::Key_Left, Qt::AltModifier, other, Found::selected, Action::pass);
    row("ctrl+left", Qt::Key_Left, ctrl, other, Found::selected, Action::pass);
    row("super+left", Qt::Key_Left, Qt::MetaModifier, other, Found::selected, Action::pass);
    row("plain s", Qt::Key_S, none, other, Found::selected, Action::pass);
    row("ctrl+a", Qt::Key_A, ctrl, other, Found::selected, Action::pass);
    // The Ctrl commands need an exact match: Ctrl+Z is undo, but with Alt or Super added it is
    // somebody else's shortcut.
    row("ctrl+alt+z", Qt::Key_Z, ctrl | Qt::AltModifier, other, Found::selected, Action::pass);
    row("ctrl+super+s", Qt::Key_S, ctrl | Qt::MetaModifier, other, Found::selected, Action::pass);
    row("alt+shift+z", Qt::Key_Z, shift | Qt::AltModifier, other, Found::selected, Action::pass);
    // Text focus: only saving is taken.
    row("text: ctrl+s", Qt::Key_S, ctrl, text, Found::selected, Action::save);
    row("text: ctrl+shift+s", Qt::Key_S, shiftCtrl, text, Found::selected, Action::saveAs);
    // These rows have a layer selected, or a full clipboard for Ctrl+V, so the text focus alone is
    // the reason for passing. A text field needs these keys for its own undo, copy, paste and
    // cursor.
    row("text: ctrl+z", Qt::Key_Z, ctrl, text, Found::selected, Action::pass);
    row("text: ctrl+shift+z", Qt::Key_Z, shiftCtrl, text, Found::selected, Action::pass);
    row("text: ctrl+c", Qt::Key_C, ctrl, text, Found::selected, Action::pass);
    row("text: ctrl+v", Qt::Key_V, ctrl, text, Found::clipboard, Action::pass);
    row("text: ctrl+d", Qt::Key_D, ctrl, text, Found::selected, Action::pass);
    row("text: backspace", Qt::Key_Backspace, none, text, Found::selected, Action::pass);
    row("text: delete", Qt::Key_Delete, none, text, Found::selected, Action::pass);
    row("text: esc", Qt::Key_Escape, none, text, Found::selected, Action::pass);
    row("text: left", Qt::Key_Left, none, text, Found::selected, Action::pass);
    row("text: shift+up", Qt::Key_Up, shift, text, Found::selected, Action::pass);
    // A list keeps its plain keys; the Ctrl commands still work there.
    row("list: delete", Qt::Key_Delete, none, list, Found::selected, Action::pass);
    row("list: backspace", Qt::Key_Backspace, none, list, Found::selected, Action::pass);
    row("list: esc", Qt::Key_Escape, none, list, Found::selected, Action::pass);
    row("list: up", Qt::Key_Up, none, list, Found::selected, Action::pass);
    row("list: shift+down", Qt::Key_Down, shift, list, Found::selected, Action::pass);
    // The same Ctrl commands give the same actions as under the other focus, so a user who has
    // just clicked a list can still save, undo or paste.
    row("list: ctrl+s", Qt::Key_S, ctrl, list, Found::selected, Action::save);
    row("list: ctrl+z", Qt::Key_Z, ctrl, list, Found::selected, Action::undo);
    row("list: ctrl+c", Qt::Key_C, ctrl, list, Found::selected, Action::copy);
    row("list: ctrl+v", Qt::Key_V, ctrl, list, Found::clipboard, Action::paste);
    row("list: ctrl+d", Qt::Key_D, ctrl, list, Found::selected, Action::duplicate);
}

void EditorKeysTest::decide()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(FocusKind, focus);
    QFETCH(Found, found);
    QFETCH(int, action);
    QFETCH(double, dx);
    QFETCH(double, dy);

    // The last two fields are inEditorWindow and modalOpen; true and false are the normal case, in
    // which the focus and the state decide.
    KeyInput input{key, modifiers, focus, true, false};
    const KeyCommand command = EditorKeys::decide(input, stateOf(found));
    QCOMPARE(int(command.action), action);
    QCOMPARE(command.dx, dx);
    QCOMPARE(command.dy, dy);
    // The flag has to agree with the action, as a command that acts but does not consume would let
    // the key have a second effect elsewhere.
    QCOMPARE(command.consumes(), Action(action) != Action::pass);

    // In another window, or under a sheet, nothing is taken.
    input.inEditorWindow = false;
    // Each flag is tried alone, with the other at its normal value, and on each row of the table.
    // So even the save keys, which work in text fields, are dropped.
    QCOMPARE(EditorKeys::decide(input, stateOf(found)), KeyCommand{});
    input.inEditorWindow = true;
    input.modalOpen = true;
    QCOMPARE(EditorKeys::decide(input, stateOf(found)), KeyCommand{});
}

void EditorKeysTest::onlyTheFourModifiersCount()
{
    // The keypad flag of the arrow keys, and the group switch, change nothing.
    const KeyState selected = stateOf(Found::selected);
    // Qt can set modifier bits beside Shift, Ctrl, Alt and Meta. If the whole set were compared
    // with NoModifier, this Left would be passed on; with the extra bit ignored it is a plain Left
    // and nudges by -1.
    const KeyInput keypadLeft{Qt::Key_Left, Qt::KeypadModifier, FocusKind::other, true, false};
    QCOMPARE(EditorKeys::decide(keypadLeft, selected), (KeyCommand{Action::nudge, -1, 0}));
    const KeyInput groupCtrlZ{Qt::Key_Z, ctrl | Qt::GroupSwitchModifier, FocusKind::other, true, false};
    QCOMPARE(EditorKeys::decide(groupCtrlZ, selected).action, Action::undo);
    // Shift counts and the keypad bit does not, which leaves the shift+delete of the table.
    const KeyInput keypadShiftDelete{Qt::Key_Delete, shift | Qt::KeypadModifier, FocusKind::other, true, false};
    QCOMPARE(EditorKeys::decide(keypadShiftDelete, selected).action, Action::deleteLayer);
}

void EditorKeysTest::focusKinds()
{
    // Nothing is shown or focused: focusKind() is called directly and goes by the type, the
    // parents and the property. The window owns the widgets and deletes them at the end.
    QWidget window;
    auto *line = new QLineEdit(&window);
    auto *spin = new QSpinBox(&window);
    auto *plain = new QPlainTextEdit(&window);
    auto *editable = new QComboBox(&window);
    editable->setEditable(true);
    // Nothing can be typed into a fixed box, so it counts as other, while the editable one above
    // is text, both as a box and through its inner line edit.
    auto *fixed = new QComboBox(&window);
    auto *list = new QListWidget(&window);
    auto *button = new QPushButton(&window);
    auto *declared = new QWidget(&window);
    declared->setProperty(EditorKeyFilter::focusKindProperty, QStringLiteral("itemView"));
    // Has no property of its own, so its kind has to come from the parent.
    auto *inside = new QPushButton(declared);
    // Sits in the viewport, inside the list. Its own type must win over the list around it; taken
    // for a list, it would let Ctrl+D duplicate a layer in the middle of typing.
    auto *row = new QLineEdit(list->viewport());
    auto *declaredText = new QPushButton(&window);
    declaredText->setProperty(EditorKeyFilter::focusKindProperty, QStringLiteral("text"));

    QCOMPARE(EditorKeyFilter::focusKind(nullptr), FocusKind::other);
    QCOMPARE(EditorKeyFilter::focusKind(line), FocusKind::text);
    QCOMPARE(EditorKeyFilter::focusKind(spin), FocusKind::text);
    QCOMPARE(EditorKeyFilter::focusKind(plain), FocusKind::text);
    QCOMPARE(EditorKeyFilter::focusKind(editable), FocusKind::text);
    QCOMPARE(EditorKeyFilter::focusKind(editable->lineEdit()), FocusKind::text);
    QCOMPARE(EditorKeyFilter::focusKind(fixed), FocusKind::other);
    QCOMPARE(EditorKeyFilter::focusKind(list), FocusKind::itemView);
    QCOMPARE(EditorKeyFilter::focusKind(button), FocusKind::other);
    QCOMPARE(EditorKeyFilter::focusKind(declared), FocusKind::itemView);
    QCOMPARE(EditorKeyFilter::focusKind(inside), FocusKind::itemView);
    // A row being renamed in a list is typed in.
    QCOMPARE(EditorKeyFilter::focusKind(row), FocusKind::text);
    QCOMPARE(EditorKeyFilter::focusKind(declaredText), FocusKind::text);
}

void EditorKeysTest::keysInEveryFocus_data()
{
    // Five places for the focus times six keys. Layer B starts out selected at x = 300, and the
    // last three columns describe the state after the key. Of these places only the canvas lets
    // the plain keys act on the layer, which is what the canvas flag switches.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("layers"); // after the key
    QTest::addColumn<bool>("stillSelected");
    QTest::addColumn<double>("x"); // of the selected layer B

    const QStringList all{"A", "B"};
    for (const char *focus : {"canvas", "template list", "layer list", "declared list", "name field"}) {
        const QString f = QString::fromLatin1(focus);
        const bool canvas = f == "canvas";
        const bool field = f == "name field";
        // newRow() takes a C string; the byte array returned here lives until the end of the
        // statement that uses it.
        auto name = [&f](const char *key) { return QString(f + QStringLiteral(": ") + QLatin1String(key)).toLatin1(); };
        // On the canvas B goes and the selection with it; elsewhere both stay. The 300 is not
        // compared where B is gone.
        QTest::newRow(name("delete").constData())
            << f << int(Qt::Key_Delete) << none << (canvas ? QStringList{"A"} : all) << !canvas << 300.0;
        QTest::newRow(name("backspace").constData())
            << f << int(Qt::Key_Backspace) << none << (canvas ? QStringList{"A"} : all) << !canvas << 300.0;
        QTest::newRow(name("esc").constData()) << f << int(Qt::Key_Escape) << none << all << !canvas << 300.0;
        QTest::newRow(name("right").constData())
            << f << int(Qt::Key_Right) << none << all << true << (canvas ? 301.0 : 300.0);
        // Moves B in y, so x is 300 whatever the focus. In the template list the key has to move
        // the current row, which the end of the test checks.
        QTest::newRow(name("shift+up").constData()) << f << int(Qt::Key_Up) << shift << all << true << 300.0;
        // The Ctrl commands work in lists too, never in a text field.
        QTest::newRow(name("ctrl+d").constData())
            << f << int(Qt::Key_D) << ctrl << (field ? all : QStringList{"A", "B", "B Copy"}) << true << 300.0;
    }
}

void EditorKeysTest::keysInEveryFocus()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, layers);
    QFETCH(bool, stillSelected);
    QFETCH(double, x);

    EditorRig rig({shapes("Show", {"A", "B"})});
    auto *templateList = new QListWidget;
    templateList->addItems({"Show", "Other", "Third"});
    // Starts on the second row, so that Up has a row to go to.
    templateList->setCurrentRow(1);
    rig.window->setSidebar(templateList);
    Inspector inspector;
    // Set before show(), and it fills the local Inspector by reference, so the widgets in it can
    // be used once the window is up.
    rig.window->setInspectorFactory([&](TemplateEditor &editor) {
        inspector = makeInspector(rig.model(), editor);
        return inspector.panel;
    });
    QVERIFY(rig.show());
    const QUuid b = rig.current().layers[1].id;
    rig.selection().setSelectedLayerID(b);

    // The casts give the branches one common type, which the conditional operator needs.
    QWidget *target = focus == "canvas" ? static_cast<QWidget *>(rig.editor().canvas())
        : focus == "template list"      ? static_cast<QWidget *>(templateList)
        : focus == "layer list"         ? static_cast<QWidget *>(inspector.layers)
        : focus == "declared list"      ? static_cast<QWidget *>(inspector.declaredList)
                                        : static_cast<QWidget *>(inspector.name);
    target->setFocus();
    // Waits, because the focus follows the activation of the window in the event loop; a key sent
    // earlier could be judged by the old focus.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), modifiers);

    QCOMPARE(rig.layerNames(), layers);
    QCOMPARE(rig.selection().selectedLayerID().has_value(), stillSelected);
    // Looks B up by id, as a delete or duplicate can change positions. If B is gone, the expected
    // names must lack it too, so a layer lost by mistake does not slip through.
    if (const std::optional<Layer> layer = LayerOps::layer(rig.current(), b))
        QCOMPARE(layer->frame.x, x);
    else
        QVERIFY(!layers.contains("B"));
    // The list got its arrow keys.
    if (focus == "template list" && key == Qt::Key_Up)
        QCOMPARE(templateList->currentRow(), 0);
}

void EditorKeysTest::menuShortcutDoesNotFireFirst()
{
    // Qt offers a key press to shortcuts before the focused widget gets it, so an application-wide
    // Ctrl+Z in a menu would run first unless the editor claims the key. The two actions have no
    // handler; they are there to count how often they fire.
    EditorRig rig({shapes("Show", {"A", "B"})});
    QAction undoItem(QStringLiteral("Undo"));
    undoItem.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoItem.setShortcutContext(Qt::ApplicationShortcut);
    QAction duplicateItem(QStringLiteral("Duplicate"));
    duplicateItem.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    duplicateItem.setShortcutContext(Qt::ApplicationShortcut);
    rig.window->addAction(&undoItem);
    rig.window->addAction(&duplicateItem);
    QSignalSpy undoFired(&undoItem, &QAction::triggered);
    QSignalSpy duplicateFired(&duplicateItem, &QAction::triggered);
    QVERIFY(rig.show());
    rig.editor().canvas()->setFocus();
    QTRY_VERIFY(rig.editor().canvas()->hasFocus());

    rig.commands().nudgeSelectedLayer(1, 1); // nothing selected: nothing
    rig.selection().setSelectedLayerID(rig.current().layers[0].id);
    rig.commands().nudgeSelectedLayer(5, 0);
    // The call without a selection recorded nothing, so the nudge by 5 is the only undo step. A
    // single Ctrl+Z therefore has to bring x back to 0 and leave nothing more to undo.
    QVERIFY(rig.model().canUndo(rig.id(0)));

    QTest::keyClick(rig.editor().canvas(), Qt::Key_Z, ctrl);
    QCOMPARE(undoFired.count(), 0);
    QVERIFY(!rig.model().canUndo(rig.id(0)));
    QCOMPARE(rig.current().layers[0].frame.x, 0.0);

    // A key the editor leaves alone reaches the shortcut as usual.
    rig.selection().setSelectedLayerID(std::nullopt);
    QTest::keyClick(rig.editor().canvas(), Qt::Key_D, ctrl);
    // Ctrl+D without a selection is a pass, so the action fires. Nothing is connected to it, hence
    // the unchanged names.
    QCOMPARE(duplicateFired.count(), 1);
    QCOMPARE(rig.layerNames(), (QStringList{"A", "B"}));
}

void EditorKeysTest::saveCommitsTheTypedValueFirst()
{
    EditorRig rig({shapes("Show", {"A", "B"})});
    Inspector inspector;
    rig.window->setInspectorFactory([&](TemplateEditor &editor) {
        inspector = makeInspector(rig.model(), editor);
        return inspector.panel;
    });
    QVERIFY(rig.show());
    inspector.x->setFocus();
    QTRY_VERIFY(inspector.x->hasFocus());
    // Replaces the old text; otherwise the digits would be added to it.
    inspector.x->selectAll();
    QTest::keyClicks(inspector.x, QStringLiteral("250"));
    QCOMPARE(rig.current().layers[0].frame.x, 0.0); // not taken yet

    // The save has to make the field commit first. In the other order the saved template would
    // still hold 0, and the late commit would leave the template with unsaved changes.
    QTest::keyClick(inspector.x, Qt::Key_S, ctrl);
    const std::optional<Template> saved = rig.model().savedTemplate(rig.id(0));
    QCOMPARE(saved->layers[0].frame.x, 250.0);
    QVERIFY(!rig.model().hasUnsavedChanges(rig.id(0)));
    // The field keeps the focus and the value.
    QVERIFY(inspector.x->hasFocus());
    QCOMPARE(inspector.x->text(), QStringLiteral("250"));
}

void EditorKeysTest::keysWaitWhileASheetIsOpen()
{
    EditorRig rig({shapes("Show", {"A", "B"})});
    QVERIFY(rig.show());
    rig.selection().setSelectedLayerID(rig.current().layers[0].id);
    rig.editor().canvas()->setFocus();
    QTRY_VERIFY(rig.editor().canvas()->hasFocus());

    // Save As is itself one of the editor's keys, so the sheet is opened along the same path that
    // has to fall silent once it is up.
    QTest::keyClick(rig.editor().canvas(), Qt::Key_S, shiftCtrl);
    SaveAsSheet *sheet = rig.editor().saveAsSheet();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QTRY_VERIFY(QApplication::activeModalWidget());
    // Offscreen there is no window manager to activate the sheet.
    QApplication::setActiveWindow(sheet);
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    QWidget *field = sheet->nameField();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Esc goes to the sheet, not to the layer selection.
    QTest::keyClick(field, Qt::Key_Escape);
    // With the focus on the canvas and no sheet, the same Esc would have cleared this selection.
    QVERIFY(rig.selection().selectedLayerID().has_value());
    // After Esc the sheet may be gone or merely hidden; either counts as closed. The pointer is
    // asked for again on each try, since the old one might no longer be valid.
    QTRY_VERIFY(!rig.editor().saveAsSheet() || !rig.editor().saveAsSheet()->isVisible());
}

void EditorKeysTest::keysOnlyWhileTheEditorIsShown()
{
    EditorRig rig({shapes("Show", {"A", "B"})});
    QVERIFY(rig.show());
    // The filter is found among the editor's children. Its monitor follows the window: installed
    // by showing, removed by hiding, and installed again by the next show.
    KeyMonitor &monitor = rig.editor().findChild<EditorKeyFilter *>()->monitor();
    QVERIFY(monitor.isInstalled());
    rig.window->hide();
    QVERIFY(!monitor.isInstalled());
    QVERIFY(rig.show());
    QVERIFY(monitor.isInstalled());

    // Another window in front gets its own keys.
    rig.selection().setSelectedLayerID(rig.current().layers[0].id);
    QWidget other;
    auto *otherField = new QPushButton(&other);
    otherField->setFocusPolicy(Qt::StrongFocus);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    otherField->setFocus();
    QTRY_VERIFY(otherField->hasFocus());
    // Layer A is selected and this key would delete it in the editor, so the unchanged names show
    // that it stayed with the other window.
    QTest::keyClick(otherField, Qt::Key_Delete);
    QCOMPARE(rig.layerNames(), (QStringList{"A", "B"}));
}

void EditorKeysTest::pasteAndDuplicate()
{
    Template show = shapes("Show", {"Title", "Hidden twin"});
    // A hidden layer on the frame the pasted one will be compared with.
    show.layers[1].frame = LayerFrame{500, 500, 80, 80};
    // A hidden layer still counts as occupying its frame; if it did not, the paste below would
    // stay at 500.
    show.layers[1].isHidden = true;
    Template other = shapes("Other", {"Far"});
    EditorRig rig({show, other});
    QVERIFY(rig.show());
    QWidget *canvas = rig.editor().canvas();
    canvas->setFocus();
    QTRY_VERIFY(canvas->hasFocus());

    // Copy the hidden twin's frame from the other template: the paste moves.
    Layer twin = show.layers[1];
    twin.name = QStringLiteral("Pasted");
    // The copy keeps the frame (500, 500, 80, 80), so the clipboard layer lies exactly on the
    // hidden one.
    twin.isHidden = false;
    rig.model().setLayerClipboard({twin});
    QTest::keyClick(canvas, Qt::Key_V, ctrl);
    QCOMPARE(rig.layerNames(), (QStringList{"Title", "Hidden twin", "Pasted"}));
    // That frame is taken, so the paste is shifted by 30 each way: 500 + 30 = 530.
    QCOMPARE(rig.current().layers[2].frame, (LayerFrame{530, 530, 80, 80}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("Pasted"));
    // Again: the same place.
    QTest::keyClick(canvas, Qt::Key_V, ctrl);
    // The second paste starts from the clipboard's frame again and shifts once. It does not look
    // for a free place, so the layer already at 530 does not push it on to 560.
    QCOMPARE(rig.current().layers[3].frame, (LayerFrame{530, 530, 80, 80}));

    // Copy and duplicate.
    rig.selection().setSelectedLayerID(rig.current().layers[0].id);
    QTest::keyClick(canvas, Qt::Key_C, ctrl);
    QCOMPARE(rig.model().layerClipboard().size(), 1);
    QCOMPARE(rig.model().layerClipboard().first(), rig.current().layers[0]);
    QTest::keyClick(canvas, Qt::Key_D, ctrl);
    // Each duplicate selects the new copy, so the second press works on "Title Copy". The offsets
    // add up from (0, 100): 0 + 30 + 30 = 60 and 100 + 30 + 30 = 160. A copy goes in right after
    // its source, which puts the three in the first three places.
    QTest::keyClick(canvas, Qt::Key_D, ctrl);
    QCOMPARE(rig.layerNames().mid(0, 3), (QStringList{"Title", "Title Copy", "Title Copy Copy"}));
    QCOMPARE(rig.current().layers[2].frame, (LayerFrame{60, 160, 200, 100}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("Title Copy Copy"));
}

void EditorKeysTest::loneWebcamPasteIsTakenAndAddsNothing()
{
    Template show = shapes("Show", {"A"});
    // Put in front of A, so A is layer 1 from here on, and the template already has a webcam layer
    // when the same one is pasted.
    show.layers.prepend(Layer(QStringLiteral("Webcam"), CameraContent{}, LayerFrame{320, 180, 1280, 720}));
    EditorRig rig({show});
    QAction pasteItem(QStringLiteral("Paste"));
    pasteItem.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    pasteItem.setShortcutContext(Qt::ApplicationShortcut);
    rig.window->addAction(&pasteItem);
    QSignalSpy pasteFired(&pasteItem, &QAction::triggered);
    QVERIFY(rig.show());
    rig.selection().setSelectedLayerID(show.layers[1].id);
    rig.model().setLayerClipboard({show.layers[0]});
    rig.editor().canvas()->setFocus();
    QTRY_VERIFY(rig.editor().canvas()->hasFocus());

    QTest::keyClick(rig.editor().canvas(), Qt::Key_V, ctrl);
    // The decision sees a filled clipboard and takes the key, although the paste then adds
    // nothing. The key is used up all the same: the menu's Paste stays quiet, no undo step is
    // recorded and the selection is kept.
    QCOMPARE(pasteFired.count(), 0);
    QCOMPARE(rig.current(), show);
    QVERIFY(!rig.model().canUndo(rig.id(0)));
    QCOMPARE(rig.selection().selectedLayerID(), std::optional<QUuid>(show.layers[1].id));
}

void EditorKeysTest::escapeTwiceAndDelete()
{
    Template show = shapes("Show", {"A", "B", "C"});
    show.layers[2].id = show.layers[0].id; // two layers share an id
    EditorRig rig({show});
    QAction escapeItem(QStringLiteral("Close"));
    escapeItem.setShortcut(QKeySequence(Qt::Key_Escape));
    escapeItem.setShortcutContext(Qt::ApplicationShortcut);
    rig.window->addAction(&escapeItem);
    QSignalSpy escapeFired(&escapeItem, &QAction::triggered);
    QVERIFY(rig.show());
    QWidget *canvas = rig.editor().canvas();
    canvas->setFocus();
    QTRY_VERIFY(canvas->hasFocus());

    rig.selection().setSelectedLayerID(show.layers[1].id);
    QTest::keyClick(canvas, Qt::Key_Escape);
    QVERIFY(!rig.selection().selectedLayerID());
    // The first Esc had a selection to clear, so it was taken and the shortcut did not see it.
    QCOMPARE(escapeFired.count(), 0);
    // The second Esc finds nothing and passes on.
    QTest::keyClick(canvas, Qt::Key_Escape);
    QCOMPARE(escapeFired.count(), 1);

    // Delete removes every layer with the selected id, as one undo step.
    rig.selection().setSelectedLayerID(show.layers[0].id);
    QTest::keyClick(canvas, Qt::Key_Backspace);
    // A and C share the selected id, so both go and B is left. One undo has to bring back the two
    // together.
    QCOMPARE(rig.layerNames(), (QStringList{"B"}));
    QVERIFY(!rig.selection().selectedLayerID());
    rig.model().undo(rig.id(0));
    QCOMPARE(rig.layerNames(), (QStringList{"A", "B", "C"}));

    // A selected id that no layer has: deleted (nothing) and deselected.
    rig.selection().setSelectedLayerID(QUuid::createUuid());
    // An id without a layer is enough for the key to be taken. If it were passed on, Delete could
    // not clear such a dead selection.
    QTest::keyClick(canvas, Qt::Key_Delete);
    QVERIFY(!rig.selection().selectedLayerID());
    QCOMPARE(rig.layerNames(), (QStringList{"A", "B", "C"}));
}

void EditorKeysTest::nudges()
{
    Template show = shapes("Show", {"A", "B"});
    // Nudging works on a hidden layer just as on a visible one.
    show.layers[1].isHidden = true;
    EditorRig rig({show});
    QVERIFY(rig.show());
    QWidget *canvas = rig.editor().canvas();
    canvas->setFocus();
    QTRY_VERIFY(canvas->hasFocus());
    rig.selection().setSelectedLayerID(show.layers[1].id);

    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Left, shift);
    QTest::keyClick(canvas, Qt::Key_Up);
    QTest::keyClick(canvas, Qt::Key_Down, shift);
    QTest::keyClick(canvas, Qt::Key_Right);
    // From (300, 100): -1, -10 and +1 make x 290, while -1 and +10 make y 109.
    QCOMPARE(rig.current().layers[1].frame, (LayerFrame{290, 109, 200, 100}));
    QCOMPARE(rig.current().layers[0], show.layers[0]);
    // Nudges in quick succession are one undo step.
    rig.model().undo(rig.id(0));
    // The whole template is compared, so the five presses must have merged into the one step that
    // was taken back.
    QCOMPARE(rig.current(), show);

    // Held past the edges: not clamped.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(canvas, Qt::Key_Up, shift);
    // Forty steps of 10 up from the y of 100 that the undo restored: 100 - 400 = -300.
    QCOMPARE(rig.current().layers[1].frame.y, -300.0);
}

void EditorKeysTest::undoAndRedoByKey()
{
    EditorRig rig({shapes("Show", {"A"})});
    QVERIFY(rig.show());
    QWidget *canvas = rig.editor().canvas();
    canvas->setFocus();
    QTRY_VERIFY(canvas->hasFocus());
    // Adds a layer through the commands, so there is one step for the keys to undo and redo.
    rig.commands().addText();
    QCOMPARE(rig.layerNames(), (QStringList{"A", "Text"}));
    QTest::keyClick(canvas, Qt::Key_Z, ctrl);
    QCOMPARE(rig.layerNames(), (QStringList{"A"}));
    QTest::keyClick(canvas, Qt::Key_Z, shiftCtrl);
    QCOMPARE(rig.layerNames(), (QStringList{"A", "Text"}));
    // With nothing left to redo the key is still the editor's.
    QTest::keyClick(canvas, Qt::Key_Z, shiftCtrl);
    // Redo is taken without asking whether there is anything to redo, as in the table; the command
    // then leaves the template as it is.
    QCOMPARE(rig.layerNames(), (QStringList{"A", "Text"}));
}

QTEST_MAIN(EditorKeysTest)
#include "tst_editorkeys.moc"
