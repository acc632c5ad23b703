// The template list's state and actions without widgets: the bottom bar,
// selecting, reordering, deleting, folders and their dialogs, template files
// in and out, and the overlay-pack result.

#include "Quorvel/editor/sidebar/TemplateFilePanels.h"
#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/TemplateStore.h"
#include "tests/editor/SidebarRig.h"

#include <QDir>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// File panels, the store and alerts, answered from tables.
struct FakeFiles {
    // Read when the import panel is asked for, not when the services are made, so a test can set
    // new paths between two imports. An empty list stands for a cancelled panel.
    QStringList chosen;
    // No value stands for a cancelled export panel. It stays set from one export to the next until
    // a test changes it.
    std::optional<QString> exportPath;
    // A file's template by path; a path missing here fails to import.
    QHash<QString, Template> files;
    // Imports that finish when the test says (pending), else at once.
    bool holdImports = false;
    // Each entry already carries its result or its exception and only lacks finish(). The promise
    // must stay alive until then, because destroying an unfinished QPromise cancels its future.
    QList<std::shared_ptr<QPromise<ImportedTemplate>>> pending;
    // A list and not a set: the same path read twice puts the same id in twice, and each release
    // takes one of them out.
    QStringList held; // asset ids held by imports and not yet released
    QStringList alerts;
    // One entry per export panel asked for, cancelled ones included, so its size also tells
    // whether a panel was opened at all.
    QStringList proposals;
    // The template exactly as it was handed to the writer, with its target path. A write that
    // fails adds nothing here.
    QList<std::pair<Template, QString>> written;
    // Runs inside the export panel's call, after the proposal is noted and before the path is
    // returned. It lets a test change the list while the export is halfway through.
    std::function<void()> whilePanelOpen;
    bool failWrite = false;

    // The functions capture this object's address and read its fields at each call. The object
    // must therefore outlive whatever holds the services and must not be copied or moved away in
    // between.
    TemplateFileServices services()
    {
        TemplateFileServices made;
        made.chooseImportFiles = [this] { return chosen; };
        made.importTemplate = [this](const QString &path) {
            // Shared, because QPromise can only be moved, while this promise is used here and may
            // also be kept in pending after the function returns.
            auto promise = std::make_shared<QPromise<ImportedTemplate>>();
            promise->start();
            if (!files.contains(path)) {
                // The failure travels in the future and is not thrown from this call. The code
                // below still runs, so a bad file is finished or held back in the same way as a
                // good one.
                promise->setException(
                    std::make_exception_ptr(ImportError(QStringLiteral("“%1” is not a template file.").arg(path))));
            } else {
                // The store hands out a copy with fresh ids, its files held.
                ImportedTemplate read{files.value(path), {QStringLiteral("asset of ") + path}};
                // Without a new id, importing one path twice would put two templates with the same
                // id in the list.
                read.value.id = QUuid::createUuid();
                // Held from the start of the read, before the future finishes. A path that fails
                // to import holds nothing.
                held << read.heldAssets;
                promise->addResult(read);
            }
            // The result is already in the promise at this point, so a test decides only when the
            // import ends, not what it yields.
            if (holdImports) {
                pending << promise;
                return promise->future();
            }
            promise->finish();
            return promise->future();
        };
        made.releaseAssets = [this](const QStringList &ids) {
            // Removes one entry per id, so a second import of the same file keeps its own hold.
            for (const QString &id : ids)
                held.removeOne(id);
        };
        made.chooseExportFile = [this](const QString &proposed) {
            proposals << proposed;
            if (whilePanelOpen)
                whilePanelOpen();
            return exportPath;
        };
        made.exportTemplate = [this](const Template &tpl, const QString &path) {
            // Thrown straight from the call, unlike an import's failure, which comes through the
            // future. The write is not recorded.
            if (failWrite)
                throw ImportError(QStringLiteral("The disk is full."));
            written.append({tpl, path});
        };
        made.showError = [this](const QString &message) { alerts << message; };
        return made;
    }
};

Template userTemplateNamed(const QString &name)
{
    // The list is a temporary, so the template is returned by value and does not refer into it.
    return templatesOf({name}).first();
}

// The base class is built first, so the model and selection exist when the sidebar takes them. The
// file fakes are declared before the sidebar and so are destroyed after it, which keeps the
// address captured by their services valid for the sidebar's whole life.
struct SidebarModelRig : SidebarRig {
    FakeFiles files;
    TemplateSidebarModel sidebar{model(), selection};

