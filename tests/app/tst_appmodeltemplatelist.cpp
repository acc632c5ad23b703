/*
 * Checks how AppModel manages its list of templates: naming, placing, duplicating, deleting,
 * reordering, filing into folders, combining and importing, and when those changes reach the
 * store, the camera pipeline and hotkey registration. Each test builds its own rig, starts a model
 * from a known list, calls the model and then compares the list and what the rig's fakes recorded.
 * Time moves only through the rig, so a delayed save appears after advance() and not by waiting.
 * Lists are mostly written and compared as short strings, which listOf() and listingOf() turn into
 * templates and back.
 */
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/LibraryEntry.h"
#include "tests/app/AppModelRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
namespace Keys = AppSettingsKeys;

// QTest columns store their values in QVariant, so a type used in addColumn() or QFETCH must be
// known to the meta-type system. Declaring Template also makes the QList<Template> column of the
// combine table work.
Q_DECLARE_METATYPE(quorvel::Template)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// One shared shortcut value, so the tests can check that exactly this one is stored, registered,
// or left off a copy.
const Hotkey keysOne{18, 0x100, QStringLiteral("\u23181")};

Layer shapeLayer(const QString &name)
{
    return Layer(name, ShapeContent{}, LayerFrame{10, 20, 100, 50});
}

Layer cameraLayer(const QString &name)
{
    return Layer(name, CameraContent{}, LayerFrame{0, 0, 640, 360});
}

// With no folder given the template is unfiled (nullopt), which the model tells apart from a
// folder named "".
Template userTemplate(const QString &name, const std::optional<QString> &folder = std::nullopt,
                      const QList<Layer> &layers = {})
{
    Template t(name);
    t.folder = folder;
    t.layers = layers;
    return t;
}

// The library ID is what makes a template count as built-in here: listingOf() prints its "*" from
// that field alone.
Template builtIn(const QString &name, const std::optional<QString> &folder = std::nullopt)
{
    Template t = userTemplate(name, folder, {shapeLayer(QStringLiteral("Bar"))});
    t.libraryID = QStringLiteral("lower-third");
    return t;
}

// A list from a compact description: "A", "B:Work" (in folder Work),
// "C*" (built-in), "D*:Work".
QList<Template> listOf(const QStringList &listing)
{
    QList<Template> list;
    for (const QString &line : listing) {
        // The part before the first colon still carries the "*", so "D*:Work" gives "D*" here and
        // the star is cut off below, leaving name "D", folder "Work".
        QString name = line.section(u':', 0, 0);
        // A colon with nothing after it gives the folder "" and not nullopt. "Show 3:" and "Show
        // 3" are therefore different listings, which the append test relies on.
        const std::optional<QString> folder = line.contains(u':') ? std::optional(line.section(u':', 1)) : std::nullopt;
        if (name.endsWith(u'*')) {
            name.chop(1);
            list << builtIn(name, folder);
        } else {
            list << userTemplate(name, folder);
        }
    }
    return list;
}

// The list again in that description's form.
QStringList listingOf(const QList<Template> &list)
{
    // Whether a folder is set decides the colon, not whether it has text, so an empty folder name
    // stays visible in a failed comparison. IDs, layers and hotkeys are not part of the listing;
    // tests that care about them compare them separately.
    QStringList listing;
    for (const Template &t : list)
        listing << t.name + (t.libraryID ? QStringLiteral("*") : QString()) + (t.folder ? u':' + *t.folder : QString());
    return listing;
}

// The result follows the order of names, not of the list, so a test can hand over IDs in a
// shuffled order and check that the model falls back on list order. A name that no template has
// adds nothing, and a name that occurs twice in the list adds both IDs.
QList<QUuid> idsNamed(const QList<Template> &list, const QStringList &names)
{
    QList<QUuid> ids;
    for (const QString &name : names) {
        for (const Template &t : list)
            if (t.name == name)
                ids << t.id;
    }
    return ids;
}

