// The template list's and the cards' rules without widgets: the drag
// payload, sections, row help and marks, menus, and what the cards say and do.

#include "Quorvel/editor/sidebar/MultipleTemplatesRules.h"
#include "Quorvel/editor/sidebar/SidebarMenu.h"
#include "Quorvel/editor/sidebar/SidebarSections.h"
#include "Quorvel/editor/sidebar/TemplateCardRules.h"
#include "Quorvel/editor/sidebar/TemplateDragPayload.h"
#include "Quorvel/editor/sidebar/TemplateRowDecoration.h"
#include "Quorvel/model/LibraryEntry.h"
#include "tests/editor/SidebarRig.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A menu as text: "Title", "---", "Title!" for a destructive entry, "(Title)"
// for a disabled one, "Submenu > [a | b]".
QStringList describe(const SidebarMenu &menu)
{
    // Entries keep their menu order, one line each, so a test can compare a whole menu with a list
    // of strings and also catch a missing or doubled separator.
    QStringList lines;
    for (const SidebarMenuItem &item : menu) {
        switch (item.kind) {
        case SidebarMenuItem::Kind::separator:
            lines << QStringLiteral("---");
            break;
        case SidebarMenuItem::Kind::submenu:
            // The children go through this same function, so a submenu inside a submenu nests its
            // brackets. An empty submenu would read "Title > []". The submenu's own enabled and
            // destructive flags do not reach the text.
            lines << item.title + QStringLiteral(" > [") + describe(item.children).join(QStringLiteral(" | "))
                    + QStringLiteral("]");
            break;
        case SidebarMenuItem::Kind::action: {
            // The mark goes on before the parentheses, so an entry both destructive and disabled
            // reads "(Title!)".
            QString line = item.title + (item.destructive ? QStringLiteral("!") : QString());
            lines << (item.enabled ? line : u'(' + line + u')');
            break;
        }
        }
    }
    return lines;
}

// Sections as text: "My Templates: A, B | Work: C | Built-in: D".
QString describe(const QList<SidebarSection> &sections, const QList<Template> &templates)
{
    // A section without rows still gives its title, a colon and a space, which is why the expected
    // texts below hold "My Templates:  |" with two spaces.
    QStringList parts;
    for (const SidebarSection &section : sections) {
        QStringList names;
        // The section's rows lead the outer loop, so the names come out in the order the section
        // shows them, not in that of the template list. An id that matches no template leaves no
        // name behind.
        for (const QUuid &id : section.rows) {
            for (const Template &t : templates)
                if (t.id == id)
                    names << t.name;
        }
        QString title = SidebarSections::title(section.key);
        // Brackets set a folder apart from the fixed sections, so a folder that happened to be
        // called "Built-in" would still read differently.
        if (section.key.kind == SidebarSectionKey::Kind::folder)
            title = u'[' + title + u']';
        parts << title + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(" | "));
}

struct CallOrder : QObject {
    QStringList calls;
};

} // namespace

// Qt Test runs each private slot as a test, in the order declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row and
// reads its values with QFETCH by column name. Every test builds its own templates or rig, so none
// depends on another having run.
class SidebarRulesTest : public QObject {
    Q_OBJECT
private slots:
    void payloadIsExactAndUpperCase();
    void payloadReading_data();
    void payloadReading();
    void sectionMembership_data();
    void sectionMembership();
    void rowHelpPrecedence();
    void rowDecorations_data();
    void rowDecorations();
    void moreMenu();
    void rowMenuForOneTemplate();
    void rowMenuForSeveral_data();
    void rowMenuForSeveral();
    void moveToFolderMenu_data();
    void moveToFolderMenu();
    void layerSummary_data();
    void layerSummary();
    void cardTexts();
    void needsAnimation_data();
    void needsAnimation();
    void addToCopiesTheSavedLayers();
    void addAllFollowsTheListAndUsesDrafts();
    void deletingASelection_data();
    void deletingASelection();
    void multipleSelectionTexts();
    void combineSelectsTheNewTemplate();
    void deleteAllEmptiesTheSelectionFirst();
};

// Pins the exact text of the payload and reads it back to the same id. QUuid writes its digits in
// lower case, so the upper case has to be produced on purpose.
void SidebarRulesTest::payloadIsExactAndUpperCase()
{
    const QUuid id = QUuid::fromString(QStringLiteral("{3f2a9c1e-0b4d-4e6f-8a1b-2c3d4e5f6a7b}"));
    const QString text = TemplateDragPayload::text(id);
    QCOMPARE(text, QStringLiteral("quorvel-template:3F2A9C1E-0B4D-4E6F-8A1B-2C3D4E5F6A7B"));
    // 17 characters of prefix and 36 of id, without braces, make 53.
    QCOMPARE(text.size(), 53);
    // No drag is started here that would take over the mime data, so the test owns it and frees it
    // through the unique_ptr.
    std::unique_ptr<QMimeData> data(TemplateDragPayload::mimeData(id));
    QCOMPARE(data->text(), text);
    QCOMPARE(TemplateDragPayload::templateID(text), std::optional(id));
}