    // A spec is a name, then an optional star for a built-in template, then an optional folder
    // after a colon: "I2*:Work" is a built-in template I2 in the folder Work.
    explicit SidebarModelRig(const QStringList &specs) : SidebarRig(specs)
    {
        sidebar.setFileServices(files.services());
    }
    // "Name" or "Name:Folder" per template, in list order.
    QStringList specs() const
    {
        QStringList out;
        // The star of a built-in template is not written back: a list built from "C*" reads "C"
        // here, and expected lists have to leave it out too.
        for (const Template &t : app.model->templates())
            out << (t.folder ? t.name + u':' + *t.folder : t.name);
        return out;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. A test that needs a list builds its own rig, so no
// selection, dialog or folder state passes from one test or row to the next.
class TemplateSidebarModelTest : public QObject {
    Q_OBJECT

private slots:
    void newTemplatePlacement_data();
    void newTemplatePlacement();
    void barEnablementAndDuplicate();
    void selectingAndOpening();
    void selectAllTakesEveryTemplate();
    void reorderKeepsOtherSections_data();
    void reorderKeepsOtherSections();
    void staleMoveAfterDeletion();
    void contextSet();
    void deleteTexts_data();
    void deleteTexts();
    void confirmDeleteLeavesTheSelectionFirst();
    void importSeveralFilesWithABadOne();
    void importRunsInTheBackgroundOneFileAfterAnother();
    void importCancelledOrEmpty();
    void importOfWhatIsNoTemplateFileNeverWaits_data();
    void importOfWhatIsNoTemplateFileNeverWaits();
    void exportWritesTheSavedVersion();
    void exportFailuresAndVanishing();
    void exportFileName_data();
    void exportFileName();
    void newFolderDialog_data();
    void newFolderDialog();
    void renameFolderDialog_data();
    void renameFolderDialog();
    void deleteFolderKeepsOtherSelection();
    void folderActionsSelectWhatTheyMake();
    void collapsedFoldersOutliveTheirFolder();
    void packImportSelectsTheFirst();
    void menuEntriesRunTheirActions();
};

void TemplateSidebarModelTest::newTemplatePlacement_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("after");
    const QStringList noFolder{"A", "B:Work", "C*", "D:Work", "E"};
    QTest::newRow("nothing selected: at the end")
        << QStringList{} << QStringList{"A", "B:Work", "C", "D:Work", "E", "New Template"};
    // B is in Work, whose last template is D at index 3, so the new one goes in at index 4, ahead
    // of E, and joins Work.
    QTest::newRow("one in a folder: after that folder's last")
        << QStringList{"B"} << QStringList{"A", "B:Work", "C", "D:Work", "New Template:Work", "E"};
    QTest::newRow("a built-in one: at the end, no folder")
        << QStringList{"C"} << QStringList{"A", "B:Work", "C", "D:Work", "E", "New Template"};
    // B and D share a folder, but with more than one selected that folder is not used.
    QTest::newRow("two selected: at the end, no folder")
        << QStringList{"B", "D"} << QStringList{"A", "B:Work", "C", "D:Work", "E", "New Template"};
}

void TemplateSidebarModelTest::newTemplatePlacement()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, after);
    SidebarModelRig rig({"A", "B:Work", "C*", "D:Work", "E"});
    // The names in a row must come from the list built just above. Setting the selection this way
    // opens nothing, so the open template checked below can only come from newTemplate().
    rig.selection.setSelectedTemplateIDs(rig.ids(selected));
    rig.sidebar.newTemplate();
    QCOMPARE(rig.specs(), after);
    // The new template is selected alone and open.
    QCOMPARE(rig.selectedNames(), QStringList{"New Template"});
    QCOMPARE(rig.openName(), QStringLiteral("New Template"));
}

void TemplateSidebarModelTest::barEnablementAndDuplicate()
{
    SidebarModelRig rig({"A", "B", "C*"});
    QVERIFY(!rig.sidebar.canDuplicate());
    QVERIFY(!rig.sidebar.canDelete());
    // Called although the bar would have it disabled: the method has to check the selection
    // itself, since the bar's state alone doesn't stop a call.
    rig.sidebar.duplicateSelected();
    QCOMPARE(rig.names(), (QStringList{"A", "B", "C"}));

    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "B"}));
    QVERIFY(!rig.sidebar.canDuplicate());
    // Deleting takes one or more selected templates, while duplicating needs exactly one.
    QVERIFY(rig.sidebar.canDelete());
    rig.sidebar.duplicateSelected();
    QCOMPARE(rig.names(), (QStringList{"A", "B", "C"}));

    rig.selection.setSelectedTemplateIDs(rig.ids({"B"}));
    QVERIFY(rig.sidebar.canDuplicate());
    QVERIFY(rig.sidebar.canDelete());
    rig.sidebar.duplicateSelected();
    QCOMPARE(rig.names().size(), 4);
    // The copy comes right after its original.
    const QString copy = rig.names().at(2);
    // Only the start of the copy's name is checked, so the test does not depend on how copies are
    // numbered or worded.
    QVERIFY(copy.startsWith(u'B'));
    QCOMPARE(rig.names().last(), QStringLiteral("C"));
    QCOMPARE(rig.selectedNames(), QStringList{copy});
    QCOMPARE(rig.openName(), copy);

    // A template that went away meanwhile: nothing is made.
    const QUuid gone = QUuid::createUuid();
    rig.sidebar.duplicateTemplate(gone);
    // The unknown id adds no fifth template, and the selection stays on the copy made before.
    QCOMPARE(rig.names().size(), 4);
    QCOMPARE(rig.selectedNames(), QStringList{copy});
}

void TemplateSidebarModelTest::selectingAndOpening()
{
    SidebarModelRig rig({"A", "B:Work", "C"});
    // select() does two things, it selects the one template and opens it. Writing to the selection
    // object directly, as further down, changes only the selected ids.
    rig.sidebar.select(rig.id("B"));
    QCOMPARE(rig.selectedNames(), QStringList{"B"});
    QCOMPARE(rig.openName(), QStringLiteral("B"));

    // A double-click that applies to several rows does nothing.
    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "C"}));
    // Two ids are refused outright: neither is opened and the selection of both stays. B, opened
    // above, is still the open one.
    rig.sidebar.openSingle(rig.ids({"A", "C"}));
    QCOMPARE(rig.selectedNames(), (QStringList{"A", "C"}));
    QCOMPARE(rig.openName(), QStringLiteral("B"));
    rig.sidebar.openSingle({});
    QCOMPARE(rig.openName(), QStringLiteral("B"));
    // With exactly one id the call acts like select(): A leaves the selection and C is opened.
    rig.sidebar.openSingle(rig.ids({"C"}));
    QCOMPARE(rig.selectedNames(), QStringList{"C"});
    QCOMPARE(rig.openName(), QStringLiteral("C"));
}

void TemplateSidebarModelTest::selectAllTakesEveryTemplate()
{
    SidebarModelRig rig({"A", "B:Work", "C*", "D*:Work", "E:Promos"});
    rig.sidebar.select(rig.id("A"));
    // Collapsing hides B, C's neighbour D and E from view but must not keep them out of the
    // selection, so both folders are closed before selecting all.
    rig.sidebar.setFolderExpanded(QStringLiteral("Work"), false);
    rig.sidebar.setFolderExpanded(QStringLiteral("Promos"), false);
    rig.sidebar.selectAll();
    QCOMPARE(rig.selectedNames(), (QStringList{"A", "B", "C", "D", "E"}));
    // The open template stays open.
    QCOMPARE(rig.openName(), QStringLiteral("A"));
}