// Names come in the order of the layer list, which starts with the bottom layer. The suffix lets
// one comparison cover order, names and visibility together.
QStringList layerNames(const Template &t)
{
    QStringList names;
    for (const Layer &layer : t.layers)
        names << layer.name + (layer.isHidden ? QStringLiteral(" (hidden)") : QString());
    return names;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot with the same name before it. Such a pair must keep matching names, or the test runs
// without its rows.
class TestAppModelTemplateList : public QObject {
    Q_OBJECT
private slots:
    void newTemplatesAreNamedUniquely();
    void uniqueFolderName_data();
    void uniqueFolderName();
    void newTemplatePlacement_data();
    void newTemplatePlacement();
    void duplicateCopiesTheSavedVersion();
    void libraryTemplates();
    void appendedTemplates();
    void deleteTakesTheLiveOneOffAndSavesAtOnce();
    void deleteIdsThatAreNotSaved();
    void moveTemplates_data();
    void moveTemplates();
    void setFolder_data();
    void setFolder();
    void renameFolder_data();
    void renameFolder();
    void ungroupAndDeleteFolders();
    void combineTemplates_data();
    void combineTemplates();
    void combineUsesDraftsAndTheFirstBackground();
    void importedTemplates_data();
    void importedTemplates();
    void shortcutWithADraft();
    void replaceTemplate();
    void listChangesRefreshTheLiveTemplate();
    void debouncedSave_data();
    void debouncedSave();
    void nothingFollowsWhileLoading();
    void flushWritesAtOnce();
    void pendingSaveOutlivesTheModel();
};

void TestAppModelTemplateList::newTemplatesAreNamedUniquely()
{
    AppModelRig rig;
    AppModel &model = rig.startedWith({});
    const Template first = model.newTemplate();
    const Template second = model.newTemplate();
    QCOMPARE(first.name, QStringLiteral("New Template"));
    QCOMPARE(second.name, QStringLiteral("New Template 2"));
    QVERIFY(first.id != second.id);
    QVERIFY(first.layers.isEmpty());
    QVERIFY(!first.hotkey && !first.libraryID && !first.background && !first.folder);
    QCOMPARE(first.transitionDuration, 0.4);

    // Renaming the first template frees its name. The next new template takes the plain "New
    // Template" again, and as "New Template 2" is still in use, the name after that is number 3.
    Template renamed = first;
    renamed.name = QStringLiteral("Intro");
    model.replaceTemplate(renamed);
    QCOMPARE(model.newTemplate().name, QStringLiteral("New Template"));
    QCOMPARE(model.uniqueTemplateName(QStringLiteral("New Template")), QStringLiteral("New Template 3"));
    // Exact, untrimmed text.
    QCOMPARE(model.uniqueTemplateName(QStringLiteral("new template")), QStringLiteral("new template"));
    // The leading space makes this text different from the existing "Intro", so it counts as free
    // and comes back unchanged, space included.
    QCOMPARE(model.uniqueTemplateName(QStringLiteral(" Intro")), QStringLiteral(" Intro"));
}

void TestAppModelTemplateList::uniqueFolderName_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // Folder names are trimmed before the check for a free one, unlike template names, which are
    // compared and returned as given.
    QTest::newRow("free, trimmed") << QStringList{"A:Work"} << QStringLiteral("  Trip \n") << QStringLiteral("Trip");
    QTest::newRow("blank") << QStringList{} << QStringLiteral(" \n\t ") << QStringLiteral("Folder");
    QTest::newRow("taken") << QStringList{"A:Work"} << QStringLiteral("Work ") << QStringLiteral("Work 2");
    // Empty text falls back to "Folder" first and is then made unique like any other name:
    // "Folder" and "Folder 2" are taken, so the result is "Folder 3".
    QTest::newRow("blank, taken twice") << QStringList{"A:Folder", "B:Folder 2"} << QString()
                                        << QStringLiteral("Folder 3");
    QTest::newRow("case counts") << QStringList{"A:Work"} << QStringLiteral("work") << QStringLiteral("work");
}

void TestAppModelTemplateList::uniqueFolderName()
{
    QFETCH(QStringList, list);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    AppModelRig rig;
    AppModel &model = rig.startedWith(listOf(list));
    QCOMPARE(model.uniqueFolderName(given), expected);
}

void TestAppModelTemplateList::newTemplatePlacement_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<int>("index");
    const QStringList eight{"A", "B", "C:Work", "D", "E", "F:Work", "G", "H"};
    // Work stands at 2 and 5, so the new template goes to 6, directly behind F and before G. It
    // does not go to the end of the list, where the next two rows expect it.
    QTest::newRow("after the folder's last") << eight << std::optional(QStringLiteral("Work")) << 6;
    QTest::newRow("a folder no template has") << eight << std::optional(QStringLiteral("New")) << 8;
    QTest::newRow("no folder") << eight << std::optional<QString>() << 8;
    QTest::newRow("empty list, folder") << QStringList{} << std::optional(QStringLiteral("Work")) << 0;
}

void TestAppModelTemplateList::newTemplatePlacement()
{
    QFETCH(QStringList, list);
    QFETCH(std::optional<QString>, folder);
    QFETCH(int, index);
    AppModelRig rig;
    AppModel &model = rig.startedWith(listOf(list));
    const Template created = model.newTemplate(folder);
    QCOMPARE(model.templates().size(), list.size() + 1);
    // Comparing the whole value at the index shows that the returned template is the very one
    // stored, with the same ID and folder.
    QCOMPARE(model.templates().at(index), created);
    QCOMPARE(created.folder, folder);
}

void TestAppModelTemplateList::duplicateCopiesTheSavedVersion()
{
    AppModelRig rig;
    Template source = userTemplate(QStringLiteral("Source"), QStringLiteral("Work"), {shapeLayer(QStringLiteral("A"))});
    source.hotkey = keysOne;
    source.libraryID = QStringLiteral("lower-third");
    // "Source Copy" is already taken, which forces the number in the copy's name, and "Z" shows
    // that the copy goes in behind its source instead of at the end.
    const QList<Template> list{source, userTemplate(QStringLiteral("Source Copy")), userTemplate(QStringLiteral("Z"))};
    AppModel &model = rig.startedWith(list);
    // This edit stays a draft: recordEdit() does not touch the saved list, so the draft has two
    // layers while the saved template has one.
    Template edited = source;
    edited.layers << shapeLayer(QStringLiteral("unsaved"));
    model.recordEdit(edited);

    const std::optional<Template> copy = model.duplicateTemplate(source.id);
    QVERIFY(copy);
    // The source is at 0, so index 1 is the place right after it. The older "Source Copy" moves
    // down to 2.
    QCOMPARE(model.templates().at(1), *copy);
    QCOMPARE(model.templates().size(), 4);
    QCOMPARE(copy->name, QStringLiteral("Source Copy 2"));
    QCOMPARE(copy->folder, source.folder);
    QVERIFY(!copy->hotkey && !copy->libraryID);
    QCOMPARE(copy->layers.size(), 1); // the saved version, not the draft
    // Template and layer both need fresh IDs, or the copy and its source would share identities
    // within one list.
    QVERIFY(copy->layers.first().id != source.layers.first().id);
    QVERIFY(copy->id != source.id);
    // An unknown ID gives nullopt and leaves the list at four templates.
    QVERIFY(!model.duplicateTemplate(QUuid::createUuid()));
    QCOMPARE(model.templates().size(), 4);
}

