/*
 * Checks three parts of the editor's state without a window. The selection tests build a Library
 * of four templates, hand its lookup to an EditorSelection, drive it by ids and read back the open
 * template, the selected layer, the detail and the card. The settings tests put an EditorSettings
 * over a SettingsFile in a temporary folder and check defaults, stored values and change signals.
 * The status tests pass plain state values to TemplateEditorStatus and compare the texts, symbols
 * and flags it returns. No state passes from one test to the next.
 */
#include "Quorvel/app/services/SettingsFile.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/EditorSettings.h"
#include "Quorvel/editor/TemplateEditorStatus.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;

namespace {

// Two templates in no folder and two in the folder "Work", by name.
struct Library {
    // Stays complete during a test, so id() still answers for a template that has been taken out
    // of byID.
    QHash<QString, Template> byName;
    // The hash that lookup() and nameOf() search; removing an entry here plays the deletion of a
    // template.
    QHash<QUuid, Template> byID;

    Library()
    {
        for (const QString &name : QStringList{"A", "B", "F1", "F2"}) {
            Template tpl(name);
            if (name.startsWith(u'F'))
                tpl.folder = QStringLiteral("Work");
            // Both hashes take a copy of the same tpl, so a name leads to an id that byID knows.
            byName.insert(name, tpl);
            byID.insert(tpl.id, tpl);
        }
    }
    // QHash::value() returns a default-built Template for an unknown name, so a misspelt name
    // gives an id that belongs to none of the four templates instead of failing here.
    QUuid id(const QString &name) const { return byName.value(name).id; }
    // Turns names into the id set that EditorSelection works with. The name "gone" stands for an
    // id without a template: it gets a new random id on each call, so two calls with "gone" return
    // different sets.
    QSet<QUuid> ids(const QStringList &names) const
    {
        QSet<QUuid> set;
        for (const QString &name : names)
            set.insert(name == "gone" ? QUuid::createUuid() : id(name));
        return set;
    }
    // The returned function keeps a pointer to this Library and searches byID at the time of the
    // call. The Library therefore has to outlive the EditorSelection that holds the function,
    // which the tests ensure by declaring it first, and a later change to byID is seen at once.
    EditorSelection::TemplateLookup lookup()
    {
        return [this](const QUuid &id) -> std::optional<Template> {
            const auto it = byID.constFind(id);
            return it == byID.constEnd() ? std::nullopt : std::optional<Template>(*it);
        };
    }
    // Gives an empty string both for no id and for an id that byID doesn't hold, which lets the
    // data tables write "nothing open" as "".
    QString nameOf(const std::optional<QUuid> &id) const
    {
        return id && byID.contains(*id) ? byID.value(*id).name : QString();
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot named without that ending.
class EditorStateTest : public QObject {
    Q_OBJECT
private slots:
    void selectionChange_data();
    void selectionChange();
    void openingSelectsAlone();
    void cardsOpenCloseAndAdd();
    void openInitial_data();
    void openInitial();
    void openTemplateDeleted();

    void settingsDefaults();
    void settingsPersistAndSignal();
    void settingsUnreadableValues();

    void pill_data();
    void pill();
    void buttons_data();
    void buttons();
    void proposedNames();
    void committedName_data();
    void committedName();
};

// One row is one change of the list's selection. "open" is the template opened beforehand, with ""
// for none, and "select" holds the names then selected. The other columns are the expected result:
// the open template, whether the layer selected before the change survives, the detail, the card
// and the previewed template. The enums are stored as int and cast back for the comparison.
void EditorStateTest::selectionChange_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QStringList>("select");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("layerKept");
    QTest::addColumn<int>("detail");
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("previewed");
    const int editor = int(EditorSelection::Detail::editor), multiple = int(EditorSelection::Detail::multipleTemplates),
              placeholder = int(EditorSelection::Detail::placeholder);
    const int none = int(EditorSelection::Card::none), preview = int(EditorSelection::Card::preview),
              actions = int(EditorSelection::Card::selectionActions);
    QTest::newRow("another unfiled template opens") << "A" << QStringList{"B"} << "B" << false << editor << none << "";
    // F1 lies in a folder, so with A open it is only shown on the preview card: A stays open and
    // keeps its selected layer. B, which has no folder, replaces A in the row above.
    QTest::newRow("a filed template only previews")
        << "A" << QStringList{"F1"} << "A" << true << editor << preview << "F1";
    QTest::newRow("a filed template opens when none is open")
        << "" << QStringList{"F1"} << "F1" << false << editor << none << "";
    // Opening A has already selected it, so this sets the same selection again. The layer must
    // survive, since nothing new is opened.
    QTest::newRow("the open template alone: nothing") << "A" << QStringList{"A"} << "A" << true << editor << none << "";
    QTest::newRow("the open template with others: selection card")
        << "A" << QStringList{"A", "B"} << "A" << true << editor << actions << "";
    // With nothing open, two selected templates open neither of them; the detail switches to the
    // multi view and no card is shown on top.
    QTest::newRow("several with none open: multi view")
        << "" << QStringList{"A", "F1"} << "" << true << multiple << none << "";
    QTest::newRow("none selected, none open: placeholder")
        << "" << QStringList{} << "" << true << placeholder << none << "";
    // The lookup finds nothing for this id, so there is neither a template to open nor one to
    // preview, and A stays as it was.
    QTest::newRow("an id without a template: nothing")
        << "A" << QStringList{"gone"} << "A" << true << editor << none << "";
}

// The order matters: the layer is selected after the first template is opened, because opening a
// template clears the selected layer. Only the change of the list's selection can then decide
// whether the layer is kept.
void EditorStateTest::selectionChange()
{
    QFETCH(QString, open);
    QFETCH(QStringList, select);
    QFETCH(QString, opened);
    QFETCH(bool, layerKept);
    QFETCH(int, detail);
    QFETCH(int, card);
    QFETCH(QString, previewed);
    Library library;
    EditorSelection selection(library.lookup());
    if (!open.isEmpty())
        selection.openTemplate(library.id(open));
    const QUuid layer = QUuid::createUuid();
    selection.setSelectedLayerID(layer);
    // Kept in a variable because a second call of ids() would make another random id for "gone",
    // and the comparison below would fail.
    const QSet<QUuid> selected = library.ids(select);
    selection.setSelectedTemplateIDs(selected);
    QCOMPARE(library.nameOf(selection.openTemplateID()), opened);
    QCOMPARE(selection.selectedLayerID(), layerKept ? std::optional<QUuid>(layer) : std::nullopt);
    // Opening by a click in the list leaves the list's selection alone.
    QCOMPARE(selection.selectedTemplateIDs(), selected);
    QCOMPARE(int(selection.detail()), detail);
    QCOMPARE(int(selection.card()), card);
    const std::optional<Template> shown = selection.previewedTemplate();
    QCOMPARE(shown ? shown->name : QString(), previewed);
}

// openTemplate() called directly, unlike a click in the list, also replaces the list's selection
// with the opened template.
void EditorStateTest::openingSelectsAlone()
{
    Library library;
    EditorSelection selection(library.lookup());
    QSignalSpy opened(&selection, &EditorSelection::openTemplateIDChanged);
    QSignalSpy layers(&selection, &EditorSelection::selectedLayerIDChanged);
    // Three templates with none open leave everything closed, so this line adds nothing to the
    // count of opened.
    selection.setSelectedTemplateIDs(library.ids({"A", "B", "F1"}));
    selection.setSelectedLayerID(QUuid::createUuid());
    selection.openTemplate(library.id("F2"));
    QCOMPARE(selection.openTemplateID(), std::optional<QUuid>(library.id("F2")));
    QCOMPARE(selection.selectedTemplateIDs(), library.ids({"F2"}));
    QCOMPARE(selection.selectedLayerID(), std::nullopt);
    // Only F2 was opened up to here.
    QCOMPARE(opened.count(), 1);
    // One signal for selecting the layer, one for clearing it when F2 opened.
    QCOMPARE(layers.count(), 2);
    // Closing the open template empties the selection too, which leads back to the placeholder.
    selection.openTemplate(std::nullopt);
    QVERIFY(selection.selectedTemplateIDs().isEmpty());
    QCOMPARE(selection.detail(), EditorSelection::Detail::placeholder);
}

void EditorStateTest::cardsOpenCloseAndAdd()
{
    Library library;
    EditorSelection selection(library.lookup());
    selection.openTemplate(library.id("A"));
    // A is open and F1 is filed, so F1 becomes the previewed template that openPreviewed() needs
    // below.
    selection.setSelectedTemplateIDs(library.ids({"F1"}));
    selection.setSelectedLayerID(QUuid::createUuid());
    // Edit on the preview card opens the previewed template alone.
    selection.openPreviewed();
    QCOMPARE(library.nameOf(selection.openTemplateID()), QStringLiteral("F1"));
    QCOMPARE(selection.selectedTemplateIDs(), library.ids({"F1"}));
    QCOMPARE(selection.selectedLayerID(), std::nullopt);
    // Closing the preview selects the open template alone.
    selection.setSelectedTemplateIDs(library.ids({"F2"}));
    QCOMPARE(selection.card(), EditorSelection::Card::preview);
    selection.closePreview();
    QCOMPARE(selection.selectedTemplateIDs(), library.ids({"F1"}));
    QCOMPARE(selection.card(), EditorSelection::Card::none);
    // Layers added from a card: the last one is selected; none added keeps
    // the selected layer.
    const QUuid kept = QUuid::createUuid();
    selection.setSelectedLayerID(kept);
    // Selecting several templates around the open one brings up the actions card but must not
    // touch the layer, which is checked after layersAdded().
    selection.setSelectedTemplateIDs(library.ids({"F1", "A", "B"}));
    QCOMPARE(selection.card(), EditorSelection::Card::selectionActions);
    // Even an empty list of new layers ends the multiple selection and goes back to the open
    // template alone.
    selection.layersAdded({});
    QCOMPARE(selection.selectedTemplateIDs(), library.ids({"F1"}));
    QCOMPARE(selection.selectedLayerID(), std::optional<QUuid>(kept));
    const QUuid first = QUuid::createUuid(), last = QUuid::createUuid();
    // The same call again, this time from the preview card: F2 is previewed while F1 stays open,
    // and F1 is the template selected afterwards.
    selection.setSelectedTemplateIDs(library.ids({"F2"}));
    selection.layersAdded({first, last});
    QCOMPARE(selection.selectedTemplateIDs(), library.ids({"F1"}));
    QCOMPARE(selection.selectedLayerID(), std::optional<QUuid>(last));
}

void EditorStateTest::openInitial_data()
{
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("opened");
    QTest::newRow("the live template") << "F2"
                                       << "A"
                                       << "F2";
    QTest::newRow("else the first") << ""
                                    << "B"
                                    << "B";
    QTest::newRow("an empty list opens nothing") << ""
                                                 << ""
                                                 << "";
}

// openInitial() prefers the live template and falls back to the first one. With live "F2" and
// first "A", F2 opens; with live "" and first "B", B opens.
void EditorStateTest::openInitial()
{
    QFETCH(QString, live);
    QFETCH(QString, first);
    QFETCH(QString, opened);
    Library library;
    EditorSelection selection(library.lookup());
    // An empty name must become nullopt, since library.id("") would give a real id instead of "no
    // template".
    const auto idOf
        = [&](const QString &name) { return name.isEmpty() ? std::nullopt : std::optional<QUuid>(library.id(name)); };
    selection.openInitial(idOf(live), idOf(first));
    QCOMPARE(library.nameOf(selection.openTemplateID()), opened);
    // The template opened at the start is also the only one selected.
    QCOMPARE(selection.selectedTemplateIDs(), opened.isEmpty() ? QSet<QUuid>{} : library.ids({opened}));
    // Something already open stays open.
    selection.openTemplate(library.id("A"));
    // Both ids are valid and differ from A, so A staying open shows that openInitial() does
    // nothing once a template is open.
    selection.openInitial(idOf("F1"), idOf("B"));
    QCOMPARE(library.nameOf(selection.openTemplateID()), QStringLiteral("A"));
}

// A deleted template's id may remain in the selection. The state must then follow what the lookup
// finds, not the mere presence of an id.
void EditorStateTest::openTemplateDeleted()
{
    Library library;
    EditorSelection selection(library.lookup());
    selection.openTemplate(library.id("A"));
    selection.setSelectedTemplateIDs(library.ids({"A", "B"}));
    library.byID.remove(library.id("A"));
    // Compared by id, because nameOf() would return an empty string for the removed template.
    QCOMPARE(selection.openTemplateID(), std::optional<QUuid>(library.id("A")));
    // Although the id of A is still set, the result is the same as with none open: two selected
    // ids give the multi view and no card.
    QCOMPARE(selection.detail(), EditorSelection::Detail::multipleTemplates);
    QCOMPARE(selection.card(), EditorSelection::Card::none);
    selection.setSelectedTemplateIDs(library.ids({"F1"}));
    // With nothing really open, a filed template opens.
    QCOMPARE(library.nameOf(selection.openTemplateID()), QStringLiteral("F1"));
}

void EditorStateTest::settingsDefaults()
{
    // Declared before the file, so it is destroyed after it and the folder exists as long as the
    // SettingsFile does.
    QTemporaryDir dir;
    SettingsFile file(dir.filePath(QStringLiteral("Quorvel.conf")));
    const EditorSettings settings(file);
    QCOMPARE(settings.showGrid(), false);
    QCOMPARE(settings.snapToGrid(), false);
    QCOMPARE(settings.gridSize(), 40.0);
    QCOMPARE(settings.smartGuides(), true);
    QCOMPARE(settings.showInspector(), true);
    QCOMPARE(settings.gridSettings(), (CanvasGridSettings{false, false, 40, true}));
    // Reading a default must not write it: the key is still absent after the getters have run.
    QVERIFY(!file.contains(QStringLiteral("editor.showGrid")));
}

void EditorStateTest::settingsPersistAndSignal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.conf"));
    {
        // The inner block ends the life of the first file and settings objects before the second
        // pair is made, so the values checked at the end come from the stored file.
        SettingsFile file(path);
        EditorSettings settings(file);
        QSignalSpy grid(&settings, &EditorSettings::gridSettingsChanged);
        QSignalSpy inspector(&settings, &EditorSettings::showInspectorChanged);
        settings.setShowGrid(true);
        settings.setSnapToGrid(true);
        settings.setGridSize(30);
        settings.setSmartGuides(false);
        settings.setShowInspector(false);
        settings.setGridSize(30); // no change, no notice
        settings.setShowInspector(false);
        // NaN differs from every number, itself included, so a plain comparison with the old value
        // would take it for a change. It has to be refused: the size stays 30 and no signal is
        // sent.
        settings.setGridSize(qQNaN());
        // One signal each for grid, snapping, size and guides. The repeated 30 and the NaN add
        // none, and the inspector has a signal of its own.
        QCOMPARE(grid.count(), 4);
        QCOMPARE(inspector.count(), 1);
        QCOMPARE(settings.gridSize(), 30.0);
    }
    // A new settings object over the same file: what a restart reads.
    SettingsFile file(path);
    const EditorSettings settings(file);
    QCOMPARE(settings.gridSettings(), (CanvasGridSettings{true, true, 30, false}));
    QCOMPARE(settings.showInspector(), false);
}

void EditorStateTest::settingsUnreadableValues()
{
    QTemporaryDir dir;
    SettingsFile file(dir.filePath(QStringLiteral("Quorvel.conf")));
    file.setString(QStringLiteral("editor.showGrid"), QStringLiteral("perhaps"));
    file.setString(QStringLiteral("editor.gridSize"), QStringLiteral("wide"));
    // The default is true, so reading false proves that the text was understood and not replaced
    // by the default.
    file.setString(QStringLiteral("editor.smartGuides"), QStringLiteral("false"));
    const EditorSettings settings(file);
    QCOMPARE(settings.showGrid(), false);
    QCOMPARE(settings.gridSize(), 40.0);
    QCOMPARE(settings.smartGuides(), false);
    // The settings object already exists here, so this also shows that a getter reads the file's
    // present value. "inf" is a number as text but not a finite one, so the default 40 applies.
    file.setString(QStringLiteral("editor.gridSize"), QStringLiteral("inf"));
    QCOMPARE(settings.gridSize(), 40.0);
    // A size stored as an integer is read as well as one stored as text.
    file.setInteger(QStringLiteral("editor.gridSize"), 80);
    QCOMPARE(settings.gridSize(), 80.0);
}

void EditorStateTest::pill_data()
{
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("builtInHelp");
    QTest::newRow("built-in") << true << false << "lock.fill" << int(UiColorRole::orange)
                              << QStringLiteral("Banner \u00B7 built-in") << true;
    // Built-in outranks unsaved: the lock and the orange stay, and only the text gains "edited".
    QTest::newRow("built-in, edited") << true << true << "lock.fill" << int(UiColorRole::orange)
                                      << QStringLiteral("Banner \u00B7 built-in \u00B7 edited") << true;
    QTest::newRow("unsaved") << false << true << "pencil.circle.fill" << int(UiColorRole::accent)
                             << QStringLiteral("Banner \u00B7 unsaved changes") << false;
    QTest::newRow("saved") << false << false << "checkmark.circle.fill" << int(UiColorRole::green)
                           << QStringLiteral("Banner \u00B7 saved") << false;
}

void EditorStateTest::pill()
{
    QFETCH(bool, builtIn);
    QFETCH(bool, unsaved);
    QFETCH(QString, symbol);
    QFETCH(int, color);
    QFETCH(QString, text);
    QFETCH(bool, builtInHelp);
    // The four values are the name, built-in, unsaved and live; the pill is tested with live set
    // to false.
    const TemplateEditorStatus::Pill pill
        = TemplateEditorStatus::pill({QStringLiteral("Banner"), builtIn, unsaved, false});
    QCOMPARE(pill.symbol, symbol);
    QCOMPARE(int(pill.color), color);
    QCOMPARE(pill.text, text);
    QCOMPARE(pill.help,
             builtInHelp ? QStringLiteral("Built-in templates can\u2019t be overwritten. Edit freely, then "
                                          "use Save As\u2026 to keep your version.")
                         : QStringLiteral("Changes are kept as a draft until you save."));
}

// Revert is shown exactly when there are unsaved changes. Save can be used only for an edited user
// template, and an edited built-in moves the emphasis to Save As, so no row has both buttons
// prominent.
void EditorStateTest::buttons_data()
{
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("revertShown");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("saveProminent");
    QTest::addColumn<QString>("saveHelp");
    QTest::addColumn<bool>("saveAsProminent");
    const QString userHelp = QStringLiteral("Save changes (Ctrl+S)");
    const QString builtInHelp = QStringLiteral("Built-in templates can\u2019t be overwritten \u2013 use Save As\u2026");
    QTest::newRow("saved user template") << false << false << false << false << false << userHelp << false;
    QTest::newRow("edited user template") << false << true << true << true << true << userHelp << false;
    QTest::newRow("untouched built-in") << true << false << false << false << false << builtInHelp << false;
    QTest::newRow("edited built-in") << true << true << true << false << false << builtInHelp << true;
}

void EditorStateTest::buttons()
{
    QFETCH(bool, builtIn);
    QFETCH(bool, unsaved);
    QFETCH(bool, revertShown);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, saveProminent);
    QFETCH(QString, saveHelp);
    QFETCH(bool, saveAsProminent);
    const TemplateEditorStatus::State state{QStringLiteral("Intro"), builtIn, unsaved, false};
    const TemplateEditorStatus::Button revert = TemplateEditorStatus::revert(state);
    QCOMPARE(revert.shown, revertShown);
    // Holds in the rows where the button is hidden too: revert is switched by shown, not by
    // enabled.
    QVERIFY(revert.enabled);
    QCOMPARE(revert.help, QStringLiteral("Discard unsaved changes (you can undo this)"));
    const TemplateEditorStatus::Button save = TemplateEditorStatus::save(state);
    QVERIFY(save.shown);
    QCOMPARE(save.enabled, saveEnabled);
    QCOMPARE(save.prominent, saveProminent);
    QCOMPARE(save.help, saveHelp);
    QVERIFY(!save.tint);
    const TemplateEditorStatus::Button saveAs = TemplateEditorStatus::saveAs(state);
    QVERIFY(saveAs.enabled);
    QCOMPARE(saveAs.prominent, saveAsProminent);
    QCOMPARE(saveAs.title, QStringLiteral("Save As\u2026"));
    QCOMPARE(saveAs.help, QStringLiteral("Save as a new template with its own name (Ctrl+Shift+S)"));