void TemplateSidebarModelTest::reorderKeepsOtherSections_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QList<int>>("from");
    // The target is an insertion point within the section, counted before the moved rows are taken
    // out. For the three rows of a section it runs from 0, the top, to 3, the end.
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("after");
    // Built-in: I1, I2, I3 (I2 also in Work). Work: B, I2, D.
    using Kind = SidebarSectionKey::Kind;
    QTest::newRow("second built-in to the top") << int(Kind::builtIn) << QString() << QList<int>{1} << 0
                                                << QStringList{"A", "I2", "B", "I1", "C", "D", "I3", "E"};
    QTest::newRow("first of My Templates to the end") << int(Kind::myTemplates) << QString() << QList<int>{0} << 3
                                                      << QStringList{"C", "I1", "B", "I2", "E", "D", "I3", "A"};
    // Work is B, I2, D at list indexes 2, 3 and 5. Moving D to its top gives D, B, I2 in those
    // same three places, and what lies between them stays put.
    QTest::newRow("folder's last to its top") << int(Kind::folder) << QStringLiteral("Work") << QList<int>{2} << 0
                                              << QStringList{"A", "I1", "D", "B", "C", "I2", "I3", "E"};
    // My Templates is A, C, E. Taking out rows 0 and 2 leaves C, and point 2 lies after C, so the
    // order becomes C, A, E at list indexes 0, 4 and 7.
    QTest::newRow("two rows of My Templates") << int(Kind::myTemplates) << QString() << QList<int>{0, 2} << 2
                                              << QStringList{"C", "I1", "B", "I2", "A", "D", "I3", "E"};
}

void TemplateSidebarModelTest::reorderKeepsOtherSections()
{
    QFETCH(int, kind);
    QFETCH(QString, folder);
    QFETCH(QList<int>, from);
    QFETCH(int, to);
    QFETCH(QStringList, after);
    SidebarModelRig rig({"A", "I1*", "B:Work", "I2*:Work", "C", "D:Work", "I3*", "E"});
    // Templates of the three sections are mixed on purpose. If each section stood in one block, a
    // move that shifted the neighbours could go unnoticed.
    const QList<Template> before = rig.model().templates();
    // moveRows() names the rows by their offset in the section; moveTemplates(), used in the stale
    // drag test, names them by id.
    rig.sidebar.moveRows({SidebarSectionKey::Kind(kind), folder}, from, to);
    QCOMPARE(rig.names(), after);

    // Every template outside the moved section keeps its index.
    const QList<QUuid> section = SidebarSections::ids(before, {SidebarSectionKey::Kind(kind), folder});
    // Compares ids index by index against the copy taken before the move, so a template outside
    // the section that shifted by even one place fails here.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!section.contains(before[i].id))
            QCOMPARE(rig.model().templates().at(i).id, before[i].id);
    }
}

void TemplateSidebarModelTest::staleMoveAfterDeletion()
{
    SidebarModelRig rig({"A", "B:Work", "C:Work", "D:Work", "E"});
    // A drag begun over the folder names B and C; B is deleted before the
    // drop lands.
    const QList<QUuid> dragged{rig.id("B"), rig.id("C")};
    rig.model().deleteTemplates({rig.id("B")});
    // With B gone, Work is C, D. B's id is skipped and C goes to point 2, the end, which gives D,
    // C.
    rig.sidebar.moveTemplates(SidebarSectionKey::folder(QStringLiteral("Work")), dragged, 2);
    QCOMPARE(rig.specs(), (QStringList{"A", "D:Work", "C:Work", "E"}));

    // Offsets count within the section as it is now: offset 2 after a
    // deletion is past its end and moves nothing of another section.
    rig.model().deleteTemplates({rig.id("D")});
    // Work now has a single row, so moving row 0 to point 1 puts C back where it was.
    rig.sidebar.moveRows(SidebarSectionKey::folder(QStringLiteral("Work")), {0}, 1);
    QCOMPARE(rig.specs(), (QStringList{"A", "C:Work", "E"}));
    // Point 5 is far past the end of a one-template section. The move has to stay inside Work and
    // must not carry C beyond E.
    rig.sidebar.moveTemplates(SidebarSectionKey::folder(QStringLiteral("Work")), {rig.id("C")}, 5);
    QCOMPARE(rig.specs(), (QStringList{"A", "C:Work", "E"}));
    // Every dragged template gone: nothing moves.
    rig.sidebar.moveTemplates(SidebarSectionKey::myTemplates(), {QUuid::createUuid()}, 0);
    QCOMPARE(rig.specs(), (QStringList{"A", "C:Work", "E"}));
    // A template of another section named in the drag is not moved in.
    rig.sidebar.moveTemplates(SidebarSectionKey::myTemplates(), {rig.id("C"), rig.id("E")}, 0);
    // My Templates is A, E, so only E of the two dragged ids counts. It goes to the top of its
    // section, which swaps A and E at indexes 0 and 2, while C keeps index 1 and its folder.
    QCOMPARE(rig.specs(), (QStringList{"E", "C:Work", "A"}));
}

void TemplateSidebarModelTest::contextSet()
{
    SidebarModelRig rig({"A", "B", "C"});
    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "B"}));
    // A row inside the selection stands for the whole selection, while a row outside it stands for
    // itself alone. A menu opened on C therefore never touches A and B.
    QCOMPARE(rig.sidebar.contextSet(rig.id("A")), rig.ids({"A", "B"}));
    QCOMPARE(rig.sidebar.contextSet(rig.id("C")), rig.ids({"C"}));
    // Asking changes no selection.
    QCOMPARE(rig.selectedNames(), (QStringList{"A", "B"}));
    // With nothing selected, the row asked about still makes a set of one, not an empty one.
    rig.selection.setSelectedTemplateIDs({});
    QCOMPARE(rig.sidebar.contextSet(rig.id("B")), rig.ids({"B"}));
}