void TestAppModelTemplateList::libraryTemplates()
{
    AppModelRig rig;
    AppModel &model = rig.startedWith({userTemplate(QStringLiteral("Mine"))});
    const LibraryEntry &entry = LibraryEntry::all().at(2);
    // The expected name is read from the entry itself, so the test does not depend on what the
    // entry is called.
    const QString baseName = entry.build().name;
    // Adding the same entry twice is allowed: both results carry the same library ID but have
    // their own template IDs and names, and each one goes to the end of the list.
    const std::optional<Template> first = model.addLibraryTemplate(entry.id);
    const std::optional<Template> second = model.addLibraryTemplate(entry.id);
    QVERIFY(first && second);
    QCOMPARE(first->libraryID, std::optional(entry.id));
    QCOMPARE(first->name, baseName);
    QCOMPARE(second->name, baseName + QStringLiteral(" 2"));
    QVERIFY(first->id != second->id);
    QCOMPARE(model.templates().size(), 3);
    QCOMPARE(model.templates().at(1), *first);
    QCOMPARE(model.templates().at(2), *second);
    QVERIFY(!model.addLibraryTemplate(QStringLiteral("no-such-entry")));
    QCOMPARE(model.templates().size(), 3);
}

void TestAppModelTemplateList::appendedTemplates()
{
    AppModelRig rig;
    AppModel &model = rig.startedWith(listOf({QStringLiteral("Show"), QStringLiteral("Show 2:Work")}));
    // Saves are counted from here, so the check below covers only what the two appends cause.
    const int savesBefore = int(rig.fakes.store.saves.size());
    // A file's template keeps its folder (even "") and its content; the name
    // takes the first free number.
    Template read = userTemplate(QStringLiteral("Show"), QString(), {shapeLayer(QStringLiteral("Bar"))});
    const Template added = model.appendTemplate(read);
    QCOMPARE(added.name, QStringLiteral("Show 3"));
    // The ID is kept because no template in the list has it yet. The second append of the same
    // value finds it in use and must get a new one.
    QCOMPARE(added.id, read.id);
    QCOMPARE(added.folder, std::optional(QString()));
    QCOMPARE(added.layers, read.layers);
    QCOMPARE(model.templates().last(), added);
    // The same file again: a new id, the next free name.
    const Template again = model.appendTemplate(read);
    QVERIFY(again.id != read.id);
    QCOMPARE(again.name, QStringLiteral("Show 4"));
    QCOMPARE(listingOf(model.templates()), (QStringList{"Show", "Show 2:Work", "Show 3:", "Show 4:"}));
    // One second is past the save delay. Both appends fall into the same delay, so they end in one
    // save holding the final list.
    rig.advance(1);
    QCOMPARE(int(rig.fakes.store.saves.size()), savesBefore + 1);
    QCOMPARE(rig.fakes.store.saves.last(), model.templates());
}

void TestAppModelTemplateList::deleteTakesTheLiveOneOffAndSavesAtOnce()
{
    AppModelRig rig;
    const QList<Template> list = listOf({"A", "B", "C"});
    AppModel &model = rig.startedWith(list);
    model.setActiveTemplate(list[1].id);
    // An edit followed by an undo gives B something to redo. Together with being the active
    // template, this sets up the state that the deletion has to clear away.
    Template edited = list[1];
    edited.name = QStringLiteral("B edited");
    model.recordEdit(edited);
    rig.advance(1);
    model.undo(list[1].id);
    model.newTemplate(); // a save waiting
    // Clearing the log leaves only the calls made by the deletion, so the single setTemplate entry
    // checked below must come from it.
    rig.fakes.log.clear();

    model.deleteTemplates({list[1].id});
    QCOMPARE(listingOf(model.templates()), (QStringList{"A", "C", "New Template"}));
    QVERIFY(!model.activeTemplateID());
    QVERIFY(!rig.fakes.settings.contains(Keys::activeTemplateID));
    QVERIFY(model.drafts().isEmpty());
    QVERIFY(!model.canUndo(list[1].id));
    QVERIFY(!model.canRedo(list[1].id));
    // Off the camera first, then the list is saved at once with the sweep
    // after it; the waiting save is dropped.
    QCOMPARE(rig.fakes.log.matching(QStringLiteral("pipeline.setTemplate")), QStringList{"pipeline.setTemplate none"});
    // No time has been advanced since the deletion, so this save cannot come from the delay. The
    // list it holds includes the new template whose save was still waiting.
    QCOMPARE(rig.fakes.store.saves, QList<QList<Template>>{model.templates()});
    QCOMPARE(rig.fakes.store.sweeps.size(), 1);
    QVERIFY(rig.fakes.store.sweeps.first().afterSave);
    // Two seconds are well past the save delay. A waiting save that had not been dropped would
    // show up here as a second one.
    rig.advance(2);
    QCOMPARE(rig.fakes.store.saves.size(), 1);

    // An empty set does nothing at all.
    model.deleteTemplates({});
    rig.advance(2);
    QCOMPARE(rig.fakes.store.saves.size(), 1);
    QCOMPARE(rig.fakes.store.sweeps.size(), 1);
}

void TestAppModelTemplateList::deleteIdsThatAreNotSaved()
{
    AppModelRig rig;
    const QList<Template> list = listOf({"A", "B"});
    AppModel &model = rig.startedWith(list);
    Template edited = list[0];
    edited.name = QStringLiteral("A edited");
    model.recordEdit(edited);
    model.setActiveTemplate(list[1].id);
    // A draft left behind for an id that the list no longer has.
    model.setTemplates({list[1]});
    QCOMPARE(model.drafts().size(), 1);

    // Neither ID is in the list: one has just a draft and undo history left, the other is entirely
    // unknown. The draft and history still go, the list and the active template stay as they are,
    // and the list is written at once all the same.
    model.deleteTemplates({list[0].id, QUuid::createUuid()});
    QVERIFY(model.drafts().isEmpty());
    QVERIFY(!model.canUndo(list[0].id));
    QCOMPARE(model.templates(), QList<Template>{list[1]});
    QCOMPARE(model.activeTemplateID(), std::optional(list[1].id));
    QCOMPARE(rig.fakes.store.saves, QList<QList<Template>>{{list[1]}});
}

