// The template list as the user meets it: its item model's structure and
// changes, the list's keys and clicks, its dialogs, and the cards' focus.

#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/sidebar/DestructiveConfirmation.h"
#include "Quorvel/editor/sidebar/EditorSidebarWiring.h"
#include "Quorvel/editor/sidebar/FolderNameDialog.h"
#include "Quorvel/editor/sidebar/SelectionActionsCard.h"
#include "Quorvel/editor/sidebar/SidebarMenuBuilder.h"
#include "Quorvel/editor/sidebar/TemplateListModel.h"
#include "Quorvel/editor/sidebar/TemplateListView.h"
#include "Quorvel/editor/sidebar/TemplatePreviewCard.h"
#include "Quorvel/editor/sidebar/TemplateRowDelegate.h"
#include "Quorvel/editor/sidebar/TemplateSidebar.h"
#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"
#include "Quorvel/model/LibraryEntry.h"
#include "tests/editor/EditorRig.h"
#include "tests/editor/SidebarRig.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A window with the sidebar, a text field, and a window-wide Ctrl+A that
// must not fire while the list takes the key.
struct Host : QWidget {
    // Key combinations that reached the window because the child in focus let them go on to its
    // parent. An empty list therefore means the child kept the key.
    QList<QKeyCombination> reached;
    void keyPressEvent(QKeyEvent *event) override
    {
        // The modifier keys' own presses are not what is asked about.
        const int key = event->key();
        // QTest sends a separate press for each modifier it holds. Without this check Ctrl+Shift+A
        // would leave three entries instead of one, and comparing with a one-element list would
        // fail.
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            reached << event->keyCombination();
        event->accept();
    }
};

// Puts a real sidebar in a shown window on top of the base rig's model and selection, so keys and
// clicks go through Qt's own focus and event paths. A test can change the state from either end,
// through the widgets or through the selection, and check the other.
struct SidebarWindowRig : SidebarRig {
    Host window;
    TemplateSidebar *sidebar;
    QLineEdit *field;
    QAction *windowSelectAll;
    int windowSelectAllFired = 0;
    // The menus the list asked to show, oldest first. Tests compare them as plain values with what
    // the sidebar model would build.
    QList<SidebarMenu> menusShown;

    explicit SidebarWindowRig(const QStringList &specs) : SidebarRig(specs)
    {
        auto *column = new QVBoxLayout(&window);
        // The sidebar works on the base rig's model and selection, so a change made through either
        // one shows here without further wiring.
        sidebar = new TemplateSidebar(model(), selection, &window);
        field = new QLineEdit(QStringLiteral("some text"), &window);
        column->addWidget(sidebar);
        column->addWidget(field);
        windowSelectAll = new QAction(&window);
        // A shortcut with the default context fires for the whole active window, whichever child
        // has focus, unless that child claims the key first. That makes it a witness for whether
        // the list claimed Ctrl+A.
        windowSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        // An action's shortcut works only once the action belongs to a widget; being a child
        // object of the window is not enough.
        window.addAction(windowSelectAll);
        QObject::connect(windowSelectAll, &QAction::triggered, [this] { ++windowSelectAllFired; });
        // Records the menu in place of running it, so no popup opens and the test goes on at once.
        list()->setMenuRunner([this](const SidebarMenu &menu, const QPoint &) { menusShown << menu; });
        // Tall enough that the few rows of a test leave empty space beneath them, which the
        // right-click test needs.
        window.resize(280, 600);
        window.show();
        // A widget reports focus only while its window is the active one, so this comes before any
        // focusList().
        QApplication::setActiveWindow(&window);
    }
    // Deletes the sidebar while the window and the members its menu runner writes to still exist.
    // Left to the window's destructor, it would go after menusShown and the counter are gone.
    // Deleting a child also takes it off its parent, so the window does not delete it again.
    ~SidebarWindowRig() { delete sidebar; }

    TemplateListView *list() const { return sidebar->list(); }
    TemplateListModel *items() const { return sidebar->listModel(); }
    TemplateSidebarModel &state() const { return sidebar->sidebarModel(); }
    // The first (or only) row showing the template, in the viewport.
    QPoint rowCentre(const QString &name, int which = 0)
    {
        // A template in a folder that is also built-in has two rows: 0 is the folder's, 1 the
        // Built-in one. value() gives an invalid index when there is no such row, where at() would
        // assert.
        return list()->visualRect(items()->rowsOf(id(name)).value(which)).center();
    }
    bool focusList()
    {
        list()->setFocus(Qt::OtherFocusReason);
        // Focus may arrive only after events are processed, so this waits for it and returns false
        // on a timeout. Callers must check the result, since keys sent without focus would prove
        // nothing.
        return QTest::qWaitFor([this] { return list()->hasFocus(); });
    }
    // Returned as a set because the selection model promises no order for its rows.
    QSet<QModelIndex> selectedRows() const
    {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return QSet<QModelIndex>(rows.cbegin(), rows.cend());
    }
};