void TemplateSidebarModelTest::deleteTexts_data()
{
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    // The plain warning wins as soon as one user template is among the pending ones, because that
    // one can't be added back from the library.
    const QString undone = QStringLiteral("This can't be undone.");
    const QString builtIn
        = QStringLiteral("You can add built-in templates back any time from \u22EF \u2192 Add from Library.");
    // The angle brackets have to come through unchanged: the title carries the name as plain text,
    // neither escaped nor stripped.
    QTest::newRow("one user template") << QStringList{"Show <i>"} << QStringLiteral("Delete \u201CShow <i>\u201D?")
                                       << QStringLiteral("Delete") << undone;
    // From two templates on, the title and button give the number instead of a name. The button
    // capitalises "Templates" where the title doesn't.
    QTest::newRow("two built-in") << QStringList{"I1", "I2"} << QStringLiteral("Delete 2 templates?")
                                  << QStringLiteral("Delete 2 Templates") << builtIn;
    QTest::newRow("one built-in") << QStringList{"I1"} << QStringLiteral("Delete \u201CI1\u201D?")
                                  << QStringLiteral("Delete") << builtIn;
    // Two of these three are user templates, so the promise that built-in ones can be added back
    // must not be made for the set.
    QTest::newRow("built-in and user") << QStringList{"I1", "Show <i>", "Guest"}
                                       << QStringLiteral("Delete 3 templates?") << QStringLiteral("Delete 3 Templates")
                                       << undone;
}

void TemplateSidebarModelTest::deleteTexts()
{
    QFETCH(QStringList, pending);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QString, message);
    SidebarModelRig rig({"Show <i>", "Guest:Work", "I1*", "I2*"});
    QSignalSpy asked(&rig.sidebar, &TemplateSidebarModel::pendingDeleteIDsChanged);
    rig.sidebar.askDeleteTemplates(rig.ids(pending));
    // One change signal per question, sent for the whole set and not once for each id.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(rig.sidebar.deleteDialogTitle(), title);
    QCOMPARE(rig.sidebar.deleteButtonTitle(), button);
    QCOMPARE(rig.sidebar.deleteDialogMessage(), message);
}

void TemplateSidebarModelTest::confirmDeleteLeavesTheSelectionFirst()
{
    SidebarModelRig rig({"A", "B", "C", "D"});
    rig.sidebar.select(rig.id("A"));
    // Widens the selection without going through select(), so that two of the three selected
    // templates can be deleted and A must remain.
    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "B", "C"}));

    // Cancelling changes nothing but the pending set.
    rig.sidebar.askDeleteTemplates(rig.ids({"B", "C"}));
    rig.sidebar.cancelDelete();
    QVERIFY(rig.sidebar.pendingDeleteIDs().isEmpty());
    QCOMPARE(rig.names(), (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(rig.selectedNames(), (QStringList{"A", "B", "C"}));

    QStringList order;
    // Filled from inside the list's change signal. The objects live in one thread, so the slot
    // runs during the emit and sees the selection as it is at that very moment.
    QSet<QUuid> selectedWhenListChanged;
    connect(&rig.selection, &EditorSelection::selectedTemplateIDsChanged, this, [&] { order << "selection"; });
    connect(&rig.model(), &AppModel::templatesChanged, this, [&] {
        order << "templates";
        selectedWhenListChanged = rig.selection.selectedTemplateIDs();
    });
    rig.sidebar.askDeleteTemplates(rig.ids({"B", "C"}));
    rig.sidebar.confirmDelete();
    // value(0) gives an empty string if no signal came, so the check fails cleanly instead of
    // reading past the end.
    QCOMPARE(order.value(0), QStringLiteral("selection"));
    QVERIFY(order.contains(QStringLiteral("templates")));
    // The deleted ids have left the selection before the list reports its change. In the other
    // order, a listener would find selected ids that name no template.
    QCOMPARE(selectedWhenListChanged, rig.ids({"A"}));
    QCOMPARE(rig.names(), (QStringList{"A", "D"}));
    QCOMPARE(rig.selectedNames(), QStringList{"A"});
    QVERIFY(rig.sidebar.pendingDeleteIDs().isEmpty());
}

void TemplateSidebarModelTest::importSeveralFilesWithABadOne()
{
    SidebarModelRig rig({"Show", "Other"});
    Template show = userTemplateNamed(QStringLiteral("Show"));
    Template quiz = userTemplateNamed(QStringLiteral("Quiz"));
    rig.files.files.insert(QStringLiteral("/in/show.quorvel"), show);
    rig.files.files.insert(QStringLiteral("/in/quiz.json"), quiz);
    // The bad path stands between two good ones, to show that a failure doesn't stop the files
    // after it.
    rig.files.chosen = {"/in/show.quorvel", "/in/settings.json", "/in/quiz.json"};

    rig.sidebar.importTemplates();
    // Each import comes in through the event loop, which the waiting compare keeps running. Show
    // is taken, so the imported one becomes Show 2; Quiz is free and keeps its name.
    QTRY_COMPARE(rig.names(), (QStringList{"Show", "Other", "Show 2", "Quiz"}));
    QTRY_COMPARE(rig.files.alerts, QStringList{QStringLiteral("“/in/settings.json” is not a template file.")});
    // Each imported template takes the selection from the one before it, so the last good file
    // ends up selected and open.
    QCOMPARE(rig.selectedNames(), QStringList{"Quiz"});
    QCOMPARE(rig.openName(), QStringLiteral("Quiz"));
    // Index 2 is Show 2. It got a new id and a new name on the way in, but its layers must equal
    // those in the file.
    QCOMPARE(rig.model().templates().at(2).layers, show.layers);

    // The same file twice more: the next free numbers.
    rig.files.alerts.clear();
    // A free name is looked for as each file comes in. Show and Show 2 are taken, so the first
    // becomes 3, and the second then finds 3 taken as well and becomes 4.
    rig.files.chosen = {"/in/show.quorvel", "/in/show.quorvel"};
    rig.sidebar.importTemplates();
    QTRY_COMPARE(rig.names(), (QStringList{"Show", "Other", "Show 2", "Quiz", "Show 3", "Show 4"}));
    QTRY_COMPARE(rig.selectedNames(), QStringList{"Show 4"});
    QVERIFY(rig.files.alerts.isEmpty());

    // Every file bad: an alert each, the selection as it was.
    rig.files.chosen = {"/in/a.json", "/in/b.json"};
    rig.sidebar.importTemplates();
    // The alerts were empty before this run, so two means one for each file.
    QTRY_COMPARE(rig.files.alerts.size(), 2);
    QCOMPARE(rig.names().size(), 6);
    QCOMPARE(rig.selectedNames(), QStringList{"Show 4"});
}

void TemplateSidebarModelTest::importRunsInTheBackgroundOneFileAfterAnother()
{
    SidebarModelRig rig({"Show"});
    rig.files.files.insert(QStringLiteral("/in/quiz.quorvel"), userTemplateNamed(QStringLiteral("Quiz")));
    rig.files.files.insert(QStringLiteral("/in/news.quorvel"), userTemplateNamed(QStringLiteral("News")));
    rig.files.chosen = {"/in/quiz.quorvel", "/in/news.quorvel"};
    // Set before the import starts, since each read looks at this flag once when it begins.
    rig.files.holdImports = true;

    // The call returns while the first file is read; the busy text names it.
    rig.sidebar.importTemplates();
    // Only the first of the two chosen files has been asked for. The second read must wait until
    // the first template is in the list.
    QCOMPARE(rig.files.pending.size(), 1);
    // The text shows the file's name without its folder and extension, not the name of the
    // template inside.
    QCOMPARE(rig.model().busyMessage(), std::optional<QString>(QStringLiteral("Adding \u201Cquiz\u201D\u2026")));
    QCOMPARE(rig.names(), QStringList{"Show"});

    // Its template comes in and is opened; its files are let go once it is
    // in the list, and the next file is read.
    rig.files.pending.takeFirst()->finish();
    QTRY_COMPARE(rig.names(), (QStringList{"Show", "Quiz"}));
    QCOMPARE(rig.openName(), QStringLiteral("Quiz"));
    // Checked without waiting. Once Quiz is seen in the list, its own asset must be released and
    // the read of the next file begun, which already holds that file's asset. Releasing before the
    // template is listed would leave its files unclaimed for a moment.
    QCOMPARE(rig.files.held, QStringList{QStringLiteral("asset of /in/news.quorvel")});
    QTRY_COMPARE(rig.files.pending.size(), 1);
    QCOMPARE(rig.model().busyMessage(), std::optional<QString>(QStringLiteral("Adding \u201Cnews\u201D\u2026")));

    // takeFirst() hands over the list's reference, and the temporary keeps the promise alive until
    // finish() has returned.
    rig.files.pending.takeFirst()->finish();
    QTRY_COMPARE(rig.names(), (QStringList{"Show", "Quiz", "News"}));
    QCOMPARE(rig.openName(), QStringLiteral("News"));
    QVERIFY(rig.files.held.isEmpty());
    // The busy text has to go after the last file, not just change from file to file.
    QVERIFY(!rig.model().busyMessage());
}

void TemplateSidebarModelTest::importCancelledOrEmpty()
{
    SidebarModelRig rig({"A"});
    rig.sidebar.select(rig.id("A"));
    rig.files.chosen = {};
    rig.sidebar.importTemplates();
    QCOMPARE(rig.names(), QStringList{"A"});
    QCOMPARE(rig.selectedNames(), QStringList{"A"});
    // Without file services nothing happens (and nothing breaks).
    rig.sidebar.setFileServices({});
    // None of the services is set now, so importing and exporting each have to check for the
    // function they need before calling it.
    rig.sidebar.importTemplates();
    rig.sidebar.exportTemplate(rig.id("A"));
    QCOMPARE(rig.names(), QStringList{"A"});
}

void TemplateSidebarModelTest::importOfWhatIsNoTemplateFileNeverWaits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Ends differently from the text for a missing file, which has a full stop right after
    // "opened". A mix-up of the two cases would therefore fail the check on the message.
    const QString notRegular = QStringLiteral("couldn\u2019t be opened because it isn\u2019t a regular file.");
    QTest::newRow("FIFO") << "fifo" << notRegular;
    QTest::newRow("link to a FIFO") << "fifo link" << notRegular;
    QTest::newRow("link to /dev/zero") << "zero link" << notRegular;
    QTest::newRow("folder") << "folder" << notRegular;
    QTest::newRow("larger than a template file may be")
        << "sparse" << QStringLiteral("is too large to import. Template files of up to 1 GB can be imported.");
    // This kind has no branch in the test, so nothing is created and the path leads nowhere.
    QTest::newRow("missing") << "missing" << QStringLiteral("couldn\u2019t be opened.");
}