// "shown" names the templates of one section in display order, "from" holds offsets into it and
// "to" is the gap to insert at, counted before anything is taken out. The moved result is spread
// over the slots the section already had, so templates outside it keep their places. Example: B,
// E, H with offset 0 to gap 3 becomes E, H, B, which fills slots 1, 4 and 7.
void TestAppModelTemplateList::moveTemplates_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("after"); // empty: nothing changes, nothing is saved

    // The folder section "Work" stands at 1, 4 and 7.
    QTest::newRow("first to the end") << QStringList{"B", "E", "H"} << QList<int>{0} << 3
                                      << QStringList{"A", "E:Work", "C", "D", "H:Work", "F", "G", "B:Work"};
    QTest::newRow("last to the front") << QStringList{"B", "E", "H"} << QList<int>{2} << 0
                                       << QStringList{"A", "H:Work", "C", "D", "B:Work", "F", "G", "E:Work"};
    QTest::newRow("two down") << QStringList{"B", "E", "H"} << QList<int>{0, 1} << 3
                              << QStringList{"A", "H:Work", "C", "D", "B:Work", "F", "G", "E:Work"};
    // The gap after a template is its own place, so the order stays the same. Since the expected
    // list is given in full, the test still wants one save, unlike in the rows with an empty list.
    QTest::newRow("onto itself") << QStringList{"B", "E", "H"} << QList<int>{1} << 2
                                 << QStringList{"A", "B:Work", "C", "D", "E:Work", "F", "G", "H:Work"};
    // The unfiled templates hold slots 0, 2, 3, 5 and 6. Moving G, at offset 4, to gap 1 gives A,
    // G, C, D, F, and these are dealt back into the same slots.
    QTest::newRow("unfiled section") << QStringList{"A", "C", "D", "F", "G"} << QList<int>{4} << 1
                                     << QStringList{"A", "B:Work", "G", "C", "E:Work", "D", "F", "H:Work"};
    QTest::newRow("a stale id") << QStringList{"B", "E", "gone"} << QList<int>{0} << 3 << QStringList{};
    QTest::newRow("a repeated id") << QStringList{"B", "E", "E"} << QList<int>{0} << 3 << QStringList{};
    // For three shown templates the offsets run from 0 to 2, but the destination may also be 3,
    // the gap after the last one. Offset 3 and destination 4 are each one too far, and the whole
    // move is then refused.
    QTest::newRow("offset out of range") << QStringList{"B", "E", "H"} << QList<int>{3} << 0 << QStringList{};
    QTest::newRow("destination out of range") << QStringList{"B", "E", "H"} << QList<int>{0} << 4 << QStringList{};
    QTest::newRow("negative offset") << QStringList{"B", "E", "H"} << QList<int>{-1} << 0 << QStringList{};
}

void TestAppModelTemplateList::moveTemplates()
{
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, from);
    QFETCH(int, to);
    QFETCH(QStringList, after);
    AppModelRig rig;
    const QStringList before{"A", "B:Work", "C", "D", "E:Work", "F", "G", "H:Work"};
    const QList<Template> list = listOf(before);
    AppModel &model = rig.startedWith(list);
    QList<QUuid> ids;
    for (const QString &name : shown) {
        const QList<QUuid> found = idsNamed(list, {name});
        // A name that is not in the list, such as "gone", becomes a random ID, which stands for a
        // template that was deleted while the section was still on display.
        ids << (found.isEmpty() ? QUuid::createUuid() : found.first());
    }
    model.moveTemplates(ids, from, to);
    rig.advance(1);
    if (after.isEmpty()) {
        // A refused move must leave the list equal in full, and even after the delay there must be
        // no save.
        QCOMPARE(model.templates(), list);
        QVERIFY(rig.fakes.store.saves.isEmpty());
    } else {
        QCOMPARE(listingOf(model.templates()), after);
        QCOMPARE(rig.fakes.store.saves, QList<QList<Template>>{model.templates()});
    }
}

void TestAppModelTemplateList::setFolder_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("after");

    // F is named before A, yet the two arrive as A, F: list order decides, not the order of the
    // IDs. They go in right behind D, the last template of Work, and E follows them.
    QTest::newRow("into a folder whose last is at 3")
        << QStringList{"A", "B:Work", "C", "D:Work", "E", "F"} << std::optional(QStringLiteral("Work"))
        << QStringList{"F", "A"} << QStringList{"B:Work", "C", "D:Work", "A:Work", "F:Work", "E"};
    // With no member to stand behind, the templates go to the end of the list, again in list
    // order.
    QTest::newRow("into a new folder") << QStringList{"A", "B", "C"} << std::optional(QStringLiteral("Trip"))
                                       << QStringList{"B", "A"} << QStringList{"C", "A:Trip", "B:Trip"};
    // A built-in template never changes folder this way, so A stays first and unfiled while B
    // moves behind C.
    QTest::newRow("built-in keeps folder and place")
        << QStringList{"A*", "B", "C:Work"} << std::optional(QStringLiteral("Work")) << QStringList{"A", "B"}
        << QStringList{"A*", "C:Work", "B:Work"};
    QTest::newRow("built-in already in the folder stays put")
        << QStringList{"A*:Work", "B:Work", "C"} << std::optional(QStringLiteral("Work")) << QStringList{"A", "C"}
        << QStringList{"A*:Work", "B:Work", "C:Work"};
    // Taking templates out of a folder does not move them. D is built-in and keeps Work even
    // though it was named.
    QTest::newRow("out of every folder, in place")
        << QStringList{"A:Work", "B", "C:Work", "D*:Work"} << std::optional<QString>() << QStringList{"C", "D", "A"}
        << QStringList{"A", "B", "C", "D*:Work"};
    QTest::newRow("unknown ids") << QStringList{"A", "B:Work"} << std::optional(QStringLiteral("Work"))
                                 << QStringList{"gone"} << QStringList{"A", "B:Work"};
}

