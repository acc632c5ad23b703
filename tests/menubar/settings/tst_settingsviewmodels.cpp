/*
 * Checks what the settings window would show and store by calling the functions behind it
 * directly, so no widget is created. Most tests come as a pair: the slot ending in _data fills a
 * table, and Qt Test then runs its partner once per row, which reads the columns back by name. The
 * status, picker, note and text tests pass plain values in and compare plain values out. The tests
 * of stored shortcuts build a fresh AppModelRig, change the model and then look at the model and
 * its fake settings store, so no row depends on what an earlier row left behind.
 */
#include "Quorvel/menubar/settings/CameraSettingsPicker.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"
#include "Quorvel/menubar/settings/ShortcutSettings.h"
#include "Quorvel/menubar/settings/VirtualCameraContent.h"
#include "tests/app/AppModelRig.h"

#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
using Kind = ExtensionStatus::Kind;
using Action = VirtualCameraAction;
using Row = ShortcutSettings::Row;

// The tables below carry these types as columns, and Qt Test handles column values through their
// meta types. The macro has to stand outside any namespace, so the block comes before the unnamed
// one.
Q_DECLARE_METATYPE(ExtensionStatus)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(CameraPickerList)
Q_DECLARE_METATYPE(UiColorRole)
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(Hotkey)

namespace {

// "title*" for a prominent button, "title!" for a destructive one.
QStringList described(const QList<VirtualCameraButton> &buttons)
{
    // Folding title and flags into one string lets a single list comparison cover wording,
    // emphasis and button order. The marks are appended in a fixed order, so a button with both
    // flags would read "title*!".
    QStringList out;
    for (const VirtualCameraButton &b : buttons)
        out << b.title + (b.prominent ? QStringLiteral("*") : QString())
                + (b.destructive ? QStringLiteral("!") : QString());
    return out;
}

// Kept apart from described() because the title doesn't tell the action: "Try Again", "Reinstall"
// and "Install Virtual Camera" are all expected to carry Action::install.
QList<Action> actions(const QList<VirtualCameraButton> &buttons)
{
    QList<Action> out;
    for (const VirtualCameraButton &b : buttons)
        out << b.action;
    return out;
}

// The values are key code, modifiers and display text, in that order.
const Hotkey ctrlAlt0{29, 0x900, QStringLiteral("\u2325\u23180")};
// The same key code and modifiers as ctrlAlt0 with another display text, for the row where a
// shortcut is recorded again and only its text differs.
const Hotkey ctrlAlt0OtherText{29, 0x900, QStringLiteral("something else")};
const Hotkey ctrlAltRight{124, 0x900, QStringLiteral("\u2325\u2318\u2192")};
const Hotkey ctrlAltLeft{123, 0x900, QStringLiteral("\u2325\u2318\u2190")};
// conflict() gives this key to two templates at once, to show which of them is named.
const Hotkey ctrl1{18, 0x100, QStringLiteral("\u23181")};
// Has no modifiers, and conflict() binds it to nothing, so it serves there as the free key.
const Hotkey f5{96, 0, QStringLiteral("F5")};

} // namespace

// What the settings window shows and writes, without widgets: the Virtual
// Camera section per extension state, the camera picker and mode note, the
// shortcut rows' conflict rule and the composed texts.
class TestSettingsViewModels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls private slots in the order they are declared. A slot ending in _data is no
    // test itself: it runs before the slot with the same name, so both names of a pair have to
    // change together.
    void statusTable_data();
    void statusTable();
    void detailOfEachStatus_data();
    void detailOfEachStatus();
    void systemReports_data();
    void systemReports();
    void runningFromInEveryStatus();
    void noButtonOpensASettingsPage();

    void cameraPicker_data();
    void cameraPicker();
    void cameraModeNote_data();
    void cameraModeNote();
    void cameraModeItems();

    void conflict_data();
    void conflict();
    void rowsBindTheirProperties();
    void failureWarning_data();
    void failureWarning();
    void failureWarningShowsLinuxNames();
};