// Sections as text: "My Templates: A, C | Work (2): B, D | Built-in: D".
QString describe(const TemplateListModel &items)
{
    // Walks the two levels of the model, sections and then their rows, and reads what a view would
    // read through data(). The tests can then state the whole structure in one line.
    QStringList parts;
    for (int s = 0; s < items.rowCount(); ++s) {
        const QModelIndex section = items.index(s, 0);
        QString title = section.data().toString();
        // Only folders carry a count. It comes from its own role and not from the rows counted
        // below, so a count that disagrees with the rows shows up in the text.
        if (section.data(TemplateListModel::SectionKindRole).toInt() == int(SidebarSectionKey::Kind::folder))
            title += QStringLiteral(" (%1)").arg(section.data(TemplateListModel::TemplateCountRole).toLongLong());
        QStringList rows;
        for (int r = 0; r < items.rowCount(section); ++r)
            rows << items.index(r, 0, section).data().toString();
        // A section without rows still gives its title and colon, which is why an empty Built-in
        // section reads "Built-in: " with a trailing space.
        parts << title + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Each test builds its own rig, so the tests share no state and can run alone or in any order. A
// slot ending in _data fills the table for the test of the same name, which Qt Test then runs once
// per row.
class TemplateSidebarTest : public QObject {
    Q_OBJECT

private slots:
    void itemModelStructure_data();
    void itemModelStructure();
    void itemModelStaysConsistent();
    void editsChangeRowsWithoutReset();
    void dropsReorderOneSection();
    void staleDropAfterDeletion();
    void selectAllKey_data();
    void selectAllKey();
    void selectAllKeyElsewhere();
    void deleteKeyAsksFirst();
    void twinRowsSelectTogether();
    void rightClickKeepsTheSelection();
    void doubleClickOpens();
    void barButtonsFollowTheSelection();
    void folderDialogCommitsOnlyByItsButton();
    void arrowsPassOverHeaders();
    void rowLayoutKeepsTheNameFirst_data();
    void rowLayoutKeepsTheNameFirst();
    void menusBecomeQMenus();
    void editorWindowGetsTheList();
    void keysInTheListStayThere();
    void cardsTakeNoFocus();
};

void TemplateSidebarTest::itemModelStructure_data()
{
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<QString>("shown");
    // The two fixed sections are there even with no templates. My Templates then holds a "None
    // yet" row, while Built-in has no rows at all.
    QTest::newRow("nothing") << QStringList{} << QStringLiteral("My Templates: None yet | Built-in: ");
    QTest::newRow("built-in and foldered only")
        << QStringList{"I*", "B:Work"} << QStringLiteral("My Templates: None yet | Work (1): B | Built-in: I");
    QTest::newRow("built-in in a folder, twice")
        << QStringList{"A", "B:Work", "I*:Work", "C", "J*"}
        << QStringLiteral("My Templates: A, C | Work (2): B, I | Built-in: I, J");
    // A folder named "" is a section of its own.
    QTest::newRow("folder named empty") << QStringList{"A", "B:", "C:Work"}
                                        << QStringLiteral("My Templates: A |  (1): B | Work (1): C | Built-in: ");
}

void TemplateSidebarTest::itemModelStructure()
{
    QFETCH(QStringList, specs);
    QFETCH(QString, shown);
    SidebarRig rig(specs);
    TemplateSidebarModel state(rig.model(), rig.selection);
    TemplateListModel items(state);
    // The tester checks the model's indexes, parents and signals against Qt's rules, both now and
    // on later changes, and reports a breach as a test failure.
    QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(describe(items), shown);
    // Only template rows select, drag and carry an id.
    for (int s = 0; s < items.rowCount(); ++s) {
        const QModelIndex section = items.index(s, 0);
        QVERIFY(!(items.flags(section) & Qt::ItemIsSelectable));
        for (int r = 0; r < items.rowCount(section); ++r) {
            const QModelIndex row = items.index(r, 0, section);
            // The "None yet" row sits where a template would but has no id. Tying both flags to
            // the id keeps it from being selected or dragged.
            const bool isTemplate = TemplateListModel::templateID(row).has_value();
            QCOMPARE(bool(items.flags(row) & Qt::ItemIsSelectable), isTemplate);
            QCOMPARE(bool(items.flags(row) & Qt::ItemIsDragEnabled), isTemplate);
        }
    }
}

// Runs a chain of edits on one live model while the tester watches the signals. Each step starts
// from the result of the one before, so the order of the steps matters.
void TemplateSidebarTest::itemModelStaysConsistent()
{
    SidebarRig rig({"A", "B:Work", "I*:Work", "C", "J*"});
    TemplateSidebarModel state(rig.model(), rig.selection);
    TemplateListModel items(state);
    QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);

    state.select(rig.id("A"));
    state.newTemplate();
    // Promos does not exist yet: moving templates there creates it, after Work. A and C leave My
    // Templates, where the new template remains.
    state.moveToFolder(QStringLiteral("Promos"), {rig.id("A"), rig.id("C")});
    QCOMPARE(describe(items),
             QStringLiteral("My Templates: New Template | Work (2): B, I | Promos (2): A, C | Built-in: I, J"));
    // Moves row 1 of Built-in, J, to position 0, so "I, J" becomes "J, I". The other sections keep
    // their order.
    state.moveRows(SidebarSectionKey::builtIn(), {1}, 0);
    QCOMPARE(describe(items),
             QStringLiteral("My Templates: New Template | Work (2): B, I | Promos (2): A, C | Built-in: J, I"));
    rig.model().renameFolder(QStringLiteral("Work"), QStringLiteral("Promos"));
    rig.model().setActiveTemplate(rig.id("I"));
    rig.model().deleteTemplates(rig.ids({"New Template", "J"}));
    // A built-in template keeps its folder.
    QCOMPARE(describe(items),
             QStringLiteral("My Templates: None yet | Work (1): I | Promos (3): A, C, B | Built-in: I"));
    // Ungrouping removes the folder but not its templates: all three go back to My Templates in
    // the order they had.
    state.ungroup(QStringLiteral("Promos"));
    QCOMPARE(describe(items), QStringLiteral("My Templates: A, C, B | Work (1): I | Built-in: I"));
    rig.model().deleteTemplates(rig.ids({"A", "B", "C", "I"}));
    QCOMPARE(describe(items), QStringLiteral("My Templates: None yet | Built-in: "));
}

void TemplateSidebarTest::editsChangeRowsWithoutReset()
{
    SidebarRig rig({"A", "B:Work", "I*:Work"});
    TemplateSidebarModel state(rig.model(), rig.selection);
    TemplateListModel items(state);
    QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A reset makes a view drop its indexes and with them its selection and scroll state. Typing
    // in the editor must therefore arrive as dataChanged and never as a reset.
    QSignalSpy resets(&items, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&items, &QAbstractItemModel::dataChanged);
    const QUuid id = rig.id("B");
    state.select(id);

    // A copy of the template: changes to it count only once they are handed to recordEdit().
    Template edited = *rig.model().editableTemplate(id);
    // A hundred edits stand for a long drag or a run of typing. The last one leaves the draft
    // named "B edit 99", the name the save must bring out.
    for (int i = 0; i < 100; ++i) {
        edited.layers.first().frame.x = 10 + i;
        edited.name = QStringLiteral("B edit %1").arg(i);
        rig.model().recordEdit(edited);
    }
    QCOMPARE(resets.size(), 0);
    QVERIFY(!changes.isEmpty());
    // This index is kept and read again after the save. That is valid only because no reset or row
    // move happens in between, as the reset count confirms.
    const QModelIndex row = items.rowsOf(id).value(0);
    QVERIFY(row.data(TemplateListModel::DecorationRole).value<TemplateRowDecoration>().unsavedDot);
    // The list shows the saved name until the draft is saved.
    QCOMPARE(row.data().toString(), QStringLiteral("B"));

    rig.model().saveDraft(id);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(row.data().toString(), QStringLiteral("B edit 99"));
    QVERIFY(!row.data(TemplateListModel::DecorationRole).value<TemplateRowDecoration>().unsavedDot);

    // Going live and a shortcut redraw rows; only a change of sections or
    // their order rebuilds.
    rig.model().setActiveTemplate(rig.id("I"));
    for (const QModelIndex &twin : items.rowsOf(rig.id("I")))
        QCOMPARE(twin.data(TemplateListModel::DecorationRole).value<TemplateRowDecoration>().symbolRole,
                 UiColorRole::red);
    QCOMPARE(resets.size(), 0);
    // A new template adds a row, which is a change of structure. It must cost exactly one rebuild,
    // not one for each signal the model sends.
    rig.model().newTemplate(std::nullopt);
    QCOMPARE(resets.size(), 1);
}

void TemplateSidebarTest::dropsReorderOneSection()
{
    // The library mixes both kinds on purpose: A, B, C belong to My Templates and I1, I2 to
    // Built-in. A reorder in one section must not shift the other's templates.
    SidebarRig rig({"A", "I1*", "B", "I2*", "C"});
    TemplateSidebarModel state(rig.model(), rig.selection);
    TemplateListModel items(state);
    const QModelIndex builtIn = items.sectionIndex(SidebarSectionKey::builtIn());
    const QModelIndex mine = items.sectionIndex(SidebarSectionKey::myTemplates());

    // dragData() takes the pressed row and the rows selected with it. The caller owns the result,
    // hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(items.dragData(items.rowsOf(rig.id("I2")).first(), items.rowsOf(rig.id("I2"))));
    QVERIFY(drag);
    // The payload for the canvas rides along.
    QCOMPARE(drag->text(), QStringLiteral("quorvel-template:") + rig.id("I2").toString(QUuid::WithoutBraces).toUpper());
    // Into another section: refused.
    QVERIFY(!items.canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, mine));
    // The drop itself refuses too and does not count on canDropMimeData() having been asked first.
    QVERIFY(!items.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, mine));
    QCOMPARE(rig.names(), (QStringList{"A", "I1", "B", "I2", "C"}));
    // To the top of its own.
    QVERIFY(items.canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, builtIn));
    QVERIFY(items.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, builtIn));
    // Built-in goes from I1, I2 to I2, I1. The two swap the places they held in the library,
    // second and fourth, so A, B and C stay first, third and fifth.
    QCOMPARE(rig.names(), (QStringList{"A", "I2", "B", "I1", "C"}));

    // A drag of several rows keeps only the pressed row's section.
    const QModelIndexList rows{items.rowsOf(rig.id("A")).first(), items.rowsOf(rig.id("C")).first(),
                               items.rowsOf(rig.id("I1")).first()};
    std::unique_ptr<QMimeData> several(items.dragData(rows.first(), rows));
    // The drop names B's row as its parent, not a section, and is taken all the same. I1 is left
    // out because the pressed row A is in My Templates: A, B, C becomes A, C, B, and the built-in
    // ones keep their places.
    QVERIFY(items.dropMimeData(several.get(), Qt::MoveAction, 0, 0, items.rowsOf(rig.id("B")).first()));
    QCOMPARE(rig.names(), (QStringList{"A", "I2", "C", "I1", "B"}));
    // Text that is no row drag is not taken.
    QMimeData text;
    // This has the form of the canvas payload but lacks what a row drag carries. The text alone
    // must not be enough to reorder the list.
    text.setText(QStringLiteral("quorvel-template:") + rig.id("A").toString(QUuid::WithoutBraces));
    QVERIFY(!items.canDropMimeData(&text, Qt::MoveAction, 0, 0, mine));
}