    // Run for every row, which shows that the Go Live button depends on live alone and not on
    // built-in or unsaved.
    for (bool live : {false, true}) {
        const TemplateEditorStatus::Button goLive
            = TemplateEditorStatus::goLive({QStringLiteral("Intro"), builtIn, unsaved, live});
        QVERIFY(goLive.prominent && goLive.enabled);
        QCOMPARE(goLive.title, live ? QStringLiteral("On Air") : QStringLiteral("Go Live"));
        QCOMPARE(goLive.symbol,
                 live ? QStringLiteral("dot.radiowaves.left.and.right")
                      : QStringLiteral("antenna.radiowaves.left.and.right"));
        QCOMPARE(goLive.tint, live ? UiColorRole::red : UiColorRole::accent);
        QCOMPARE(goLive.help,
                 live ? QStringLiteral("Take this template off the camera")
                      : QStringLiteral("Show this template on the Quorvel camera now"));
    }
}

void EditorStateTest::proposedNames()
{
    QCOMPARE(TemplateEditorStatus::proposedName(QStringLiteral("Intro"), false), QStringLiteral("Intro Copy"));
    QCOMPARE(TemplateEditorStatus::proposedName(QStringLiteral("Banner"), true), QStringLiteral("My Banner"));
    // The name isn't trimmed here: its own trailing space and the one before "Copy" give two
    // spaces.
    QCOMPARE(TemplateEditorStatus::proposedName(QStringLiteral(" x "), false), QStringLiteral(" x  Copy"));
}

void EditorStateTest::committedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("committed");
    QTest::newRow("spaces around") << QStringLiteral("  Quiz  ") << QStringLiteral("Quiz");
    // U+2028 is the Unicode line separator. Nothing is left after trimming, and QString() equals
    // any empty string, so the check is for empty, not for null.
    QTest::newRow("only white space and line breaks") << QStringLiteral(" \n\t\u2028 ") << QString();
    QTest::newRow("inner spaces kept") << QStringLiteral("\nMy  Quiz\r\n") << QStringLiteral("My  Quiz");
    QTest::newRow("no-break space is white space") << QStringLiteral("\u00A0Quiz\u00A0") << QStringLiteral("Quiz");
}

void EditorStateTest::committedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, committed);
    QCOMPARE(TemplateEditorStatus::committedName(typed), committed);
}

// Starts a QCoreApplication only, which is enough because no widget is made. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(EditorStateTest)
#include "tst_editorstate.moc"