void TestSettingsViewModels::statusTable_data()
{
    // Every row must stream one value per column, in this order and of exactly the column's type,
    // because Qt Test checks the types at run time. This is why QString() and the empty lists are
    // written out in full.
    QTest::addColumn<ExtensionStatus>("status");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<UiColorRole>("role");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QList<Action>>("actions");

    const QString triangle = QStringLiteral("exclamationmark.triangle.fill");
    // Installing is already offered while the status is still being checked. The empty symbol and
    // the role only fill their columns here, since a row with a spinner has neither compared.
    QTest::newRow("unknown") << ExtensionStatus(Kind::unknown) << true << QString() << UiColorRole::secondaryLabel
                             << QStringLiteral("Checking\u2026")
                             << QStringList{QStringLiteral("Install Virtual Camera*")}
                             << QList<Action>{Action::install};
    QTest::newRow("notInstalled") << ExtensionStatus(Kind::notInstalled) << false << triangle << UiColorRole::orange
                                  << QStringLiteral("Virtual camera not installed")
                                  << QStringList{QStringLiteral("Install Virtual Camera*")}
                                  << QList<Action>{Action::install};
    // The empty lists are expectations too: while an installation runs, no button may be offered.
    QTest::newRow("installing") << ExtensionStatus(Kind::installing) << true << QString() << UiColorRole::secondaryLabel
                                << QStringLiteral("Installing\u2026") << QStringList() << QList<Action>();
    // "Try Again" has no star here but has one in the failed row. The action is the same and only
    // the emphasis differs.
    QTest::newRow("needsApproval") << ExtensionStatus(Kind::needsApproval) << false
                                   << QStringLiteral("hand.raised.circle.fill") << UiColorRole::orange
                                   << QStringLiteral("Waiting for your approval")
                                   << QStringList{QStringLiteral("Try Again")} << QList<Action>{Action::install};
    // Reinstalling is the plain install action under another title. Only "Uninstall" is marked as
    // destructive, and it must come second.
    QTest::newRow("installed") << ExtensionStatus(Kind::installed) << false << QStringLiteral("checkmark.circle.fill")
                               << UiColorRole::green << QStringLiteral("Virtual camera ready")
                               << QStringList{QStringLiteral("Reinstall"), QStringLiteral("Uninstall!")}
                               << QList<Action>{Action::install, Action::uninstall};
    QTest::newRow("rebootRequired") << ExtensionStatus(Kind::rebootRequired) << false
                                    << QStringLiteral("arrow.clockwise.circle.fill") << UiColorRole::blue
                                    << QStringLiteral("Restart to finish") << QStringList() << QList<Action>();
    // Neither button installs here: the user can only open the app's folder or quit.
    QTest::newRow("wrongLocation") << ExtensionStatus(Kind::wrongLocation) << false << triangle << UiColorRole::orange
                                   << QStringLiteral("Open Quorvel from its installed location")
                                   << QStringList{QStringLiteral("Show App in the file manager*"),
                                                  QStringLiteral("Quit Quorvel")}
                                   << QList<Action>{Action::showInFileManager, Action::quit};
    // This status carries a message, so it comes from its factory and not from the bare kind. The
    // title stays general; the message itself is checked in detailOfEachStatus().
    QTest::newRow("failed") << ExtensionStatus::failed(QStringLiteral("It broke.")) << false << triangle
                            << UiColorRole::orange << QStringLiteral("Installation failed")
                            << QStringList{QStringLiteral("Try Again*")} << QList<Action>{Action::install};
}

void TestSettingsViewModels::statusTable()
{
    QFETCH(ExtensionStatus, status);
    QFETCH(bool, spinner);
    QFETCH(QString, symbol);
    QFETCH(UiColorRole, role);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    QFETCH(QList<Action>, actions);

    // No system report and no bundled build are passed, and the final true leaves out the line
    // with the program's path, so the result depends on the status alone.
    const VirtualCameraContent content = virtualCameraContent(status, std::nullopt, std::nullopt, true);
    QCOMPARE(content.showsSpinner, spinner);
    // The spinner takes the symbol's place, so the symbol and its role only count when there is no
    // spinner.
    if (!spinner) {
        QCOMPARE(content.symbol, symbol);
        QCOMPARE(content.symbolRole, role);
    }
    QCOMPARE(content.title, title);
    QCOMPARE(described(content.buttons), buttons);
    // The leading :: is needed because QFETCH has just declared a local variable named actions,
    // which hides the helper function of that name.
    QCOMPARE(::actions(content.buttons), actions);
    // The help texts aren't pinned word for word, but none may be empty. On failure the title
    // tells which button lacks one.
    for (const VirtualCameraButton &button : content.buttons)
        QVERIFY2(!button.help.isEmpty(), qPrintable(button.title));
}