void TemplateSidebarTest::staleDropAfterDeletion()
{
    SidebarRig rig({"A", "B:Work", "C:Work", "D:Work", "E"});
    TemplateSidebarModel state(rig.model(), rig.selection);
    TemplateListModel items(state);
    const QModelIndex pressed = items.rowsOf(rig.id("B")).first();
    std::unique_ptr<QMimeData> drag(items.dragData(pressed, {pressed}));
    // The dragged template is deleted before the drop lands.
    rig.model().deleteTemplates({rig.id("B")});
    // Looked up after the deletion, since indexes taken before a rebuild no longer hold.
    const QModelIndex work = items.sectionIndex(SidebarSectionKey::folder(QStringLiteral("Work")));
    // Work now holds C and D, so row 2 is its end. B had been row 0; if the drop moved whatever
    // stands in row 0 now, C would land behind D and the order would read A, D, C, E.
    items.dropMimeData(drag.get(), Qt::MoveAction, 2, 0, work);
    QCOMPARE(rig.names(), (QStringList{"A", "C", "D", "E"}));
    // The folder itself gone: the drop finds no section.
    rig.model().ungroupFolder(QStringLiteral("Work"));
    // With no selected rows handed in, the pressed row alone still makes a drag.
    std::unique_ptr<QMimeData> again(items.dragData(items.rowsOf(rig.id("A")).first(), {}));
    QVERIFY(again);
    // The section disappears with its folder, and looking it up gives an invalid index instead of
    // a neighbouring section. The templates keep their order in the library.
    QVERIFY(!items.sectionIndex(SidebarSectionKey::folder(QStringLiteral("Work"))).isValid());
    QCOMPARE(rig.names(), (QStringList{"A", "C", "D", "E"}));
}