void TestAppModelTemplateList::setFolder()
{
    QFETCH(QStringList, list);
    QFETCH(std::optional<QString>, folder);
    QFETCH(QStringList, names);
    QFETCH(QStringList, after);
    AppModelRig rig;
    const QList<Template> templates = listOf(list);
    AppModel &model = rig.startedWith(templates);
    // A random ID is added in every row, so each case also shows that unknown IDs are passed over
    // without stopping the rest.
    model.setFolder(folder, idsNamed(templates, names) << QUuid::createUuid());
    QCOMPARE(listingOf(model.templates()), after);
    rig.advance(1);
    QCOMPARE(rig.fakes.store.saves.size(), 1); // written back also when nothing changed
}

void TestAppModelTemplateList::renameFolder_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("after");
    const QStringList unchanged{"A:Work", "B", "C:Home", "D:Work", "E*:Work"};
    // Office is a new folder, so A and D move to the end as they would with setFolder(). E is
    // built-in and stays behind in Work, which means the old folder name survives the rename.
    QTest::newRow("trimmed") << QStringLiteral("  Office \n")
                             << QStringList{"B", "C:Home", "E*:Work", "A:Office", "D:Office"};
    // The same name, also after trimming, must leave the order alone. Treating it as a move would
    // push A down behind D.
    QTest::newRow("own name") << QStringLiteral("Work") << unchanged;
    QTest::newRow("own name with spaces") << QStringLiteral(" Work ") << unchanged;
    QTest::newRow("blank") << QStringLiteral(" \n ") << unchanged;
    // Renaming to an existing folder does not produce "Home 2": the templates join that folder,
    // right behind its last member C.
    QTest::newRow("merges with another folder")
        << QStringLiteral("Home") << QStringList{"B", "C:Home", "A:Home", "D:Home", "E*:Work"};
}

void TestAppModelTemplateList::renameFolder()
{
    QFETCH(QString, newName);
    QFETCH(QStringList, after);
    AppModelRig rig;
    AppModel &model = rig.startedWith(listOf({"A:Work", "B", "C:Home", "D:Work", "E*:Work"}));
    model.renameFolder(QStringLiteral("Work"), newName);
    QCOMPARE(listingOf(model.templates()), after);
}

void TestAppModelTemplateList::ungroupAndDeleteFolders()
{
    AppModelRig rig;
    const QList<Template> list = listOf({"A:Work", "B", "C*:Work", "D:Home"});
    AppModel &model = rig.startedWith(list);
    // Folder names follow the first template that uses each of them, so Work comes before Home.
    QCOMPARE(model.folderNames(), (QStringList{"Work", "Home"}));
    QCOMPARE(listingOf(model.templatesInFolder(QStringLiteral("Work"))), (QStringList{"A:Work", "C*:Work"}));
    model.ungroupFolder(QStringLiteral("Work"));
    QCOMPARE(listingOf(model.templates()), (QStringList{"A", "B", "C*:Work", "D:Home"}));
    // The built-in template keeps the folder alive.
    QCOMPARE(model.folderNames(), (QStringList{"Work", "Home"}));

    // Deleting a folder removes the templates in it, built-in ones included. Only C was still in
    // Work, so A, which was ungrouped before, stays.
    model.deleteFolder(QStringLiteral("Work"));
    QCOMPARE(listingOf(model.templates()), (QStringList{"A", "B", "D:Home"}));
    model.deleteFolder(QStringLiteral("Nothing"));
    QCOMPARE(model.templates().size(), 3);
}