void TestSettingsViewModels::detailOfEachStatus_data()
{
    QTest::addColumn<ExtensionStatus>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("connection");

    // The one status that may have neither a detail nor a connection, and so the one left out of
    // the last check in detailOfEachStatus().
    QTest::newRow("unknown: empty") << ExtensionStatus(Kind::unknown) << QString() << false;
    // The detail is empty on purpose: the flag tells the section to show the connection text there
    // instead, which this function isn't given.
    QTest::newRow("installed: the connection") << ExtensionStatus(Kind::installed) << QString() << true;
    // The apostrophe, the tags and the ampersand would show any escaping or stripping on the way
    // through.
    const QString message = QStringLiteral("Couldn't install the camera extension (error 1): <b>no</b> & more.");
    QTest::newRow("failed: its message, word for word") << ExtensionStatus::failed(message) << message << false;
    // The expected text comes from the status itself, so these rows pin that the detail is passed
    // on unchanged, not how it is worded.
    for (Kind kind :
         {Kind::notInstalled, Kind::installing, Kind::needsApproval, Kind::rebootRequired, Kind::wrongLocation})
        QTest::newRow(qPrintable(ExtensionStatus(kind).debugText()))
            << ExtensionStatus(kind) << ExtensionStatus(kind).detail() << false;
}

void TestSettingsViewModels::detailOfEachStatus()
{
    QFETCH(ExtensionStatus, status);
    QFETCH(QString, detail);
    QFETCH(bool, connection);
    const VirtualCameraContent content = virtualCameraContent(status, std::nullopt, std::nullopt, true);
    QCOMPARE(content.detail, detail);
    QCOMPARE(content.detailIsConnection, connection);
    // Needed because some rows take their expected text from detail(). If that came back empty,
    // both sides would be equal and the comparison above would still pass.
    if (!connection && status.kind() != Kind::unknown)
        QVERIFY(!content.detail.isEmpty());
}

void TestSettingsViewModels::systemReports_data()
{
    // The columns are optionals because an absent value and an empty one mean different things:
    // without a report there is no line at all, while an empty report still gives one.
    QTest::addColumn<std::optional<QString>>("systemInfo");
    QTest::addColumn<std::optional<QString>>("bundledBuild");
    QTest::addColumn<std::optional<QString>>("line");

    const QString on = QStringLiteral("Build 7 \u00B7 switched on");
    // A known build alone isn't enough: without a system report the line is absent, even though
    // build 7 is at hand.
    QTest::newRow("no report yet") << std::optional<QString>() << std::optional<QString>(QStringLiteral("7"))
                                   << std::optional<QString>();
    QTest::newRow("report and build") << std::optional<QString>(on) << std::optional<QString>(QStringLiteral("7"))
                                      << std::optional<QString>(QStringLiteral(
                                             "The system reports: Build 7 \u00B7 switched on \u00B7 this app has "
                                             "build 7"));
    QTest::newRow("report without a build in this installation")
        << std::optional<QString>(on) << std::optional<QString>()
        << std::optional<QString>(QStringLiteral("The system reports: Build 7 \u00B7 switched on"));
    QTest::newRow("not installed") << std::optional<QString>(QStringLiteral("Not installed"))
                                   << std::optional<QString>(QStringLiteral("12"))
                                   << std::optional<QString>(QStringLiteral(
                                          "The system reports: Not installed \u00B7 this app has build 12"));
    // The optional holds a value here, though an empty one, so the fixed opening words appear with
    // nothing after them.
    QTest::newRow("an empty report is still a report")
        << std::optional<QString>(QString()) << std::optional<QString>()
        << std::optional<QString>(QStringLiteral("The system reports: "));
}

void TestSettingsViewModels::systemReports()
{
    QFETCH(std::optional<QString>, systemInfo);
    QFETCH(std::optional<QString>, bundledBuild);
    QFETCH(std::optional<QString>, line);
    // The line is composed directly first and then read from the section's content under three
    // statuses, so both ways must give the same words.
    QCOMPARE(SettingsTexts::systemReports(systemInfo, bundledBuild), line);
    // Shown in every state alike.
    for (Kind kind : {Kind::unknown, Kind::installed, Kind::rebootRequired})
        QCOMPARE(virtualCameraContent(ExtensionStatus(kind), systemInfo, bundledBuild, true).systemReports, line);
}