// Reading is looser than writing in letter case only. The prefix and the id must otherwise fill
// the whole text, with nothing before, between or after them.
void SidebarRulesTest::payloadReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isTemplate");
    const QString id = QStringLiteral("3F2A9C1E-0B4D-4E6F-8A1B-2C3D4E5F6A7B");
    QTest::newRow("upper case") << QStringLiteral("quorvel-template:") + id << true;
    QTest::newRow("lower case") << QStringLiteral("quorvel-template:") + id.toLower() << true;
    // A null QUuid is also what QUuid::fromString returns for text it can't parse. This row
    // expects a template all the same, so isNull() alone can't decide whether the reading failed.
    QTest::newRow("all zero") << QStringLiteral("quorvel-template:00000000-0000-0000-0000-000000000000") << true;
    // QUuid::fromString accepts an id in braces, so refusing them takes a check of its own.
    QTest::newRow("braces") << QStringLiteral("quorvel-template:{") + id + u'}' << false;
    QTest::newRow("trailing line break") << QStringLiteral("quorvel-template:") + id + u'\n' << false;
    QTest::newRow("space after the prefix") << QStringLiteral("quorvel-template: ") + id << false;
    QTest::newRow("text before") << QStringLiteral("x quorvel-template:") + id << false;
    QTest::newRow("prefix only") << QStringLiteral("quorvel-template:") << false;
    QTest::newRow("not hexadecimal") << QStringLiteral("quorvel-template:3G2A9C1E-0B4D-4E6F-8A1B-2C3D4E5F6A7B")
                                     << false;
    // The first hyphen comes one place late, giving groups of 9 and 3 digits instead of 8 and 4.
    // The length and the number of hyphens are still right, so counting either would not catch it.
    QTest::newRow("hyphen misplaced") << QStringLiteral("quorvel-template:3F2A9C1E0-B4D-4E6F-8A1B-2C3D4E5F6A7B")
                                      << false;
    QTest::newRow("plain text") << QStringLiteral("Lower Third") << false;
}

void SidebarRulesTest::payloadReading()
{
    QFETCH(QString, text);
    QFETCH(bool, isTemplate);
    // Only whether an id was found is compared here; payloadIsExactAndUpperCase compares the id
    // itself.
    QCOMPARE(TemplateDragPayload::templateID(text).has_value(), isTemplate);
}

void SidebarRulesTest::sectionMembership_data()
{
    // Each spec is a template's name, then "*" if it is built-in, then ":" and a folder if it is
    // in one. "A*:Work" is a built-in template A in the folder Work.
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<QString>("sections");
    // The two fixed sections are there even when empty, with My Templates first and Built-in last.
    // Folder sections come between them.
    QTest::newRow("no templates") << QStringList{} << QStringLiteral("My Templates:  | Built-in: ");
    QTest::newRow("built-in and folders stay out of My Templates")
        << QStringList{"A", "B:Work", "C*"} << QStringLiteral("My Templates: A | [Work]: B | Built-in: C");
    // Being built-in and being in a folder are independent, so A shows under both. It stays out of
    // My Templates for either reason, which leaves that section empty.
    QTest::newRow("a built-in template in a folder is listed twice")
        << QStringList{"A*:Work", "B:Work", "C*"} << QStringLiteral("My Templates:  | [Work]: A, B | Built-in: A, C");
    // Zed comes before Alpha because A is the first template in any folder; the names are not
    // sorted. C joins the Zed section already made, and D, though last in the list, goes to My
    // Templates.
    QTest::newRow("folders in the order of their first template")
        << QStringList{"A:Zed", "B:Alpha", "C:Zed", "D"}
        << QStringLiteral("My Templates: D | [Zed]: A, C | [Alpha]: B | Built-in: ");
    // Having no folder differs from having one with an empty name: B leaves My Templates although
    // its folder's title is blank. A test for an empty name in place of a missing folder would
    // merge the two.
    QTest::newRow("a folder named \"\" is a section of its own")
        << QStringList{"A", "B:"} << QStringLiteral("My Templates: A | []: B | Built-in: ");
}