void TemplateSidebarTest::selectAllKey_data()
{
    // The modifiers travel through the table as a plain int and are turned back into
    // Qt::KeyboardModifiers where the key is sent.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selectsAll");
    QTest::newRow("Ctrl") << int(Qt::ControlModifier) << true;
    // The keypad flag is no modifier a user holds.
    QTest::newRow("Ctrl, keypad") << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
    // Any further real modifier makes it another key combination, which the list must leave alone.
    QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Alt") << int(Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("Ctrl+Super") << int(Qt::ControlModifier | Qt::MetaModifier) << false;
    QTest::newRow("no modifier") << int(Qt::NoModifier) << false;
}

void TemplateSidebarTest::selectAllKey()
{
    QFETCH(int, modifiers);
    QFETCH(bool, selectsAll);
    SidebarWindowRig rig({"A", "B:Work", "I*:Work", "C:Promos"});
    rig.state().select(rig.id("A"));
    // With Promos folded, C has no visible row. Selecting all must therefore work from the
    // templates and not from the rows on screen.
    rig.state().setFolderExpanded(QStringLiteral("Promos"), false);
    QVERIFY(rig.focusList());

    QTest::keyClick(rig.list(), Qt::Key_A, Qt::KeyboardModifiers(modifiers));
    if (selectsAll) {
        // Every template, the collapsed folder's and the built-in one too;
        // the key goes no further.
        QCOMPARE(rig.selectedNames(), (QStringList{"A", "B", "I", "C"}));
        // Selecting everything changes the selection but not which template is open, so the editor
        // does not jump to another one.
        QCOMPARE(rig.openName(), QStringLiteral("A"));
        QCOMPARE(rig.windowSelectAllFired, 0);
        QVERIFY(rig.window.reached.isEmpty());
        // Both rows of the built-in template in a folder show selected.
        for (const QModelIndex &twin : rig.items()->rowsOf(rig.id("I")))
            QVERIFY(rig.list()->selectionModel()->isSelected(twin));
    } else {
        // A combination the list does not take must leave the selection exactly as it was.
        QCOMPARE(rig.selectedNames(), QStringList{"A"});
    }
}

void TemplateSidebarTest::selectAllKeyElsewhere()
{
    SidebarWindowRig rig({"A", "B", "C"});
    rig.state().select(rig.id("A"));
    // A text field being edited keeps its own Ctrl+A.
    rig.field->setFocus(Qt::OtherFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return rig.field->hasFocus(); }));
    QTest::keyClick(rig.field, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(rig.selectedNames(), QStringList{"A"});
    // The field selected its own text, which shows that the key was used there and did not simply
    // get lost.
    QCOMPARE(rig.field->selectedText(), QStringLiteral("some text"));

    // Ctrl+Shift+A in the list goes on to the window.
    QVERIFY(rig.focusList());
    QTest::keyClick(rig.list(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(rig.selectedNames(), QStringList{"A"});
    // Exactly one entry: the list passed the combination on once, and Host leaves out the presses
    // of Ctrl and Shift themselves.
    QCOMPARE(rig.window.reached, QList<QKeyCombination>{Qt::CTRL | Qt::SHIFT | Qt::Key_A});
}

void TemplateSidebarTest::deleteKeyAsksFirst()
{
    SidebarWindowRig rig({"A", "B", "C"});
    QVERIFY(rig.focusList());
    // Nothing selected: nothing asked.
    rig.selection.setSelectedTemplateIDs({});
    QTest::keyClick(rig.list(), Qt::Key_Delete);
    QVERIFY(rig.state().pendingDeleteIDs().isEmpty());
    // Checks the box as well as the pending ids: with nothing to delete, neither the state nor the
    // dialog may start.
    QVERIFY(!rig.sidebar->deleteConfirmation());

    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "C"}));
    QTest::keyClick(rig.list(), Qt::Key_Delete);
    QCOMPARE(rig.state().pendingDeleteIDs(), rig.ids({"A", "C"}));
    // A QPointer turns null when the box is deleted. The deletion may come only after the click
    // has returned, so the checks below wait with QTRY_VERIFY instead of testing at once.
    QPointer<DestructiveConfirmation> box = rig.sidebar->deleteConfirmation();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Delete 2 templates?"));
    QCOMPARE(box->confirmButton()->text(), QStringLiteral("Delete 2 Templates"));
    box->cancelButton()->click();
    QTRY_VERIFY(!box);
    // Cancel clears the pending ids but leaves A and C selected. The Backspace step below relies
    // on that, as it selects nothing again.
    QVERIFY(rig.state().pendingDeleteIDs().isEmpty());
    QCOMPARE(rig.names(), (QStringList{"A", "B", "C"}));

    // Backspace asks too; confirming deletes.
    QTest::keyClick(rig.list(), Qt::Key_Backspace);
    box = rig.sidebar->deleteConfirmation();
    QVERIFY(box);
    box->confirmButton()->click();
    QTRY_VERIFY(!box);
    QCOMPARE(rig.names(), QStringList{"B"});
    // Deleted templates must also leave the selection, or later commands would act on ids that no
    // longer exist.
    QVERIFY(rig.selection.selectedTemplateIDs().isEmpty());
    QVERIFY(rig.state().pendingDeleteIDs().isEmpty());
}