void TestSettingsViewModels::runningFromInEveryStatus()
{
    // The list is written by hand: a kind added to the enum must be added here and in
    // noButtonOpensASettingsPage(), or neither test will cover it.
    for (Kind kind : {Kind::unknown, Kind::notInstalled, Kind::installing, Kind::needsApproval, Kind::installed,
                      Kind::rebootRequired, Kind::wrongLocation, Kind::failed}) {
        // The failed kind needs a message, so it goes through its factory. The text "x" has no
        // part in what is checked.
        const ExtensionStatus status
            = kind == Kind::failed ? ExtensionStatus::failed(QStringLiteral("x")) : ExtensionStatus(kind);
        // Only the last argument changes between the two checks: false must show the line and true
        // must hide it, whatever the status.
        QVERIFY2(virtualCameraContent(status, std::nullopt, std::nullopt, false).showsRunningFrom,
                 qPrintable(status.debugText()));
        QVERIFY2(!virtualCameraContent(status, std::nullopt, std::nullopt, true).showsRunningFrom,
                 qPrintable(status.debugText()));
    }
    // The path follows the fixed words as it is, neither shortened nor quoted. Fitting it into the
    // window is left to the label.
    QCOMPARE(SettingsTexts::runningFrom(QStringLiteral("/home/ada/quorvel/bin/quorvel")),
             QStringLiteral("Running from: /home/ada/quorvel/bin/quorvel"));
}

void TestSettingsViewModels::noButtonOpensASettingsPage()
{
    // Linux has no settings page for the extension: none of the buttons that
    // would open one is offered, and no text sends the user to one.
    for (Kind kind : {Kind::unknown, Kind::notInstalled, Kind::installing, Kind::needsApproval, Kind::installed,
                      Kind::rebootRequired, Kind::wrongLocation, Kind::failed}) {
        const ExtensionStatus status
            = kind == Kind::failed ? ExtensionStatus::failed(QStringLiteral("x")) : ExtensionStatus(kind);
        for (const VirtualCameraButton &button : virtualCameraContent(status, {}, {}, false).buttons) {
            for (const QString &text : {button.title, button.help}) {
                // Case is ignored here, so "settings" inside a sentence is caught as well as the
                // title form.
                QVERIFY2(!text.contains(QStringLiteral("Settings"), Qt::CaseInsensitive), qPrintable(text));
                // These words are matched with their capitals, so an ordinary lower-case word such
                // as "machine" doesn't count as "Mac".
                for (const char *word : {"macOS", "Mac", "Finder", "Applications"})
                    QVERIFY2(!text.contains(QLatin1String(word)), qPrintable(text));
            }
        }
    }
}

void TestSettingsViewModels::cameraPicker_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("index");

    // The empty third text is the divider. It takes up an index like any other item, so "No
    // camera" sits at 3 and not at 2.
    const QStringList listed{QStringLiteral("Desk Camera"), QStringLiteral("Room Camera"), QString(),
                             QStringLiteral("No camera (overlay only)")};
    QTest::newRow("a listed camera") << roomCamera << listed << 1;
    // The id is written out as text here, while cameraPicker() compares the last item's value with
    // CameraInfo::noCameraID(). The two have to agree.
    QTest::newRow("no camera") << QStringLiteral("__none__") << listed << 3;
    // Nothing chosen yet: the overlays are on black, as "No camera" says.
    QTest::newRow("nothing chosen yet") << QString() << listed << 3;
    // A stored camera that isn't plugged in adds no item and selects none: the list keeps its four
    // entries and the index is -1, not a fallback to the first camera.
    QTest::newRow("unplugged: no entry of its own") << QStringLiteral("usb-Gone-video-index0") << listed << -1;
}

void TestSettingsViewModels::cameraPicker()
{
    QFETCH(QString, selected);
    QFETCH(QStringList, texts);
    QFETCH(int, index);
    const QList<CameraInfo> cameras{{deskCamera, QStringLiteral("Desk Camera")},
                                    {roomCamera, QStringLiteral("Room Camera")}};
    const CameraPickerList list = settingsCameraPicker(cameras, selected);
    QStringList shown;
    for (const CameraPickerItem &item : list.items)
        shown << item.text;
    QCOMPARE(shown, texts);
    QCOMPARE(list.selectedIndex, index);
    // The comparison of the texts comes first on purpose. QCOMPARE leaves the test when it fails,
    // so at(2), last() and first() are only reached with all four items present.
    QCOMPARE(list.items.at(2).kind, CameraPickerItem::Kind::divider);
    QCOMPARE(list.items.last().value, CameraInfo::noCameraID());
    QCOMPARE(list.items.first().value, deskCamera);
}