void TemplateSidebarModelTest::importOfWhatIsNoTemplateFileNeverWaits()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // Removed with all its contents when the test ends. Declared first, so that it outlasts the
    // store and the rig that use paths inside it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.quorvel"));
    const QString target = dir.filePath(QStringLiteral("target"));
    if (kind == QLatin1String("fifo")) {
        // Nobody ever opens this FIFO for writing, and a plain open for reading waits until
        // somebody does.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("fifo link")) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        // The path itself is a link, so it has to be judged by what it leads to.
        QVERIFY(QFile::link(target, file));
    } else if (kind == QLatin1String("zero link")) {
        // Reading this device never reaches an end, so trying to read the whole file would not
        // finish.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(file));
    } else if (kind == QLatin1String("sparse")) {
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // One byte past the limit is the smallest size to refuse. Growing the file by resize()
        // writes no data, so the test needn't produce a gigabyte of content.
        QVERIFY(sparse.resize(TemplateStore::maxTemplateFileBytes + 1));
    }

    SidebarModelRig rig({"Show"});
    TemplateStore store(dir.filePath(QStringLiteral("store")), QString());
    // The real import, working on a real store, is what this test is after. Only the panel and the
    // alert are swapped out, as they would need a window and a user.
    TemplateFileServices files = TemplateFilePanels::standard(nullptr, &store);
    QStringList alerts;
    files.chooseImportFiles = [file] { return QStringList{file}; };
    files.showError = [&alerts](const QString &text) { alerts << text; };
    // Replaces the fake services that the rig set when it was built.
    rig.sidebar.setFileServices(files);

    // The window is never kept waiting (a FIFO read here would never
    // return): the file is looked at elsewhere.
    rig.sidebar.importTemplates();
    QTRY_COMPARE(alerts.size(), 1);
    QVERIFY2(alerts.first().startsWith(QStringLiteral("The file \u201Cin.quorvel\u201D ")), qPrintable(alerts.first()));
    QVERIFY2(alerts.first().contains(message), qPrintable(alerts.first()));
    QCOMPARE(rig.names(), QStringList{"Show"});
    // A refused file must clear the busy text too, just as a finished import does.
    QTRY_VERIFY(!rig.model().busyMessage());
    // A file that was turned down leaves nothing behind in the store's assets.
    QVERIFY(QDir(store.assetsURL()).isEmpty());
}