void TemplateSidebarTest::twinRowsSelectTogether()
{
    SidebarWindowRig rig({"A", "B:Work", "I*:Work"});
    // Row 0 of the pair is the one in Work, row 1 the one in Built-in. The clicks below use one
    // and then the other, so that neither is favoured.
    const QModelIndexList twins = rig.items()->rowsOf(rig.id("I"));
    QCOMPARE(twins.size(), 2);

    // A click on the built-in row selects both rows.
    QTest::mouseClick(rig.list()->viewport(), Qt::LeftButton, {}, rig.rowCentre("I", 1));
    QCOMPARE(rig.selectedNames(), QStringList{"I"});
    // The selection holds ids, not rows. One click therefore has to light up every row of that id,
    // although the mouse touched one.
    QCOMPARE(rig.selectedRows(), QSet<QModelIndex>(twins.cbegin(), twins.cend()));

    // Ctrl-click adds B; Ctrl-click on either twin takes I out, both rows.
    QTest::mouseClick(rig.list()->viewport(), Qt::LeftButton, Qt::ControlModifier, rig.rowCentre("B"));
    QCOMPARE(rig.selectedNames(), (QStringList{"B", "I"}));
    QTest::mouseClick(rig.list()->viewport(), Qt::LeftButton, Qt::ControlModifier, rig.rowCentre("I", 0));
    QCOMPARE(rig.selectedNames(), QStringList{"B"});
    for (const QModelIndex &twin : twins)
        QVERIFY(!rig.list()->selectionModel()->isSelected(twin));

    // The window's selection shows in the list.
    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "I"}));
    // Two templates, three rows: one for A and two for I.
    QCOMPARE(rig.selectedRows().size(), 3);
}

void TemplateSidebarTest::rightClickKeepsTheSelection()
{
    SidebarWindowRig rig({"A", "B", "C:Work"});
    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "B"}));
    // QTest's mouse calls send no context menu event, so it is sent by hand between press and
    // release. The press matters too: an item view would normally select on it, and that is what
    // must not happen here.
    const auto rightClick = [&](const QPoint &at) {
        QTest::mousePress(rig.list()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, rig.list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(rig.list()->viewport(), &event);
        QTest::mouseRelease(rig.list()->viewport(), Qt::RightButton, {}, at);
    };

    // On an unselected row: the menu for that row alone.
    rightClick(rig.rowCentre("C"));
    QCOMPARE(rig.menusShown.size(), 1);
    QCOMPARE(rig.menusShown.last(), rig.state().rowMenu(rig.ids({"C"})));
    // C got its menu without being selected, so a right-click does not cost the user the selection
    // of A and B.
    QCOMPARE(rig.selectedNames(), (QStringList{"A", "B"}));
    // On a selected row: the menu for the whole selection.
    rightClick(rig.rowCentre("B"));
    QCOMPARE(rig.menusShown.last(), rig.state().rowMenu(rig.ids({"A", "B"})));
    QCOMPARE(rig.selectedNames(), (QStringList{"A", "B"}));
    // On a folder header: the folder's menu.
    const QModelIndex header = rig.items()->sectionIndex(SidebarSectionKey::folder(QStringLiteral("Work")));
    rightClick(rig.list()->visualRect(header).center());
    QCOMPARE(rig.menusShown.last(), rig.state().folderMenu(QStringLiteral("Work")));
    // On empty space: none.
    const qsizetype shown = rig.menusShown.size();
    // Four pixels above the bottom edge of the viewport, below the last row. Comparing the count
    // shows that no menu was asked for, not even an empty one.
    rightClick(QPoint(20, rig.list()->viewport()->height() - 4));
    QCOMPARE(rig.menusShown.size(), shown);
}

void TemplateSidebarTest::doubleClickOpens()
{
    SidebarWindowRig rig({"A", "B:Work", "C"});
    rig.state().select(rig.id("A"));
    // Opens B as well as selecting it, although A was open before.
    QTest::mouseDClick(rig.list()->viewport(), Qt::LeftButton, {}, rig.rowCentre("B"));
    QCOMPARE(rig.selectedNames(), QStringList{"B"});
    QCOMPARE(rig.openName(), QStringLiteral("B"));

    // A folder header's double-click folds it; its templates stay listed.
    const QModelIndex header = rig.items()->sectionIndex(SidebarSectionKey::folder(QStringLiteral("Work")));
    QVERIFY(rig.list()->isExpanded(header));
    // One click on the header is enough to fold the folder. The sidebar model and the view are
    // both checked, since each holds the expanded state and the two must agree.
    QTest::mouseClick(rig.list()->viewport(), Qt::LeftButton, {}, rig.list()->visualRect(header).center());
    QVERIFY(!rig.state().folderExpanded(QStringLiteral("Work")));
    QVERIFY(!rig.list()->isExpanded(header));
    // The fixed sections never fold.
    const QModelIndex mine = rig.items()->sectionIndex(SidebarSectionKey::myTemplates());
    QTest::mouseClick(rig.list()->viewport(), Qt::LeftButton, {}, rig.list()->visualRect(mine).center());
    QVERIFY(rig.list()->isExpanded(mine));
}