void TestSettingsViewModels::cameraModeNote_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("effectsPossible");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<UiColorRole>("role");

    const QString note = QStringLiteral("1920\u00D71080, standard mode");
    // An empty note means no row, whether effects are possible or not. The role in these two rows
    // only fills its column.
    QTest::newRow("no format yet") << QString() << false << false << UiColorRole::secondaryLabel;
    QTest::newRow("no format yet, effects") << QString() << true << false << UiColorRole::secondaryLabel;
    QTest::newRow("effect-free") << note << false << true << UiColorRole::secondaryLabel;
    QTest::newRow("effects possible: orange") << note << true << true << UiColorRole::orange;
}

void TestSettingsViewModels::cameraModeNote()
{
    QFETCH(QString, note);
    QFETCH(bool, effectsPossible);
    QFETCH(bool, shown);
    QFETCH(UiColorRole, role);
    // The quorvel:: is needed because this slot has the same name as the function and would hide
    // it inside the class, in spite of the using directive. cameraModeItems() needs it for the
    // same reason.
    const std::optional<CameraModeNote> row = quorvel::cameraModeNote(note, effectsPossible);
    QCOMPARE(row.has_value(), shown);
    // A missing note has nothing more to check, and reading through an empty optional would be
    // undefined behaviour.
    if (row) {
        QCOMPARE(row->text, note);
        QCOMPARE(row->role, role);
    }
}

void TestSettingsViewModels::cameraModeItems()
{
    const QList<CameraModeItem> items = quorvel::cameraModeItems();
    // The count is checked before the indexing below, since a failed comparison ends the test
    // there.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].mode, AppModel::CameraMode::automatic);
    QCOMPARE(items[0].text, QStringLiteral("Only while a call app is using Quorvel"));
    QCOMPARE(items[1].mode, AppModel::CameraMode::alwaysOn);
    QCOMPARE(items[1].text, QStringLiteral("Always on"));
}

void TestSettingsViewModels::conflict_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<Hotkey>("candidate");
    QTest::addColumn<std::optional<QString>>("name");

    // Clear Ctrl+Alt+0, next Ctrl+Alt+→, previous Ctrl+Alt+←; templates
    // "Lower Third" and "Also Ctrl+1" both on Ctrl+1.
    const auto none = std::optional<QString>();
    // A row never conflicts with itself: clear already holds these keys, so recording them again
    // names nobody. The variable none has the column's full type, which a bare std::nullopt
    // wouldn't have.
    QTest::newRow("own shortcut again (display differs)") << Row::clear << ctrlAlt0OtherText << none;
    QTest::newRow("own next again") << Row::next << ctrlAltRight << none;
    // The name for a conflict is "No Overlay", with a capital O, while the same row is labelled
    // "No overlay" in rowsBindTheirProperties(). They are two separate texts.
    QTest::newRow("clear's keys in next")
        << Row::next << ctrlAlt0 << std::optional<QString>(QStringLiteral("No Overlay"));
    QTest::newRow("previous's keys in clear")
        << Row::clear << ctrlAltLeft << std::optional<QString>(QStringLiteral("Previous Template"));
    QTest::newRow("next's keys in previous")
        << Row::previous << ctrlAltRight << std::optional<QString>(QStringLiteral("Next Template"));
    // Both templates hold this key, and the one that comes first in the list given to
    // startedWith() is named.
    QTest::newRow("a template's, the first of two")
        << Row::previous << ctrl1 << std::optional<QString>(QStringLiteral("Lower Third"));
    QTest::newRow("a free key") << Row::clear << f5 << none;
}

void TestSettingsViewModels::conflict()
{
    QFETCH(Row, row);
    QFETCH(Hotkey, candidate);
    QFETCH(std::optional<QString>, name);

    AppModelRig rig;
    Template lower = named(QStringLiteral("Lower Third"));
    // The templates get their keys before the model starts, so they are part of its list from the
    // beginning. The three shortcut rows are set through the model afterwards.
    lower.hotkey = ctrl1;
    Template second = named(QStringLiteral("Also Ctrl+1"));
    second.hotkey = ctrl1;
    AppModel &model = rig.startedWith({lower, second});
    model.setClearHotkey(ctrlAlt0);
    model.setNextHotkey(ctrlAltRight);
    model.setPreviousHotkey(ctrlAltLeft);
    // The candidate is only asked about and never set, so the model still holds the old keys when
    // the answer is made.
    QCOMPARE(ShortcutSettings::conflict(model, row, candidate), name);
}