void TemplateSidebarModelTest::exportWritesTheSavedVersion()
{
    SidebarModelRig rig({"Show", "Other"});
    const QUuid id = rig.id("Show");
    rig.sidebar.select(id);
    // An unsaved edit: a renamed draft with one more layer.
    Template edited = *rig.model().editableTemplate(id);
    edited.name = QStringLiteral("Show (edited)");
    edited.layers << boxLayer(QStringLiteral("Extra"));
    // Records the change as a draft only, so the saved template keeps its old name and its single
    // layer.
    rig.model().recordEdit(edited);
    // Makes sure there really is a draft. Without one, the saved and the edited version would be
    // the same and the checks below would prove nothing.
    QVERIFY(rig.model().hasUnsavedChanges(id));

    rig.files.exportPath = QStringLiteral("/out/show.quorvel");
    rig.sidebar.exportTemplate(id);
    // The proposal too comes from the saved name and not from the draft's "Show (edited)".
    QCOMPARE(rig.files.proposals, QStringList{"Show.quorvel"});
    QCOMPARE(rig.files.written.size(), 1);
    QCOMPARE(rig.files.written.first().first, *rig.model().savedTemplate(id));
    // The draft has two layers, so a count of one shows that the saved version was written.
    QCOMPARE(rig.files.written.first().first.layers.size(), 1);
    QCOMPARE(rig.files.written.first().second, QStringLiteral("/out/show.quorvel"));
    QVERIFY(rig.files.alerts.isEmpty());
}

void TemplateSidebarModelTest::exportFailuresAndVanishing()
{
    SidebarModelRig rig({"Show", "Other"});
    // Cancelled: nothing written, no message.
    rig.files.exportPath.reset();
    // The panel is asked for but gives no path, and a cancelled export is not an error to report.
    rig.sidebar.exportTemplate(rig.id("Show"));
    QVERIFY(rig.files.written.isEmpty());
    QVERIFY(rig.files.alerts.isEmpty());

    // Gone while the panel was open: nothing written, no message.
    rig.files.exportPath = QStringLiteral("/out/other.quorvel");
    // Looked up beforehand, because the name can't be found any more once the template is deleted.
    const QUuid other = rig.id("Other");
    // Deletes the template after exportTemplate() has found it and while it waits for the path.
    // The export must look the template up again afterwards and not rely on what it knew before
    // the panel.
    rig.files.whilePanelOpen = [&] { rig.model().deleteTemplates({other}); };
    rig.sidebar.exportTemplate(other);
    QVERIFY(rig.files.written.isEmpty());
    QVERIFY(rig.files.alerts.isEmpty());
    // Otherwise the later exports would run the deletion again.
    rig.files.whilePanelOpen = {};

    // An id that names no template opens no panel.
    const qsizetype panels = rig.files.proposals.size();
    rig.sidebar.exportTemplate(QUuid::createUuid());
    // The id is checked before the panel is shown, so the user isn't asked for a path that can't
    // be used.
    QCOMPARE(rig.files.proposals.size(), panels);

    // A failed write shows the failure's own message.
    rig.files.failWrite = true;
    // The path set earlier is still there, so this export gets past the panel and reaches the
    // write that fails.
    rig.sidebar.exportTemplate(rig.id("Show"));
    QCOMPARE(rig.files.alerts, QStringList{"The disk is full."});
}

void TemplateSidebarModelTest::exportFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("plain") << QStringLiteral("Lower Third") << QStringLiteral("Lower Third.quorvel");
    // The part after the dot belongs to the name. The extension is added after it and doesn't
    // replace ".2".
    QTest::newRow("with a dot") << QStringLiteral("v1.2") << QStringLiteral("v1.2.quorvel");
    // A slash would make the proposal name another folder.
    QTest::newRow("slashes") << QStringLiteral("../Intro/Outro") << QStringLiteral("..-Intro-Outro.quorvel");
    QTest::newRow("empty") << QString() << QStringLiteral(".quorvel");
}

void TemplateSidebarModelTest::exportFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, proposal);
    QCOMPARE(TemplateSidebarModel::exportFileName(name), proposal);
    // Repeats the rule for each row apart from the exact text: whatever the name holds, the
    // proposal stays a single file name.
    QVERIFY(!TemplateSidebarModel::exportFileName(name).contains(u'/'));
}

void TemplateSidebarModelTest::newFolderDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("a new name") << QStringLiteral("Promos") << QStringList{"A:Promos", "B:Work", "C:Promos"};
    // The spaces and the line break go first, which leaves Work. That folder exists, so the new
    // one becomes Work 2 and B's folder is left alone.
    QTest::newRow("trimmed, taken: numbered")
        << QStringLiteral("  Work \n") << QStringList{"A:Work 2", "B:Work", "C:Work 2"};
    // Only white space, so nothing is left after trimming and the name falls back to Folder.
    QTest::newRow("blank: Folder") << QStringLiteral(" \t ") << QStringList{"A:Folder", "B:Work", "C:Folder"};
}

void TemplateSidebarModelTest::newFolderDialog()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    SidebarModelRig rig({"A", "B:Work", "C"});
    QSignalSpy shown(&rig.sidebar, &TemplateSidebarModel::newFolderForChanged);
    // Text from an earlier use of the dialog. beginNewFolder() has to clear it, or it would show
    // up for the next set of templates.
    rig.sidebar.setNewFolderName(QStringLiteral("left over"));
    rig.sidebar.beginNewFolder({rig.id("A"), rig.id("C")});
    QCOMPARE(shown.size(), 1);
    QVERIFY(rig.sidebar.newFolderName().isEmpty());
    rig.sidebar.setNewFolderName(typed);
    rig.sidebar.commitNewFolder();
    QVERIFY(rig.sidebar.newFolderFor().isEmpty());
    // One signal for opening and one for closing. Typing a name sends none of these.
    QCOMPARE(shown.size(), 2);
    // The model places moved templates after the folder's last one.
    QStringList sorted = rig.specs();
    // Sorted because this test is about which folder each template ends up in, not about its place
    // in the list.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, after);

    // Cancelled: nothing moves.
    const QStringList before = rig.specs();
    rig.sidebar.beginNewFolder({rig.id("B")});
    rig.sidebar.setNewFolderName(QStringLiteral("Elsewhere"));
    rig.sidebar.cancelNewFolder();
    QVERIFY(rig.sidebar.newFolderFor().isEmpty());
    // B stays in Work and no folder Elsewhere appears, although a name had been typed.
    QCOMPARE(rig.specs(), before);
}