void SidebarRulesTest::sectionMembership()
{
    QFETCH(QStringList, specs);
    QFETCH(QString, sections);
    const QList<Template> templates = templatesOf(specs);
    // The same list goes to build and to describe, since describe finds the names by the ids in
    // the rows.
    const QList<SidebarSection> built = SidebarSections::build(templates);
    QCOMPARE(describe(built, templates), sections);
    // Every section's ids, asked for on their own, are those it shows.
    for (const SidebarSection &section : built)
        QCOMPARE(SidebarSections::ids(templates, section.key), section.rows);
}

// Intro is built-in and also in a folder, yet gets the built-in text, so that check has to come
// before the folder check. Guest shows the text for a template in a folder and Solo the one for
// neither case.
void SidebarRulesTest::rowHelpPrecedence()
{
    const QList<Template> t = templatesOf({"Intro*:Work", "Guest:Work", "Solo"});
    QCOMPARE(SidebarSections::rowHelp(t[0]),
             QStringLiteral("Built-in template \u2013 use Save As\u2026 to keep changes"));
    QCOMPARE(SidebarSections::rowHelp(t[1]),
             QStringLiteral("Guest \u2013 click to preview, double-click to edit, or drag onto the canvas to add its "
                            "layers"));
    QCOMPARE(SidebarSections::rowHelp(t[2]),
             QStringLiteral("Solo \u2013 drag onto the canvas to add its layers to the open template"));
}

// The table covers two separate questions: which symbol a row gets, where live outranks built-in,
// and whether the open template also gets a pencil.
void SidebarRulesTest::rowDecorations_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("selection"); // names; "T" is the row's template
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("semibold");
    QTest::addColumn<bool>("pencil");

    QTest::newRow("user template") << "T" << false << false << QStringList{} << false << "rectangle.on.rectangle"
                                   << false << false << false;
    QTest::newRow("built-in") << "T*" << false << false << QStringList{} << false << "lock.rectangle" << false << false
                              << false;
    // The template is built-in and live at once. The live symbol wins, and it is the only one in
    // this table drawn in red.
    QTest::newRow("live built-in shows live, not the lock")
        << "T*" << true << false << QStringList{} << false << "dot.radiowaves.left.and.right" << true << false << false;
    // The pencil marks the open template unless it is the whole selection. The next three rows
    // change only the selection around it: another template, none, or both, and each brings the
    // pencil back. Semibold follows being open and ignores the selection.
    QTest::newRow("open and the only selected: no pencil")
        << "T" << false << true << QStringList{"T"} << false << "rectangle.on.rectangle" << false << true << false;
    QTest::newRow("open, another selected: pencil")
        << "T" << false << true << QStringList{"U"} << false << "rectangle.on.rectangle" << false << true << true;
    QTest::newRow("open, nothing selected: pencil")
        << "T" << false << true << QStringList{} << false << "rectangle.on.rectangle" << false << true << true;
    QTest::newRow("open among several: pencil")
        << "T" << false << true << QStringList{"T", "U"} << true << "rectangle.on.rectangle" << false << true << true;
}

void SidebarRulesTest::rowDecorations()
{
    QFETCH(QString, line);
    QFETCH(bool, live);
    QFETCH(bool, open);
    QFETCH(QStringList, selection);
    QFETCH(bool, unsaved);
    QFETCH(QString, symbol);
    QFETCH(bool, red);
    QFETCH(bool, semibold);
    QFETCH(bool, pencil);

    // The row under test is always t[0]. "U" is there to be selected or open in its place.
    const QList<Template> t = templatesOf({line, "U"});
    QSet<QUuid> selected;
    for (const QString &name : selection)
        selected.insert(name == QStringLiteral("T") ? t[0].id : t[1].id);
    // When the row is not the open one, U is passed as open rather than nothing. A row that only
    // asked whether some template is open would then wrongly turn semibold.
    const TemplateRowDecoration row = TemplateRowDecoration::of(
        t[0], live, open ? std::optional(t[0].id) : std::optional(t[1].id), selected, unsaved, std::nullopt);
    QCOMPARE(row.symbol, symbol);
    QCOMPARE(row.symbolRole == UiColorRole::red, red);
    QCOMPARE(row.semibold, semibold);
    QCOMPARE(row.pencil, pencil);
    QCOMPARE(row.unsavedDot, unsaved);
    QVERIFY(!row.shortcut);

    // A shortcut shows in the names it is given, only with a shortcut.
    Template withKey = t[0];
    // The hotkey brings a text of its own that differs from the label in keys, so the comparison
    // below fails if the row shows the stored text instead of the label passed in.
    withKey.hotkey = Hotkey{18, 0x100 | 0x800, QStringLiteral("\u2325\u23181")};
    const ShortcutLabel keys{{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("1")},
                             QStringLiteral("Ctrl+Alt+1")};
    QCOMPARE(TemplateRowDecoration::of(withKey, live, std::nullopt, {}, false, keys).shortcut, std::optional(keys));
}