void TemplateSidebarTest::barButtonsFollowTheSelection()
{
    SidebarWindowRig rig({"A", "B"});
    rig.selection.setSelectedTemplateIDs({});
    // Duplicate needs exactly one selected template, Delete at least one. So zero turns both off,
    // one turns both on, and two leaves Delete alone.
    QVERIFY(!rig.sidebar->duplicateButton()->isEnabled());
    QVERIFY(!rig.sidebar->deleteButton()->isEnabled());
    rig.selection.setSelectedTemplateIDs(rig.ids({"A"}));
    QVERIFY(rig.sidebar->duplicateButton()->isEnabled());
    QVERIFY(rig.sidebar->deleteButton()->isEnabled());
    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "B"}));
    QVERIFY(!rig.sidebar->duplicateButton()->isEnabled());
    QVERIFY(rig.sidebar->deleteButton()->isEnabled());

    rig.sidebar->newButton()->click();
    QCOMPARE(rig.names(), (QStringList{"A", "B", "New Template"}));
    QCOMPARE(rig.openName(), QStringLiteral("New Template"));
    // The new template is also the selection, so Delete asks about it and not about what was
    // selected before.
    rig.sidebar->deleteButton()->click();
    QCOMPARE(rig.state().pendingDeleteIDs(), rig.ids({"New Template"}));
    QVERIFY(rig.sidebar->deleteConfirmation());
    // A single template is asked about by name, in curly quotes; two or more are asked about by
    // number.
    QCOMPARE(rig.sidebar->deleteConfirmation()->text(), QStringLiteral("Delete \u201CNew Template\u201D?"));
    // Cancelled through the state this time, not the box's button. The box follows the pending ids
    // and has to close by itself.
    rig.state().cancelDelete();
    QTRY_VERIFY(!rig.sidebar->deleteConfirmation());
}