void TemplateSidebarModelTest::renameFolderDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("new name, trimmed") << QStringLiteral(" Guests ") << QStringList{"A:Guests", "B:Guests", "C:Promos"};
    // Unlike a new folder, a rename to a taken name isn't numbered: the two folders become one.
    QTest::newRow("another folder's: merged")
        << QStringLiteral("Promos") << QStringList{"A:Promos", "B:Promos", "C:Promos"};
    // A blank name keeps the old one here, where a new folder would be called Folder.
    QTest::newRow("blank: unchanged") << QStringLiteral("   ") << QStringList{"A:Work", "B:Work", "C:Promos"};
    QTest::newRow("unchanged") << QStringLiteral("Work") << QStringList{"A:Work", "B:Work", "C:Promos"};
}

void TemplateSidebarModelTest::renameFolderDialog()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    SidebarModelRig rig({"A:Work", "B:Work", "C:Promos"});
    rig.sidebar.beginRenameFolder(QStringLiteral("Work"));
    QCOMPARE(rig.sidebar.renamingFolder(), std::optional(QStringLiteral("Work")));
    QCOMPARE(rig.sidebar.renameText(), QStringLiteral("Work"));
    rig.sidebar.setRenameText(typed);
    rig.sidebar.commitRename();
    // The dialog closes on every commit, also when the typed name changes nothing.
    QVERIFY(!rig.sidebar.renamingFolder());
    QStringList sorted = rig.specs();
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, after);
}

void TemplateSidebarModelTest::deleteFolderKeepsOtherSelection()
{
    SidebarModelRig rig({"A", "B:Work", "C:Work", "D:Promos"});
    // B is the only selected template inside Work. A and D are selected outside it and have to
    // stay so.
    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "B", "D"}));
    rig.sidebar.askDeleteFolder(QStringLiteral("Work"));
    QCOMPARE(rig.sidebar.deleteFolderTitle(), QStringLiteral("Delete the folder \u201CWork\u201D and its templates?"));
    // The number counts the templates in the folder, B and C, no matter how many of them are
    // selected.
    QCOMPARE(rig.sidebar.deleteFolderMessage(),
             QStringLiteral("All 2 templates in it are deleted. This can't be undone. To keep them, choose Ungroup "
                            "instead."));
    QCOMPARE(TemplateSidebarModel::deleteFolderButtonTitle(), QStringLiteral("Delete Folder and Templates"));

    QSet<QUuid> selectedWhenListChanged;
    connect(&rig.model(), &AppModel::templatesChanged, this,
            [&] { selectedWhenListChanged = rig.selection.selectedTemplateIDs(); });
    rig.sidebar.confirmDeleteFolder();
    // As with single templates, B has left the selection by the time the list reports the
    // deletion.
    QCOMPARE(selectedWhenListChanged, rig.ids({"A", "D"}));
    QCOMPARE(rig.specs(), (QStringList{"A", "D:Promos"}));
    QCOMPARE(rig.selectedNames(), (QStringList{"A", "D"}));
    QVERIFY(!rig.sidebar.pendingFolderDelete());

    // Cancelled: nothing goes.
    rig.sidebar.askDeleteFolder(QStringLiteral("Promos"));
    rig.sidebar.cancelDeleteFolder();
    QCOMPARE(rig.specs(), (QStringList{"A", "D:Promos"}));
}

void TemplateSidebarModelTest::folderActionsSelectWhatTheyMake()
{
    SidebarModelRig rig({"A:Work", "B:Work", "C", "D"});
    rig.sidebar.combineFolderTemplates(QStringLiteral("Work"));
    // The originals stay, so the four templates become five.
    QCOMPARE(rig.names().size(), 5);
    QCOMPARE(rig.selectedNames().size(), 1);
    const QString combined = rig.selectedNames().first();
    QVERIFY(!QStringList({"A", "B", "C", "D"}).contains(combined));
    QCOMPARE(rig.openName(), combined);
    // One layer from A and one from B: the combined template takes in the layers of all the
    // folder's templates.
    QCOMPARE(rig.model().savedTemplate(rig.id(combined))->layers.size(), 2);

    // A folder that does not exist makes nothing and selects nothing new.
    rig.sidebar.combineFolderTemplates(QStringLiteral("Nowhere"));
    QCOMPARE(rig.names().size(), 5);
    QCOMPARE(rig.selectedNames(), QStringList{combined});

    // Works on the ids passed in, not on the current selection, which is still the first combined
    // template.
    rig.sidebar.combineSelected({rig.id("C"), rig.id("D")});
    QCOMPARE(rig.names().size(), 6);
    QCOMPARE(rig.selectedNames().size(), 1);
    QVERIFY(rig.selectedNames().first() != combined);

    rig.sidebar.ungroup(QStringLiteral("Work"));
    // Work was the only folder, so no template, the combined one included, may still be in a
    // folder.
    QVERIFY(rig.model().folderNames().isEmpty());
}