// Covers the menu's fixed entries and the export entry, which is added at the end only when
// exactly one saved template is selected.
void SidebarRulesTest::moreMenu()
{
    // The second name holds an ampersand and markup. The menu rules must hand it on unchanged, so
    // any escaping a widget needs has to happen where the menu is shown.
    SidebarRig rig({"Show", "Quiz & <b>Friends</b>"});
    // The expected titles come from the library itself, in its order, so adding an entry to the
    // library doesn't break this test. The library must not be empty, though, as the checks at the
    // end take its first entry.
    QStringList library;
    for (const LibraryEntry &entry : LibraryEntry::all())
        library << entry.name;
    const QString libraryLine
        = QStringLiteral("Add from Library > [") + library.join(QStringLiteral(" | ")) + QStringLiteral("]");
    const QStringList common{libraryLine, "---", "Import Overlay Pack\u2026", "Import Template\u2026"};

    // Nothing selected and two templates selected give the same menu, as neither names a single
    // template to export.
    QCOMPARE(describe(SidebarMenus::moreMenu(rig.model(), {})), common);
    QCOMPARE(describe(SidebarMenus::moreMenu(rig.model(), rig.ids({"Show", "Quiz & <b>Friends</b>"}))), common);
    QCOMPARE(describe(SidebarMenus::moreMenu(rig.model(), rig.ids({"Quiz & <b>Friends</b>"}))),
             common + QStringList{"Export \u201CQuiz & <b>Friends</b>\u201D\u2026"});
    // An id that names no saved template gives no export.
    QCOMPARE(describe(SidebarMenus::moreMenu(rig.model(), {QUuid::createUuid()})), common);
    // Without a pack import the entry is there, disabled.
    QCOMPARE(describe(SidebarMenus::moreMenu(rig.model(), {}, false)).at(2),
             QStringLiteral("(Import Overlay Pack\u2026)"));
    // The library entries carry their ids.
    const SidebarMenuItem first = SidebarMenus::moreMenu(rig.model(), {}).first().children.first();
    // The title is only for reading. What tells one library entry from another is the id in
    // argument, next to an action they share.
    QCOMPARE(first.action, SidebarAction::addFromLibrary);
    QCOMPARE(first.argument, LibraryEntry::all().first().id);
}

// Goes through the states that change a single row's menu: open, live, in a folder and built-in.
// They are kept on different templates, so each difference in the text has one cause.
void SidebarRulesTest::rowMenuForOneTemplate()
{
    SidebarRig rig({"Show", "Guest:Work", "Intro*", "Other:Promos"});
    // Guest is live while Show is open. With both on one template the menu could confuse the two
    // and still pass.
    rig.model().setActiveTemplate(rig.id("Guest"));
    const std::optional<QUuid> open = rig.id("Show");

    // The open template offers no Edit; a user template in no folder moves
    // to any folder, without "Remove from Folder".
    QCOMPARE(describe(SidebarMenus::rowMenu(rig.model(), rig.ids({"Show"}), open)),
             (QStringList{"Go Live", "---", "Duplicate", "Export\u2026",
                          "Move to Folder > [New Folder\u2026 | --- | Work | Promos]", "---", "Delete\u2026!"}));
    // Another template offers Edit first; the live one is taken off air; a
    // template in a folder moves to the other folders or out of them.
    QCOMPARE(describe(SidebarMenus::rowMenu(rig.model(), rig.ids({"Guest"}), open)),
             (QStringList{"Edit", "Take Off Air", "---", "Duplicate", "Export\u2026",
                          "Move to Folder > [New Folder\u2026 | --- | Promos | --- | Remove from Folder]", "---",
                          "Delete\u2026!"}));
    // A built-in template has no Move to Folder.
    QCOMPARE(describe(SidebarMenus::rowMenu(rig.model(), rig.ids({"Intro"}), open)),
             (QStringList{"Edit", "Go Live", "---", "Duplicate", "Export\u2026", "---", "Delete\u2026!"}));
    // No ids, or one that names no saved template: no menu.
    QVERIFY(SidebarMenus::rowMenu(rig.model(), {}, open).isEmpty());
    QVERIFY(SidebarMenus::rowMenu(rig.model(), {QUuid::createUuid()}, open).isEmpty());

    // Each entry carries its action and the ids it applies to, so whoever runs it needn't look up
    // the selection again, which may have changed since.
    const SidebarMenu menu = SidebarMenus::rowMenu(rig.model(), rig.ids({"Guest"}), open);
    QCOMPARE(menu.first().action, SidebarAction::edit);
    QCOMPARE(menu.first().ids, QList<QUuid>{rig.id("Guest")});
    QCOMPARE(menu.last().action, SidebarAction::askDelete);
}