void TemplateSidebarTest::folderDialogCommitsOnlyByItsButton()
{
    SidebarWindowRig rig({"A", "B:Work"});
    // Esc closes without a folder.
    rig.state().beginNewFolder({rig.id("A")});
    QPointer<FolderNameDialog> dialog = rig.sidebar->folderDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("New Folder"));
    QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("Folder name"));
    QTest::keyClicks(dialog->field(), QStringLiteral("Guests"));
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
    // Closing must also forget which templates the folder was meant for, or the request would
    // still count as running.
    QVERIFY(rig.state().newFolderFor().isEmpty());
    QCOMPARE(rig.model().folderNames(), QStringList{"Work"});

    // Return presses the default button: one folder, trimmed and unique.
    rig.state().beginNewFolder({rig.id("A")});
    dialog = rig.sidebar->folderDialog();
    QVERIFY(dialog);
    // A new dialog starts empty: "Guests", typed before Esc, is not carried over.
    QVERIFY(dialog->field()->text().isEmpty());
    QTest::keyClicks(dialog->field(), QStringLiteral("  Work  "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QTRY_VERIFY(!dialog);
    // "  Work  " is trimmed to "Work", which is taken, so the new folder becomes "Work 2".
    // Trimming has to come first, as the untrimmed text would not match the existing name.
    QCOMPARE(rig.model().folderNames(), (QStringList{"Work", "Work 2"}));
    QVERIFY(rig.state().newFolderFor().isEmpty());

    // Rename: the name filled in; Cancel changes nothing.
    rig.state().beginRenameFolder(QStringLiteral("Work 2"));
    dialog = rig.sidebar->folderDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename Folder"));
    QCOMPARE(dialog->field()->text(), QStringLiteral("Work 2"));
    dialog->cancelButton()->click();
    QTRY_VERIFY(!dialog);
    // Cancel has to end the renaming in the state as well as close the dialog.
    QVERIFY(!rig.state().renamingFolder());
    rig.state().beginRenameFolder(QStringLiteral("Work 2"));
    dialog = rig.sidebar->folderDialog();
    dialog->field()->setText(QStringLiteral("Work"));
    dialog->commitButton()->click();
    QTRY_VERIFY(!dialog);
    // Renaming to a name in use merges the two folders, unlike creating one, which makes the name
    // unique. No "Work 3" appears and "Work 2" is gone.
    QCOMPARE(rig.model().folderNames(), QStringList{"Work"});
}

void TemplateSidebarTest::arrowsPassOverHeaders()
{
    SidebarWindowRig rig({"A", "B:Work", "C:Work", "I*"});
    rig.state().select(rig.id("A"));
    QVERIFY(rig.focusList());
    // Down from the last of My Templates passes the folder's header.
    QTest::keyClick(rig.list(), Qt::Key_Down);
    QCOMPARE(rig.selectedNames(), QStringList{"B"});
    QTest::keyClick(rig.list(), Qt::Key_Down);
    QTest::keyClick(rig.list(), Qt::Key_Down);
    // The first of the two presses goes from B to C, the second from C past the Built-in header to
    // I.
    QCOMPARE(rig.selectedNames(), QStringList{"I"});
    // Nothing further down: it stays.
    QTest::keyClick(rig.list(), Qt::Key_Down);
    QCOMPARE(rig.selectedNames(), QStringList{"I"});
    QTest::keyClick(rig.list(), Qt::Key_Up);
    QCOMPARE(rig.selectedNames(), QStringList{"C"});
    // Shift+Up extends.
    QTest::keyClick(rig.list(), Qt::Key_Up, Qt::ShiftModifier);
    // The earlier Up made C the anchor, so extending by one row upwards selects B and C together.
    QCOMPARE(rig.selectedNames(), (QStringList{"B", "C"}));
}

void TemplateSidebarTest::rowLayoutKeepsTheNameFirst_data()
{
    // How much narrower than the row that just holds everything, in parts
    // of the keycaps' width.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("cut");
    QTest::addColumn<bool>("nameWhole");
    QTest::addColumn<bool>("shortcutShown");
    const QStringList ctrlAlt1{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("1")};
    const QStringList ctrlShiftF12{QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("F12")};
    QTest::newRow("room for all") << ctrlAlt1 << 0.0 << true << true;
    QTest::newRow("long shortcut, room for all") << ctrlShiftF12 << 0.0 << true << true;
    // A tenth of the keycaps' width is missing, yet all of the shortcut goes. What it frees is
    // more than enough for the whole name.
    QTest::newRow("the shortcut gives way whole") << ctrlAlt1 << 0.1 << true << false;
    QTest::newRow("long shortcut gives way whole") << ctrlShiftF12 << 0.4 << true << false;
    QTest::newRow("no room for a shortcut") << ctrlAlt1 << 1.0 << true << false;
    // Two keycap widths are missing, more than dropping the shortcut can give back, so the name
    // has to be shortened as well.
    QTest::newRow("then the name") << ctrlShiftF12 << 2.0 << false << false;
}

void TemplateSidebarTest::rowLayoutKeepsTheNameFirst()
{
    QFETCH(QStringList, keys);
    QFETCH(double, cut);
    QFETCH(bool, nameWhole);
    QFETCH(bool, shortcutShown);
    // Symbol, semibold name, pencil and unsaved dot are all switched on, so every part competes
    // for the width.
    TemplateRowDecoration decoration;
    decoration.symbol = QStringLiteral("rectangle.on.rectangle");
    decoration.semibold = true;
    decoration.pencil = true;
    decoration.unsavedDot = true;
    decoration.shortcut = ShortcutLabel{keys, keys.join(u'+')};
    const QString name = QStringLiteral("Evening Show");
    const TemplateRowDelegate::RowParts wide = TemplateRowDelegate::layoutRow(QRect(0, 0, 600, 28), name, decoration);
    QVERIFY(!wide.shortcut.isEmpty());
    // The unused space between the dot and the shortcut in a row with width to spare. If the
    // shortcut began at 520, the gap were 8 and the dot ended at 200, the slack would be 312 and
    // the snug width 600 - 312 = 288. Measuring it keeps the test independent of the fonts
    // installed.
    const double slack = wide.shortcut.left() - ShortcutKeycaps::gapToName - wide.dot.right();
    const int snug = int(std::ceil(600 - slack));
    // The cut is scaled by the measured keycaps: at 80 pixels wide, 0.1 takes 8 off the snug row
    // and 2.0 takes 160.
    const QRect row(0, 0, snug - int(std::ceil(cut * wide.shortcut.width())), 28);
    const TemplateRowDelegate::RowParts parts = TemplateRowDelegate::layoutRow(row, name, decoration);
    // The name counts as whole when eliding gave it back unchanged.
    QCOMPARE(parts.elidedName == name, nameWhole);
    // Whole or not at all: never cut.
    QCOMPARE(!parts.shortcut.isEmpty(), shortcutShown);
    // Full width when shown, so the keycaps are not squeezed to fit either.
    if (shortcutShown)
        QCOMPARE(parts.shortcut.width(), ShortcutKeycaps::width(keys));
    // Nothing overlaps and nothing leaves the row.
    QVERIFY(parts.name.right() <= parts.pencil.left());
    QVERIFY(parts.pencil.right() <= parts.dot.left());
    if (!parts.shortcut.isEmpty())
        QVERIFY(parts.dot.right() <= parts.shortcut.left());
    QVERIFY(parts.dot.right() <= row.right());
}

void TemplateSidebarTest::menusBecomeQMenus()
{
    SidebarRig rig({"Quiz & <b>Friends</b>", "B:Rock & Roll"});
    TemplateSidebarModel state(rig.model(), rig.selection);
    // The Export entry carries the name of the selected template, so selecting it brings the
    // awkward name into the menu text.
    rig.selection.setSelectedTemplateIDs(rig.ids({"Quiz & <b>Friends</b>"}));
    QMenu menu;
    SidebarMenuBuilder::fill(menu, state.moreMenu(), state);
    QStringList titles;
    for (const QAction *action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
    // User names are escaped: "&" shows as itself, no mnemonic.
    QCOMPARE(titles,
             (QStringList{"Add from Library", "---", "Import Overlay Pack\u2026", "Import Template\u2026",
                          "Export \u201CQuiz && <b>Friends</b>\u201D\u2026"}));
    QVERIFY(menu.actions().first()->menu());
    // The library submenu has one entry for each library item, with none left out or added.
    QCOMPARE(menu.actions().first()->menu()->actions().size(), qsizetype(LibraryEntry::all().size()));

    // Without a pack import its entry is there, disabled.
    state.setImportPackAvailable(false);
    // The same menu is filled again. Position 2 is read as the pack import once more, so filling
    // has to replace the old entries and not append to them.
    SidebarMenuBuilder::fill(menu, state.moreMenu(), state);
    QVERIFY(!menu.actions().at(2)->isEnabled());

    // The row menu's Move to Folder lists the folder escaped; choosing it
    // runs once the menu has closed.
    SidebarMenuBuilder::fill(menu, state.rowMenu(rig.ids({"Quiz & <b>Friends</b>"})), state);
    // Found by having a submenu and not by its title. The pointers stay good only until the menu
    // is filled again.
    QMenu *move = nullptr;
    for (QAction *action : menu.actions())
        if (action->menu())
            move = action->menu();
    QVERIFY(move);
    QAction *rock = nullptr;
    for (QAction *action : move->actions())
        if (action->text() == QStringLiteral("Rock && Roll"))
            rock = action;
    QVERIFY(rock);
    rock->trigger();
    // Right after the trigger the folder still holds just B. The move runs from the event loop,
    // which the next line waits for, so the model does not change while the menu is still handling
    // the click. The folder is looked up by its real name: the doubled "&" exists in the menu text
    // alone.
    QCOMPARE(rig.model().templatesInFolder(QStringLiteral("Rock & Roll")).size(), qsizetype(1));
    QTRY_COMPARE(rig.model().templatesInFolder(QStringLiteral("Rock & Roll")).size(), qsizetype(2));
}

void TemplateSidebarTest::editorWindowGetsTheList()
{
    SidebarRig rig({"A", "B"});
    EditorWindow window(rig.model(), rig.app.fakes.settings, rig.app.fakes.scheduler);
    TemplateSidebar *sidebar = EditorSidebarWiring::install(window, rig.model(), rig.app.fakes.scheduler);
    QVERIFY(sidebar);
    QCOMPARE(sidebar->window(), &window);
    // The overlay-pack sheet is there to open.
    QVERIFY(sidebar->sidebarModel().isImportPackAvailable());
    // Position 2 is the overlay pack import, the same place it has in the filled QMenu.
    QVERIFY(sidebar->sidebarModel().moreMenu().at(2).enabled);
    // The list works on the window's selection.
    sidebar->sidebarModel().select(rig.id("B"));
    // Selecting through the sidebar opens B in the window's own selection, so the two share one
    // selection object and not a copy each.
    QCOMPARE(window.selection().openTemplateID(), std::optional(rig.id("B")));
}

void TemplateSidebarTest::keysInTheListStayThere()
{
    EditorRig rig({shapes(QStringLiteral("Show"), {QStringLiteral("Bar"), QStringLiteral("Logo")}),
                   shapes(QStringLiteral("Other"), {QStringLiteral("Box")})});
    TemplateSidebar *sidebar = EditorSidebarWiring::install(*rig.window, rig.model(), rig.app.fakes.scheduler);
    QVERIFY(rig.show());
    // Gives Delete and the arrow keys a layer they could act on. Without a selected layer, an
    // unchanged template would not show that the list kept the keys.
    rig.selection().setSelectedLayerID(rig.current().layers.first().id);
    const Template before = rig.current();
    sidebar->list()->setFocus(Qt::OtherFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return sidebar->list()->hasFocus(); }));

    // Delete asks about the selected template; the layer stays.
    QTest::keyClick(sidebar->list(), Qt::Key_Delete);
    QCOMPARE(sidebar->sidebarModel().pendingDeleteIDs(), QSet<QUuid>{rig.id(0)});
    QPointer<DestructiveConfirmation> box = sidebar->deleteConfirmation();
    QVERIFY(box);
    box->cancelButton()->click();
    QTRY_VERIFY(!box);
    // The whole template is compared, so a layer that was moved counts as a failure just like one
    // that was deleted.
    QCOMPARE(rig.current(), before);

    // An arrow moves in the list, not the layer.
    QApplication::setActiveWindow(rig.window.get());
    // The confirmation may have taken the focus, so the window is made active and the list focused
    // again before the next key.
    sidebar->list()->setFocus(Qt::OtherFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return sidebar->list()->hasFocus(); }));
    QTest::keyClick(sidebar->list(), Qt::Key_Down);
    QCOMPARE(rig.selection().selectedTemplateIDs(), QSet<QUuid>{rig.id(1)});
    // Read from the model by id, because the selection has now moved to the second template.
    QCOMPARE(*rig.model().editableTemplate(rig.id(0)), before);

    // Ctrl+A selects every template.
    QTest::keyClick(sidebar->list(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(rig.selection().selectedTemplateIDs(), (QSet<QUuid>{rig.id(0), rig.id(1)}));
    QCOMPARE(*rig.model().editableTemplate(rig.id(0)), before);
}

void TemplateSidebarTest::cardsTakeNoFocus()
{
    SidebarRig rig({"A", "B:Work", "C"});
    rig.selection.openTemplate(rig.id("A"));
    // B is selected while A stays open, so the preview card is built for a template other than the
    // open one.
    rig.selection.setSelectedTemplateIDs(rig.ids({"B"}));
    TemplatePreviewCard preview(rig.model(), rig.selection);
    // The actions card is built with two templates selected, so the selection has to change before
    // it is created.
    rig.selection.setSelectedTemplateIDs(rig.ids({"B", "C"}));
    SelectionActionsCard actions(rig.model(), rig.selection);
    for (QWidget *card : {static_cast<QWidget *>(&preview), static_cast<QWidget *>(&actions)}) {
        QCOMPARE(card->focusPolicy(), Qt::NoFocus);
        // findChildren() goes down through all levels, so buttons inside nested layouts count too.
        // One child that takes focus on a click would pull the keyboard away from the list.
        for (QWidget *child : card->findChildren<QWidget *>())
            QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->metaObject()->className()));
    }
}

// Creates the QApplication the widgets need and runs each test slot. The moc file below is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TemplateSidebarTest)
#include "tst_templatesidebar.moc"