void TestAppModelTemplateList::combineTemplates_data()
{
    // The "combine" names are deliberately out of list order in several rows. Sources are taken in
    // list order, and "position" is the index right behind the last of them.
    QTest::addColumn<QList<Template>>("list");
    QTest::addColumn<QStringList>("combine");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<QStringList>("layers");

    const Template empty = userTemplate(QStringLiteral("Empty"));
    const Template one = userTemplate(QStringLiteral("One"), std::nullopt,
                                      {shapeLayer(QStringLiteral("a")), cameraLayer(QStringLiteral("cam1"))});
    const Template two = userTemplate(QStringLiteral("Two"), std::nullopt,
                                      {shapeLayer(QStringLiteral("b")), cameraLayer(QStringLiteral("cam2"))});
    Template hiddenLayer = userTemplate(QStringLiteral("Hidden"), std::nullopt, {shapeLayer(QStringLiteral("h"))});
    hiddenLayer.layers[0].isHidden = true;
    const Template workA
        = userTemplate(QStringLiteral("WA"), QStringLiteral("Work"), {shapeLayer(QStringLiteral("x"))});
    const Template workB
        = userTemplate(QStringLiteral("WB"), QStringLiteral("Work"), {shapeLayer(QStringLiteral("y"))});
    const Template home = userTemplate(QStringLiteral("H"), QStringLiteral("Home"), {shapeLayer(QStringLiteral("z"))});

    // Empty has no layers, so One counts as the first source and its layers stay visible, while
    // those of Two are hidden. One camera layer is kept and goes to the bottom, so cam1 stands
    // below a and cam2 is left out. The last source is at 2, hence position 3.
    QTest::newRow("three, the first without layers")
        << QList<Template>{empty, one, two} << QStringList{"Two", "Empty", "One"} << std::optional<QString>() << 3
        << QStringLiteral("Combined Template") << std::optional<QString>()
        << QStringList{"One \u00B7 cam1", "One \u00B7 a", "Two \u00B7 b (hidden)"};
    // With a single source there is nothing to tell apart, so layer names get no template prefix,
    // and a layer that was hidden stays hidden.
    QTest::newRow("one source keeps names and visibility")
        << QList<Template>{hiddenLayer, one} << QStringList{"Hidden"} << std::optional(QStringLiteral("Mix")) << 1
        << QStringLiteral("Mix") << std::optional<QString>() << QStringList{"h (hidden)"};
    // Two stands first in the list although One is named first, so its camera is the one kept and
    // its layers are the visible ones.
    QTest::newRow("two webcams: the first, at the bottom")
        << QList<Template>{two, one} << QStringList{"One", "Two"} << std::optional<QString>() << 2
        << QStringLiteral("Combined Template") << std::optional<QString>()
        << QStringList{"Two \u00B7 cam2", "Two \u00B7 b", "One \u00B7 a (hidden)"};
    QTest::newRow("two folders: unfiled")
        << QList<Template>{workA, home, one} << QStringList{"WA", "H"} << std::optional<QString>() << 2
        << QStringLiteral("Combined Template") << std::optional<QString>()
        << QStringList{"WA \u00B7 x", "H \u00B7 z (hidden)"};
    // Both sources are in Work, so the result is too. It goes to 3, behind WB, and not to the end
    // behind One.
    QTest::newRow("one folder: in it, after the last combined")
        << QList<Template>{workA, home, workB, one} << QStringList{"WB", "WA"} << std::optional<QString>() << 3
        << QStringLiteral("Combined Template") << std::optional(QStringLiteral("Work"))
        << QStringList{"WA \u00B7 x", "WB \u00B7 y (hidden)"};
    // The default name is made unique like any other. The camera layer also moves to the bottom
    // with just one source: a, cam1 becomes cam1, a.
    QTest::newRow("name taken") << QList<Template>{one, userTemplate(QStringLiteral("Combined Template"))}
                                << QStringList{"One"} << std::optional<QString>() << 1
                                << QStringLiteral("Combined Template 2") << std::optional<QString>()
                                << QStringList{"cam1", "a"};
}

void TestAppModelTemplateList::combineTemplates()
{
    QFETCH(QList<Template>, list);
    QFETCH(QStringList, combine);
    QFETCH(std::optional<QString>, name);
    QFETCH(int, position);
    QFETCH(QString, expectedName);
    QFETCH(std::optional<QString>, folder);
    QFETCH(QStringList, layers);
    AppModelRig rig;
    AppModel &model = rig.startedWith(list);
    const std::optional<Template> combined
        = model.combineTemplates(idsNamed(list, combine) << QUuid::createUuid(), name);
    QVERIFY(combined);
    QCOMPARE(model.templates().at(position), *combined);
    QCOMPARE(model.templates().size(), list.size() + 1);
    QCOMPARE(combined->name, expectedName);
    QCOMPARE(combined->folder, folder);
    QCOMPARE(layerNames(*combined), layers);
    QVERIFY(!combined->hotkey && !combined->libraryID);
    QCOMPARE(combined->transitionDuration, 0.4);
    // Layer IDs are collected from the whole list, because the combined template stands beside its
    // sources and must not share a layer ID with any of them.
    QSet<QUuid> sourceIDs;
    for (const Template &t : list)
        for (const Layer &layer : t.layers)
            sourceIDs.insert(layer.id);
    for (const Layer &layer : combined->layers)
        QVERIFY(!sourceIDs.contains(layer.id));
    // Combining only adds to the list; the result does not go live by itself.
    QVERIFY(model.activeTemplateID() != combined->id);
}

void TestAppModelTemplateList::combineUsesDraftsAndTheFirstBackground()
{
    AppModelRig rig;
    TemplateBackground blue;
    blue.kind = BackgroundKind::color;
    blue.fill = Fill::solid(RGBA{0, 0, 1, 1});
    TemplateBackground red = blue;
    red.fill = Fill::solid(RGBA{1, 0, 0, 1});
    // The first template has no background, so the search has to pass on to the second. Blue wins
    // over red because it comes earlier in the list.
    Template first = userTemplate(QStringLiteral("F"), QStringLiteral("Work"), {shapeLayer(QStringLiteral("a"))});
    Template second = userTemplate(QStringLiteral("S"), QStringLiteral("Work"), {shapeLayer(QStringLiteral("b"))});
    second.background = blue;
    Template third = userTemplate(QStringLiteral("T"), QStringLiteral("Work"));
    third.background = red;
    AppModel &model = rig.startedWith({first, second, third});
    // The unsaved layer must turn up in the result: combining reads the draft where there is one,
    // while duplicating reads the saved version.
    Template edited = first;
    edited.layers << shapeLayer(QStringLiteral("unsaved"));
    model.recordEdit(edited);

    const std::optional<Template> combined = model.combineFolder(QStringLiteral("Work"));
    QVERIFY(combined);
    QCOMPARE(combined->name, QStringLiteral("Work \u2013 All Layers"));
    QCOMPARE(combined->background, std::optional(blue));
    QCOMPARE(layerNames(*combined), (QStringList{"F \u00B7 a", "F \u00B7 unsaved", "S \u00B7 b (hidden)"}));
    QCOMPARE(model.templates().at(3), *combined);
    // An unknown folder and a set of unknown IDs both leave no source, so both return nullopt and
    // add nothing.
    QVERIFY(!model.combineFolder(QStringLiteral("Nothing")));
    QVERIFY(!model.combineTemplates({QUuid::createUuid()}));
    QCOMPARE(model.templates().size(), 4);
}