// With several rows the menu drops Edit, Go Live, Duplicate and Export, and puts the number of
// templates into the titles.
void SidebarRulesTest::rowMenuForSeveral_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("menu");
    // Work is offered even though Guest is already in it, because Show and Solo can still move
    // there. A single template's own folder is left out instead. Guest alone is enough to bring
    // "Remove from Folder".
    QTest::newRow("three templates")
        << QStringList{"Show", "Guest", "Solo"}
        << QStringList{"Move 3 to Folder > [New Folder\u2026 | --- | Work | --- | Remove from Folder]",
                       "Combine into One Template", "---", "Delete 3 Templates\u2026!"};
    // The counts are of the chosen rows, so Intro counts in "Move 2" as well as in "Delete 2".
    // Neither template is in a folder, so there is nothing to remove them from.
    QTest::newRow("built-in among them") << QStringList{"Show", "Intro"}
                                         << QStringList{"Move 2 to Folder > [New Folder\u2026 | --- | Work]",
                                                        "Combine into One Template", "---",
                                                        "Delete 2 Templates\u2026!"};
    // Built-in templates never change folder: nothing to move.
    QTest::newRow("only built-in templates")
        << QStringList{"Intro", "Outro"}
        << QStringList{"Combine into One Template", "---", "Delete 2 Templates\u2026!"};
}

// Runs every row against the same five templates, of which only Guest is in a folder, so Work is
// the only folder a menu can offer.
void SidebarRulesTest::rowMenuForSeveral()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, menu);
    SidebarRig rig({"Show", "Guest:Work", "Intro*", "Solo", "Outro*"});
    QCOMPARE(describe(SidebarMenus::rowMenu(rig.model(), rig.ids(chosen), rig.id("Show"))), menu);
    // The actions carry the ids in list order.
    const SidebarMenu built = SidebarMenus::rowMenu(rig.model(), rig.ids(chosen), rig.id("Show"));
    // The ids are passed in as a QSet, which has no order to rely on. The expected order is
    // therefore rebuilt by walking the model's templates, and the menu has to do something to the
    // same effect.
    QList<QUuid> ordered;
    for (const Template &t : rig.model().templates())
        if (chosen.contains(t.name))
            ordered << t.id;
    QCOMPARE(built.last().ids, ordered);
}

// Tests the submenu on its own, with the folder to leave out given by the caller rather than
// worked out from the templates.
void SidebarRulesTest::moveToFolderMenu_data()
{
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("leaveOut");
    QTest::addColumn<QString>("menu");
    // A is left out as the folder T is already in, and because T is in a folder the menu ends with
    // "Remove from Folder".
    QTest::newRow("one template in A")
        << QStringList{"T:A", "U:B", "V:C"} << QStringList{"T"} << "A"
        << "Move to Folder > [New Folder\u2026 | --- | B | C | --- | Remove from Folder]";
    QTest::newRow("three outside folders")
        << QStringList{"T", "U", "V", "W:A", "X:B"} << QStringList{"T", "U", "V"} << ""
        << "Move 3 to Folder > [New Folder\u2026 | --- | A | B]";
    // Without folders the separator goes too, so the submenu doesn't end in a stray line below
    // "New Folder".
    QTest::newRow("no folders at all") << QStringList{"T"} << QStringList{"T"} << ""
                                       << "Move to Folder > [New Folder\u2026]";
}

void SidebarRulesTest::moveToFolderMenu()
{
    QFETCH(QStringList, specs);
    QFETCH(QStringList, chosen);
    QFETCH(QString, leaveOut);
    QFETCH(QString, menu);
    SidebarRig rig(specs);
    // The table's column is plain text, so an empty entry there stands for leaving out no folder.
    const SidebarMenuItem item = SidebarMenus::moveToFolderMenu(
        rig.model(), rig.ids(chosen), leaveOut.isEmpty() ? std::nullopt : std::optional(leaveOut));
    // Wrapping the single item in a menu lets describe be used on it; the resulting list has one
    // line, and join turns that into a string.
    QCOMPARE(describe(SidebarMenu{item}).join(QString()), menu);
}