void TestSettingsViewModels::rowsBindTheirProperties()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    const QList<ShortcutSettings::RowInfo> rows = ShortcutSettings::rows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].label, QStringLiteral("No overlay"));
    QCOMPARE(rows[1].label, QStringLiteral("Next template"));
    QCOMPARE(rows[2].label, QStringLiteral("Previous template"));

    // After next is set, clear must still be empty. A mix-up between the rows would show at this
    // point, while the others have no value yet.
    ShortcutSettings::setValue(model, Row::next, f5);
    QCOMPARE(model.nextHotkey(), std::optional<Hotkey>(f5));
    QCOMPARE(model.clearHotkey(), std::optional<Hotkey>());
    QCOMPARE(ShortcutSettings::value(model, Row::next), std::optional<Hotkey>(f5));
    ShortcutSettings::setValue(model, Row::previous, ctrl1);
    QCOMPARE(model.previousHotkey(), std::optional<Hotkey>(ctrl1));
    ShortcutSettings::setValue(model, Row::clear, ctrlAlt0);
    QCOMPARE(model.clearHotkey(), std::optional<Hotkey>(ctrlAlt0));
    // Setting no value is how a row is cleared. The key then has to vanish from the store, not
    // stay there with an empty value.
    ShortcutSettings::setValue(model, Row::next, std::nullopt);
    QCOMPARE(model.nextHotkey(), std::optional<Hotkey>());
    // Written through the model's setter: stored at once.
    QVERIFY(!rig.fakes.settings.contains(AppSettingsKeys::nextHotkey));
    // Clearing next must not take the neighbouring entry with it.
    QVERIFY(rig.fakes.settings.contains(AppSettingsKeys::clearHotkey));
}

void TestSettingsViewModels::failureWarning_data()
{
    QTest::addColumn<QStringList>("displays");
    QTest::addColumn<std::optional<QString>>("warning");

    // Without failures there is no warning at all, which is not the same as an empty one.
    QTest::newRow("none") << QStringList() << std::optional<QString>();
    QTest::newRow("one: it") << QStringList{QStringLiteral("Ctrl+Alt+0")}
                             << std::optional<QString>(QStringLiteral("Couldn't register Ctrl+Alt+0 \u2013 another app "
                                                                      "may be using it."));
    // The names are joined with a comma and a space, and from two names on the sentence ends in
    // "them" instead of "it".
    QTest::newRow("two: them") << QStringList{QStringLiteral("Ctrl+Alt+0"), QStringLiteral("F5")}
                               << std::optional<QString>(QStringLiteral("Couldn't register Ctrl+Alt+0, F5 \u2013 "
                                                                        "another app may be using them."));
    QTest::newRow("three: them") << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
                                 << std::optional<QString>(QStringLiteral("Couldn't register A, B, C \u2013 another "
                                                                          "app may be using them."));
}

void TestSettingsViewModels::failureWarning()
{
    QFETCH(QStringList, displays);
    QFETCH(std::optional<QString>, warning);
    QCOMPARE(SettingsTexts::failedHotkeysWarning(displays), warning);
}

void TestSettingsViewModels::failureWarningShowsLinuxNames()
{
    AppModelRig rig;
    // The fake refuses by key code and modifiers, without the display text. The list has to be in
    // place before the model tries to register either key.
    rig.fakes.hotkeys.refused = {{ctrlAlt0.keyCode, ctrlAlt0.modifiers}, {f5.keyCode, f5.modifiers}};
    AppModel &model = rig.started();
    // The refusals are set up, but neither key has been assigned yet, so there is nothing to warn
    // about.
    QCOMPARE(ShortcutSettings::failureWarning(model), std::optional<QString>());
    model.setClearHotkey(ctrlAlt0);
    // The display text stored in ctrlAlt0 is made of symbols, yet the warning reads "Ctrl+Alt+0",
    // so that text isn't what gets shown.
    QCOMPARE(
        ShortcutSettings::failureWarning(model),
        std::optional<QString>(QStringLiteral("Couldn't register Ctrl+Alt+0 \u2013 another app may be using it.")));
    // A second failure joins the first and doesn't replace it, and the clear shortcut stays in
    // front of next.
    model.setNextHotkey(f5);
    QCOMPARE(ShortcutSettings::failureWarning(model),
             std::optional<QString>(QStringLiteral("Couldn't register Ctrl+Alt+0, F5 \u2013 another app may be "
                                                   "using them.")));
}

// The class is declared in a .cpp file, so the code moc generates for it has to be included below,
// after the class is complete.
QTEST_MAIN(TestSettingsViewModels)
#include "tst_settingsviewmodels.moc"