void TestAppModelTemplateList::importedTemplates_data()
{
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("into a new folder") << std::optional(QStringLiteral(" Pack ")) << QStringLiteral("Pack");
    // An import never joins an existing folder: the wanted name is made unique, so Work becomes
    // "Work 2" and the imported templates stay together.
    QTest::newRow("into a folder that exists") << std::optional(QStringLiteral("Work")) << QStringLiteral("Work 2");
    QTest::newRow("no folder") << std::optional<QString>() << QString();
}

void TestAppModelTemplateList::importedTemplates()
{
    QFETCH(std::optional<QString>, folder);
    QFETCH(QString, expectedFolder);
    AppModelRig rig;
    const Template existing = userTemplate(QStringLiteral("Scene"), QStringLiteral("Work"));
    AppModel &model = rig.startedWith({existing});
    QList<Template> imported;
    // Every template comes with the folder "Own folder", which must not survive: the folder
    // argument replaces it, and with no argument the templates end up unfiled.
    for (int i = 0; i < 3; ++i)
        imported << userTemplate(QStringLiteral("Scene"), QStringLiteral("Own folder"),
                                 {shapeLayer(QStringLiteral("L%1").arg(i))});
    // The same template handed over twice would repeat an id.
    imported[2].id = imported[1].id;

    const QList<Template> added = model.addImportedTemplates(imported, folder);
    QCOMPARE(added.size(), 3);
    QCOMPARE(model.templates().mid(1), added);
    QStringList names;
    // Starting with the existing ID, the set reaches four only if all three added IDs are new and
    // distinct. This shows that the repeated ID of the third template was replaced.
    QSet<QUuid> ids{existing.id};
    for (qsizetype i = 0; i < added.size(); ++i) {
        names << added[i].name;
        QCOMPARE(added[i].folder, folder ? std::optional(expectedFolder) : std::nullopt);
        QCOMPARE(added[i].layers, imported[i].layers);
        ids.insert(added[i].id);
    }
    // "Scene" is taken by the existing template, and each added name counts as taken for the next,
    // so the numbers run 2, 3, 4.
    QCOMPARE(names, (QStringList{"Scene 2", "Scene 3", "Scene 4"}));
    QCOMPARE(ids.size(), 4);
    QCOMPARE(added[0].id, imported[0].id);
    QCOMPARE(added[1].id, imported[1].id);
    // Exactly half a second is enough for the delayed save, and the whole import is written once,
    // not once per template.
    rig.advance(0.5);
    QCOMPARE(rig.fakes.store.saves.size(), 1);
}

void TestAppModelTemplateList::shortcutWithADraft()
{
    AppModelRig rig;
    const QList<Template> list = listOf({"A", "B*"});
    AppModel &model = rig.startedWith(list);
    Template edited = list[1];
    edited.name = QStringLiteral("B edited");
    model.recordEdit(edited);
    // A shortcut is not an undoable edit. The version is noted here to show that setting one
    // leaves the history untouched.
    const qint64 version = model.historyVersion();
    // This signal serves as the sign that the hotkeys were registered anew, so its count is the
    // number of registrations.
    QSignalSpy registrations(&model, &AppModel::failedHotkeysChanged);

    model.setTemplateHotkey(keysOne, list[1].id);
    QCOMPARE(registrations.size(), 1);
    QCOMPARE(model.historyVersion(), version);
    // The shortcut goes into the saved template and into the draft alike. If the draft missed it,
    // saving the draft later would take the shortcut away again. The edited name still counts as
    // an unsaved change.
    QCOMPARE(model.savedTemplate(list[1].id)->hotkey, std::optional(keysOne));
    QCOMPARE(model.drafts().value(list[1].id).hotkey, std::optional(keysOne));
    QVERIFY(model.hasUnsavedChanges(list[1].id));
    // The list has one place per template in list order, with nullopt for A, which has no
    // shortcut.
    QCOMPARE(model.lastRegisteredHotkeys(), (QList<std::optional<Hotkey>>{std::nullopt, keysOne}));
    rig.advance(0.5);
    QCOMPARE(rig.fakes.store.saves.size(), 1);
    QCOMPARE(rig.fakes.store.saves.first().at(1).hotkey, std::optional(keysOne));

    // The same shortcut again: written, but nothing to register.
    model.setTemplateHotkey(keysOne, list[1].id);
    QCOMPARE(registrations.size(), 1);
    // The unknown ID causes no registration, so the count of 2 below comes from clearing B's
    // shortcut alone.
    model.setTemplateHotkey(std::nullopt, QUuid::createUuid());
    model.setTemplateHotkey(std::nullopt, list[1].id);
    QCOMPARE(registrations.size(), 2);
    QVERIFY(!model.drafts().value(list[1].id).hotkey);
}

void TestAppModelTemplateList::replaceTemplate()
{
    AppModelRig rig;
    const QList<Template> list = listOf({"A", "B"});
    AppModel &model = rig.startedWith(list);
    QSignalSpy templates(&model, &AppModel::templatesChanged);
    // An equal value and a template whose ID is not in the list are both ignored, so neither gives
    // a signal. replaceTemplate() does not add anything.
    model.replaceTemplate(list[1]);
    model.replaceTemplate(userTemplate(QStringLiteral("Stranger")));
    QCOMPARE(templates.size(), 0);
    Template changed = list[1];
    changed.transitionDuration = 2;
    model.replaceTemplate(changed);
    QCOMPARE(templates.size(), 1);
    QCOMPARE(model.templates(), (QList<Template>{list[0], changed}));
    rig.advance(1);
    QCOMPARE(rig.fakes.store.saves.size(), 1);
}