// Only a count of exactly 1 takes the singular, so 0 reads "0 layers". The folder follows after a
// middle dot, and without a folder the dot is gone as well.
void SidebarRulesTest::layerSummary_data()
{
    QTest::addColumn<int>("layers");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("summary");
    QTest::newRow("none") << 0 << ""
                          << "0 layers";
    QTest::newRow("one") << 1 << ""
                         << "1 layer";
    QTest::newRow("two") << 2 << ""
                         << "2 layers";
    QTest::newRow("three in Intro") << 3 << "Intro"
                                    << "3 layers \u00B7 Intro";
}

void SidebarRulesTest::layerSummary()
{
    QFETCH(int, layers);
    QFETCH(QString, folder);
    QFETCH(QString, summary);
    Template t(QStringLiteral("T"));
    for (int i = 0; i < layers; ++i)
        t.layers << boxLayer(QString::number(i));
    // The folder is set only when the row names one. Assigning the empty text would put the
    // template in a folder named "" instead of in none.
    if (!folder.isEmpty())
        t.folder = folder;
    QCOMPARE(TemplateCardRules::layerSummary(t), summary);
}

// Fixes the wording the cards show. Names go in curly quotes, and counts are tested with 3 only,
// so these checks say nothing about a singular form.
void SidebarRulesTest::cardTexts()
{
    QCOMPARE(TemplateCardRules::addToTitle(TemplateCardRules::addToPrefix(), QStringLiteral("Lower Third")),
             QStringLiteral("Add to \u201CLower Third\u201D"));
    QCOMPARE(TemplateCardRules::addToTitle(TemplateCardRules::addAllToPrefix(), QStringLiteral("Show")),
             QStringLiteral("Add All to \u201CShow\u201D"));
    QCOMPARE(TemplateCardRules::thumbnailHelp(QStringLiteral("Show")),
             QStringLiteral("Drag onto the canvas to add these layers to \u201CShow\u201D"));
    // The heading and the question write "templates" in lower case while the button writes
    // "Templates"; the three are not interchangeable.
    QCOMPARE(TemplateCardRules::selectionTitle(3), QStringLiteral("3 templates selected"));
    QCOMPARE(TemplateCardRules::deleteTitle(3), QStringLiteral("Delete 3 templates?"));
    QCOMPARE(TemplateCardRules::deleteButtonTitle(3), QStringLiteral("Delete 3 Templates"));
    // Only the ids matter to the message: it names the open template if its id is in the set. The
    // random ids belong to no template and stand for others being deleted.
    Template target(QStringLiteral("Show"));
    QCOMPARE(TemplateCardRules::deleteMessage({target.id, QUuid::createUuid()}, target),
             QStringLiteral("This includes \u201CShow\u201D, which is open. This can't be undone."));
    QCOMPARE(TemplateCardRules::deleteMessage({QUuid::createUuid(), QUuid::createUuid()}, target),
             QStringLiteral("This can't be undone."));
}

// Decides whether a card's picture has to keep redrawing. Hidden layers never count, some kinds of
// content always do, pictures depend on their frames and a fade on the time passed.
void SidebarRulesTest::needsAnimation_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<double>("sinceAppeared");
    QTest::addColumn<bool>("animates");
    QTest::newRow("still shape") << "shape" << false << 0.0 << false;
    QTest::newRow("ticker") << "ticker" << false << 5.0 << true;
    QTest::newRow("hidden ticker") << "ticker" << true << 5.0 << false;
    QTest::newRow("clock") << "clock" << false << 5.0 << true;
    QTest::newRow("video") << "video" << false << 5.0 << true;
    QTest::newRow("webcam") << "webcam" << false << 5.0 << true;
    // The three picture rows differ only in the frame count the test's lookup reports: 12
    // animates, while 1 and 0, for a missing file, do not.
    QTest::newRow("animated picture") << "animated" << false << 5.0 << true;
    QTest::newRow("still picture") << "still" << false << 5.0 << false;
    QTest::newRow("picture without a file") << "missing" << false << 5.0 << false;
    // The fade waits 0.25 and then runs for 1.0, so it ends 1.25 after the template appeared. At
    // 0.5 it is still going and at 1.5 it is over.
    QTest::newRow("fading in") << "fade" << false << 0.5 << true;
    QTest::newRow("fade over") << "fade" << false << 1.5 << false;
    QTest::newRow("hidden, fading") << "fade" << true << 0.5 << false;
}