void TemplateSidebarModelTest::collapsedFoldersOutliveTheirFolder()
{
    SidebarModelRig rig({"A:Work", "B"});
    QSignalSpy changed(&rig.sidebar, &TemplateSidebarModel::collapsedFoldersChanged);
    QVERIFY(rig.sidebar.folderExpanded(QStringLiteral("Work")));
    rig.sidebar.setFolderExpanded(QStringLiteral("Work"), false);
    // Repeats the same state on purpose: a call that changes nothing must send no signal.
    rig.sidebar.setFolderExpanded(QStringLiteral("Work"), false);
    QCOMPARE(changed.size(), 1);
    // Takes the templates out of Work, so the folder is gone while its name stays among the
    // collapsed ones.
    rig.sidebar.ungroup(QStringLiteral("Work"));
    // A folder made later under the same name starts collapsed.
    rig.sidebar.moveToFolder(QStringLiteral("Work"), {rig.id("B")});
    QVERIFY(!rig.sidebar.folderExpanded(QStringLiteral("Work")));
    rig.sidebar.setFolderExpanded(QStringLiteral("Work"), true);
    // Only collapsed folders are remembered, so expanding Work removes its name and leaves the set
    // empty.
    QVERIFY(rig.sidebar.collapsedFolders().isEmpty());
}

void TemplateSidebarModelTest::packImportSelectsTheFirst()
{
    SidebarModelRig rig({"A", "B"});
    rig.sidebar.select(rig.id("A"));
    QSignalSpy sheet(&rig.sidebar, &TemplateSidebarModel::showImportPackChanged);

    // Without a sheet to show, the entry does nothing.
    rig.sidebar.setImportPackAvailable(false);
    rig.sidebar.beginImportPack();
    QVERIFY(!rig.sidebar.showImportPack());
    rig.sidebar.setImportPackAvailable(true);
    rig.sidebar.beginImportPack();
    QVERIFY(rig.sidebar.showImportPack());
    // Counts only the opening that worked. The attempt made while no sheet was available sent no
    // signal.
    QCOMPARE(sheet.size(), 1);

    // The sheet added three templates itself.
    QList<Template> added;
    for (const QString &name : {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")})
        added << rig.model().appendTemplate(userTemplateNamed(name));
    // Only selects, since the templates are in the list already. Adding them here would double
    // them.
    rig.sidebar.packImported(added);
    QCOMPARE(rig.selectedNames(), QStringList{"P1"});
    rig.sidebar.importPackEnded();
    QVERIFY(!rig.sidebar.showImportPack());

    // An import that yields nothing leaves the selection alone.
    rig.sidebar.packImported({});
    QCOMPARE(rig.selectedNames(), QStringList{"P1"});
}

void TemplateSidebarModelTest::menuEntriesRunTheirActions()
{
    SidebarModelRig rig({"A", "B:Work", "C"});
    rig.sidebar.select(rig.id("A"));

    // Row menu of C: Edit opens it.
    SidebarMenu menu = rig.sidebar.rowMenu(rig.ids({"C"}));
    // C is not open yet, so Edit is the first entry of its menu.
    rig.sidebar.perform(menu.first());
    QCOMPARE(rig.openName(), QStringLiteral("C"));

    // Go Live, then Take Off Air.
    menu = rig.sidebar.rowMenu(rig.ids({"C"}));
    // Now that C is open, Go Live has moved to the top. The entries depend on the state at the
    // time rowMenu() is called, so the menu is built anew before each step.
    rig.sidebar.perform(menu.first());
    QCOMPARE(rig.model().activeTemplateID(), std::optional(rig.id("C")));
    menu = rig.sidebar.rowMenu(rig.ids({"C"}));
    QCOMPARE(menu.first().title, QStringLiteral("Take Off Air"));
    rig.sidebar.perform(menu.first());
    QVERIFY(!rig.model().activeTemplateID());

    // Move to Folder > Work, then New Folder… opens the dialog for A and C.
    menu = rig.sidebar.rowMenu(rig.ids({"A", "C"}));
    // A copy, because menu is assigned again below while this entry is still used, down to the
    // last check of the test.
    const SidebarMenuItem move = menu.first();
    QCOMPARE(move.kind, SidebarMenuItem::Kind::submenu);
    rig.sidebar.perform(move.children.first());
    // The menu was built from a set, which has no order, but the dialog gets its templates in list
    // order.
    QCOMPARE(rig.sidebar.newFolderFor(), (QList<QUuid>{rig.id("A"), rig.id("C")}));
    rig.sidebar.cancelNewFolder();
    // Looked up by title, so the test doesn't depend on what else stands in the submenu or where.
    const auto work = std::find_if(move.children.cbegin(), move.children.cend(),
                                   [](const SidebarMenuItem &item) { return item.title == QStringLiteral("Work"); });
    QVERIFY(work != move.children.cend());
    rig.sidebar.perform(*work);
    // A and C go in after B, the last one in Work, and keep their order among themselves.
    QCOMPARE(rig.specs(), (QStringList{"B:Work", "A:Work", "C:Work"}));

    // The several-templates delete entry asks for all of them.
    menu = rig.sidebar.rowMenu(rig.ids({"A", "C"}));
    rig.sidebar.perform(menu.last());
    QCOMPARE(rig.sidebar.pendingDeleteIDs(), rig.ids({"A", "C"}));
    rig.sidebar.cancelDelete();

    // Folder header: Rename Folder… opens the dialog with the name in it.
    menu = rig.sidebar.folderMenu(QStringLiteral("Work"));
    const auto rename = std::find_if(menu.cbegin(), menu.cend(), [](const SidebarMenuItem &item) {
        return item.title == QStringLiteral("Rename Folder\u2026");
    });
    QVERIFY(rename != menu.cend());
    rig.sidebar.perform(*rename);
    QCOMPARE(rig.sidebar.renameText(), QStringLiteral("Work"));
    rig.sidebar.cancelRename();
    // The last entry asks about deleting the folder. It only sets the pending name, and nothing is
    // deleted until that is confirmed.
    rig.sidebar.perform(menu.last());
    QCOMPARE(rig.sidebar.pendingFolderDelete(), std::optional(QStringLiteral("Work")));

    // A separator or a submenu runs nothing.
    rig.sidebar.perform(SidebarMenuItem::separator());
    rig.sidebar.perform(move);
    // Both calls leave the three templates alone, and the folder deletion asked for above is still
    // waiting for its answer.
    QCOMPARE(rig.names().size(), 3);
}

// Runs the tests with a core application and no GUI, which still gives the event loop that the
// waiting checks and the import futures need. The moc include below is required because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TemplateSidebarModelTest)
#include "tst_templatesidebarmodel.moc"