void TestAppModelTemplateList::listChangesRefreshTheLiveTemplate()
{
    AppModelRig rig;
    const QList<Template> list = listOf({"A", "B"});
    AppModel &model = rig.startedWith(list);
    model.setActiveTemplate(list[0].id);
    // Going live may already have sent updates, so they are dropped to leave only what the list
    // change sends.
    rig.fakes.pipeline.updates.clear();
    QList<Template> changed = list;
    changed[0].transitionDuration = 1.5;
    model.setTemplates(changed);
    QCOMPARE(rig.fakes.pipeline.updates, QList<Template>{changed[0]});
    // With a draft, the draft is what the camera shows.
    Template edited = changed[0];
    edited.name = QStringLiteral("A edited");
    model.recordEdit(edited);
    rig.fakes.pipeline.updates.clear();
    // The new template has nothing to do with A, but any change of the list refreshes the live
    // template, and this must send the draft and not fall back to the saved version.
    model.newTemplate();
    QCOMPARE(rig.fakes.pipeline.updates, QList<Template>{edited});
}

void TestAppModelTemplateList::debouncedSave_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("writes");
    // The save waits until the list has been still for 0.5 s. Ten changes span 0.27 s and give one
    // write. With 0.7 s between two changes the first state is written before the second arrives.
    // At 0.499 s each change restarts the delay just in time, so again only one write follows.
    QTest::newRow("ten changes 30 ms apart") << 10 << 0.03 << 1;
    QTest::newRow("two changes 0.7 s apart") << 2 << 0.7 << 2;
    QTest::newRow("three changes 0.499 s apart") << 3 << 0.499 << 1;
}

void TestAppModelTemplateList::debouncedSave()
{
    QFETCH(int, changes);
    QFETCH(double, gap);
    QFETCH(int, writes);
    AppModelRig rig;
    AppModel &model = rig.startedWith(listOf({"A"}));
    QList<QList<Template>> states;
    QList<double> times;
    for (int i = 0; i < changes; ++i) {
        // No gap before the first change, so the number of gaps is one less than the number of
        // changes.
        if (i > 0)
            rig.advance(gap);
        QList<Template> list = model.templates();
        list[0].name = QStringLiteral("Name %1").arg(i);
        model.setTemplates(list);
        states << list;
    }
    const double lastChange = rig.fakes.scheduler.now();
    // The two steps close in on the delay: at 0.499 s the last write must still be missing, and at
    // 0.501 s it must be there.
    rig.advance(0.499);
    QCOMPARE(rig.fakes.store.saves.size(), writes - 1);
    rig.advance(0.002);
    QCOMPARE(rig.fakes.store.saves.size(), writes);
    // The last state, and before it, in order, each state that stood for 0.5 s.
    QCOMPARE(rig.fakes.store.saves.last(), states.last());
    if (writes == 2)
        QCOMPARE(rig.fakes.store.saves.first(), states.first());
    QVERIFY(rig.fakes.scheduler.now() >= lastChange + 0.5);
    // A long quiet period afterwards shows that the delay does not start again by itself.
    rig.advance(5);
    QCOMPARE(rig.fakes.store.saves.size(), writes);
}

void TestAppModelTemplateList::nothingFollowsWhileLoading()
{
    AppModelRig rig;
    const QList<Template> list = listOf({"A", "B"});
    AppModel &model = rig.make();
    // Before and during start-up, writes of the list have no follow-up.
    model.setTemplates(list);
    rig.fakes.store.stored = list;
    // The stored library version is set to the current one, so that bringing the library up to
    // date gives start-up no reason of its own to change the list.
    rig.fakes.settings.setInteger(Keys::templateLibraryVersion, LibraryEntry::currentVersion);
    model.start();
    rig.advance(2);
    QVERIFY(rig.fakes.store.saves.isEmpty());
    QCOMPARE(rig.fakes.log.count(QStringLiteral("pipeline.updateTemplate")), 0);
}

void TestAppModelTemplateList::flushWritesAtOnce()
{
    AppModelRig rig;
    rig.fakes.store.stored = listOf({"A"});
    rig.fakes.settings.setInteger(Keys::templateLibraryVersion, LibraryEntry::currentVersion);
    AppModel &model = rig.make();
    // Not started: nothing of the user's is loaded, so nothing is written.
    model.flush();
    QVERIFY(rig.fakes.store.saves.isEmpty());
    // Even without anything to write, flush() waits for the store, so saves handed over earlier
    // could still finish.
    QCOMPARE(rig.fakes.store.waits, 1);

    model.start();
    const Template created = model.newTemplate();
    model.flush();
    QCOMPARE(rig.fakes.store.saves, QList<QList<Template>>{model.templates()});
    QCOMPARE(
        rig.fakes.log.entries().mid(rig.fakes.log.entries().size() - 2),
        (QStringList{QStringLiteral("store.saveTemplates %1").arg(model.templates().size()), "store.waitForSaves"}));
    // The debounced save is gone.
    rig.advance(2);
    QCOMPARE(rig.fakes.store.saves.size(), 1);
    QVERIFY(model.templates().contains(created));
}

void TestAppModelTemplateList::pendingSaveOutlivesTheModel()
{
    AppModelRig rig;
    AppModel &model = rig.startedWith(listOf({"A"}));
    model.newTemplate();
    // The list is copied before the reset, because the model reference can no longer be used after
    // it.
    const QList<Template> last = model.templates();
    rig.model.reset();
    // Destroying the model writes the waiting save at once. The fakes belong to the rig and live
    // on, so they can still be read, and advancing time shows that no delayed save fires for the
    // destroyed model.
    QCOMPARE(rig.fakes.store.saves, QList<QList<Template>>{last});
    rig.advance(2);
    QCOMPARE(rig.fakes.store.saves.size(), 1);
}

// The tests need no widgets or windows, so a plain core application is enough. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAppModelTemplateList)
#include "tst_appmodeltemplatelist.moc"