void SidebarRulesTest::needsAnimation()
{
    QFETCH(QString, layer);
    QFETCH(bool, hidden);
    QFETCH(double, sinceAppeared);
    QFETCH(bool, animates);
    // The shape is the starting value and also serves the "fade" rows, so there only the fade can
    // be what animates.
    LayerContent content = ShapeContent{};
    if (layer == QStringLiteral("ticker"))
        content = TickerContent{};
    else if (layer == QStringLiteral("clock"))
        content = ClockContent{};
    else if (layer == QStringLiteral("video"))
        content = VideoContent{};
    else if (layer == QStringLiteral("webcam"))
        content = CameraContent{};
    else if (layer == QStringLiteral("animated") || layer == QStringLiteral("still")
             || layer == QStringLiteral("missing")) {
        // All three assets end in .gif, so the file type can't give the answer; only the number of
        // frames can.
        ImageContent image;
        image.assetID = layer + QStringLiteral(".gif");
        content = image;
    }
    Layer l(QStringLiteral("L"), content, LayerFrame{0, 0, 100, 100});
    l.isHidden = hidden;
    if (layer == QStringLiteral("fade")) {
        l.fadeDelay = 0.25;
        l.fadeIn = 1.0;
    }
    Template t(QStringLiteral("T"));
    t.layers << l;
    const auto frames = [](const QString &asset) {
        return asset.startsWith(QStringLiteral("animated")) ? 12 : asset.startsWith(QStringLiteral("still")) ? 1 : 0;
    };
    // The rule takes two points on a clock, not a duration. The template appears at 100.0, so for
    // "fading in" the second one is 100.5. Starting away from zero shows up a rule that uses the
    // current time without subtracting the start.
    QCOMPARE(TemplateCardRules::needsAnimation(t, 100.0, 100.0 + sinceAppeared, frames), animates);
}

// Adding a single template copies what is saved, and the copies land in the target as an edit that
// can be undone.
void SidebarRulesTest::addToCopiesTheSavedLayers()
{
    SidebarRig rig({"Show", "Guest:Work"});
    // The previewed template has an unsaved edit that must not be copied.
    Template draft = *rig.model().editableTemplate(rig.id("Guest"));
    draft.layers << boxLayer(QStringLiteral("Draft only"));
    rig.model().recordEdit(draft);

    // After recordEdit, Guest has two versions: the saved one with its single box and the editable
    // one with "Draft only" as well. Copying the draft would make the size below 2 instead of 1.
    const Template saved = *rig.model().savedTemplate(rig.id("Guest"));
    const QList<QUuid> added = TemplateCardRules::addToTarget(rig.model(), saved, rig.id("Show"));
    QCOMPARE(added.size(), 1);
    const Template show = *rig.model().editableTemplate(rig.id("Show"));
    QCOMPARE(show.layers.size(), 2);
    QCOMPARE(show.layers.last().name, QStringLiteral("Guest box"));
    // The ids returned are those of the layers now in Show, in the order added, so they can be
    // used to find the copies there.
    QCOMPARE(show.layers.last().id, added.first());
    QCOMPARE(show.layers.last().frame, saved.layers.first().frame); // in its place
    QVERIFY(rig.model().canUndo(rig.id("Show")));

    // A template without layers adds nothing.
    Template empty(QStringLiteral("Empty"));
    QVERIFY(TemplateCardRules::addToTarget(rig.model(), empty, rig.id("Show")).isEmpty());
}

// Unlike adding one template, adding a whole selection takes the unsaved drafts. It follows the
// order of the list and skips the target itself.
void SidebarRulesTest::addAllFollowsTheListAndUsesDrafts()
{
    SidebarRig rig({"A", "B", "Target", "C"});
    Template draftOfC = *rig.model().editableTemplate(rig.id("C"));
    draftOfC.layers.first().name = QStringLiteral("C draft");
    rig.model().recordEdit(draftOfC);

    // Selected in another order than the list's, with the target among them.
    const QSet<QUuid> selection = rig.ids({"C", "Target", "A"});
    // This call only gathers the layers and must leave the target alone. Had it added them too,
    // the target would end up with five layers below instead of three.
    QCOMPARE(TemplateCardRules::addAllLayers(rig.model(), selection, rig.id("Target")).size(), 2);
    const QList<QUuid> added = TemplateCardRules::addAllToTarget(rig.model(), selection, rig.id("Target"));
    QCOMPARE(added.size(), 2);
    QStringList names;
    const Template target = *rig.model().editableTemplate(rig.id("Target"));
    for (const Layer &layer : target.layers)
        names << layer.name;
    // Target keeps its own box first. A comes before C as in the list, C's layer has the draft's
    // name, and B is absent because it wasn't selected.
    QCOMPARE(names, (QStringList{"Target box", "A box", "C draft"}));
}

// When the open template is deleted too, nothing stays selected. When it survives, the selection
// falls back to it instead of becoming empty.
void SidebarRulesTest::deletingASelection_data()
{
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QStringList>("selectedAfter");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("the open template among them") << true << QStringList{} << QStringList{"C"};
    QTest::newRow("without the open template") << false << QStringList{"T"} << QStringList{"T", "C"};
}

void SidebarRulesTest::deletingASelection()
{
    QFETCH(bool, withTarget);
    QFETCH(QStringList, selectedAfter);
    QFETCH(QStringList, left);
    SidebarRig rig({"A", "T", "B", "C"});
    rig.selection.openTemplate(rig.id("T"));
    // Set after opening T, so this is the selection deleteSelection works on, whatever opening a
    // template did to it.
    rig.selection.setSelectedTemplateIDs(withTarget ? rig.ids({"A", "T", "B"}) : rig.ids({"A", "B"}));

    // The selection changes before the list does.
    QStringList order;
    // Both lambdas run straight away when their signal is emitted, as everything is on one thread,
    // so the list records the true order of the two changes.
    connect(&rig.selection, &EditorSelection::selectedTemplateIDsChanged, this,
            [&] { order << QStringLiteral("selection"); });
    connect(&rig.model(), &AppModel::templatesChanged, this, [&] { order << QStringLiteral("templates"); });
    TemplateCardRules::deleteSelection(rig.model(), rig.selection, rig.id("T"));
    // Unlike at(0), value(0) gives an empty string when no signal came, so the test fails with a
    // clear comparison instead of stopping on an index out of range.
    QCOMPARE(order.value(0), QStringLiteral("selection"));
    QVERIFY(order.contains(QStringLiteral("templates")));
    QCOMPARE(rig.selectedNames(), selectedAfter);
    QCOMPARE(rig.names(), left);
}

// The title that leads to the confirmation ends in an ellipsis, while the button that carries it
// out has none.
void SidebarRulesTest::multipleSelectionTexts()
{
    QCOMPARE(MultipleTemplatesRules::heading(2), QStringLiteral("2 Templates Selected"));
    QCOMPARE(MultipleTemplatesRules::deleteTitle(2), QStringLiteral("Delete 2 Templates\u2026"));
    QCOMPARE(MultipleTemplatesRules::confirmationTitle(2), QStringLiteral("Delete 2 templates?"));
    QCOMPARE(MultipleTemplatesRules::confirmationButton(2), QStringLiteral("Delete 2 Templates"));
    // The message tells the user where to look by quoting "Add from Library", the title of the
    // submenu checked in moreMenu. Renaming that entry means changing this text too.
    QCOMPARE(MultipleTemplatesRules::confirmationMessage(),
             QStringLiteral("This can't be undone. Built-in templates can be added back from \u22EF \u2192 Add from "
                            "Library."));
    QCOMPARE(MultipleTemplatesRules::hint(),
             QStringLiteral("Ctrl-click or Shift-click in the list to change the selection. Right-click for more "
                            "options."));
}

// Combining adds a template at the end of the list and keeps the originals. The selection then
// moves from A and C to the new template alone.
void SidebarRulesTest::combineSelectsTheNewTemplate()
{
    SidebarRig rig({"A", "B", "C"});
    rig.selection.setSelectedTemplateIDs(rig.ids({"C", "A"}));
    MultipleTemplatesRules::combine(rig.model(), rig.selection);
    QCOMPARE(rig.names(), (QStringList{"A", "B", "C", "Combined Template"}));
    QCOMPARE(rig.selectedNames(), QStringList{"Combined Template"});
    // It opens by the window's rule: a single template in no folder.
    QCOMPARE(rig.openName(), QStringLiteral("Combined Template"));
}

// Anything listening to templatesChanged may look up the selected ids, so the selection must be
// empty before the templates go; otherwise it would still hold ids that no longer exist.
void SidebarRulesTest::deleteAllEmptiesTheSelectionFirst()
{
    SidebarRig rig({"A", "B", "C"});
    rig.selection.setSelectedTemplateIDs(rig.ids({"A", "C"}));
    // Starting from false means the check also fails if the list never reports a change.
    bool selectionEmptyWhenListChanged = false;
    connect(&rig.model(), &AppModel::templatesChanged, this,
            [&] { selectionEmptyWhenListChanged = rig.selection.selectedTemplateIDs().isEmpty(); });
    MultipleTemplatesRules::deleteAll(rig.model(), rig.selection);
    QVERIFY(selectionEmptyWhenListChanged);
    QCOMPARE(rig.names(), QStringList{"B"});
    QVERIFY(rig.selection.selectedTemplateIDs().isEmpty());
}

// Creates only a QCoreApplication, so the rules tested here must work without a screen, widgets or
// a QGuiApplication. The .moc include after it is needed because the class with Q_OBJECT is
// declared in this source file rather than in a header.
QTEST_GUILESS_MAIN(SidebarRulesTest)
#include "tst_sidebarrules.moc"
