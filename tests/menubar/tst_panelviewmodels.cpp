// The panel's rules without widgets: the pill, the extension row, the camera
// picker's entries, the template groups and the texts built from names.

#include "Quorvel/app/ExtensionTexts.h"
#include "Quorvel/menubar/CameraPickerItems.h"
#include "Quorvel/menubar/ExtensionRowContent.h"
#include "Quorvel/menubar/PanelTexts.h"
#include "Quorvel/menubar/StatusPillContent.h"
#include "Quorvel/menubar/TemplateGroups.h"
#include "Quorvel/model/HotkeyText.h"
#include "tools/fakes/BridgeStates.h"

#include <QtTest>

using namespace quorvel;
using Kind = ExtensionStatus::Kind;
using quorvel::testing::bridgeState;
using quorvel::testing::Reach;
using ItemKind = CameraPickerItem::Kind;

// Checks the functions that turn plain state into what the panel shows: a client count and bridge
// state into a pill, an extension status into a row, cameras and a stored id into picker entries,
// templates into groups, and a count into a body mode. They are called directly with values,
// without a view or an application model. Most tests are a table and a body: the _data() slot
// fills rows and Qt Test runs the body once per row. The types registered here serve as column
// types, which QTest::addColumn() needs to be known to the meta-type system.
Q_DECLARE_METATYPE(ExtensionStatus)
Q_DECLARE_METATYPE(ExtensionRowAction)
Q_DECLARE_METATYPE(PillState)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The names of HotkeyCenter without a keyboard layout.
const ShortcutNames linuxNames = [](const Hotkey &hotkey) {
    // Both forms of the label, the list of keys and the joined text, come from the same Hotkey.
    // Passing this function to panelGroups() keeps the expected names independent of a desktop's
    // keyboard layout.
    return ShortcutLabel{HotkeyText::keys(hotkey), HotkeyText::text(hotkey)};
};

// Ids and names are different strings, so a picker entry that stored the name in place of the id
// would fail cameraPicker().
const QString desk = QStringLiteral("usb-Desk-video-index0");
const QString room = QStringLiteral("usb-Room-video-index0");
// The order matters to the picker rows: Desk is entry 0 and Room is entry 1.
const QList<CameraInfo> twoCameras{{desk, QStringLiteral("Desk Camera")}, {room, QStringLiteral("Room Camera")}};

// Without a second argument the template has no folder and is unfiled. Passing QString() files it
// in a folder whose name is empty, which is a different case; the optional keeps the two apart.
Template named(const QString &name, std::optional<QString> folder = std::nullopt)
{
    Template tpl(name);
    tpl.folder = std::move(folder);
    return tpl;
}

// "title: a, b | Folder: c" for comparing groups at a glance; a folder's
// title is marked so that the folder "" and the unfiled group differ.
QString describe(const QList<TemplateGroup> &groups)
{
    QStringList parts;
    for (const TemplateGroup &group : groups) {
        QStringList names;
        for (const TemplateTile &tile : group.tiles)
            names << tile.name;
        // For the unfiled group a dash stands in and its title is left out, so these strings say
        // nothing about that title. Two groups read, for example, "-: A, B | [Work]: W1"; an empty
        // list gives an empty string.
        parts << (group.isFolder ? QStringLiteral("[") + group.title + QStringLiteral("]") : QStringLiteral("-"))
                + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Qt Test pairs the slots by name: pill_data() runs first, then pill() runs for each row it made.
// groupsCarryShortcutsAndIds() and builtTexts() have no table and run once. Renaming one half of a
// pair breaks the link.
class TestPanelViewModels : public QObject {
    Q_OBJECT
private slots:
    void pill_data();
    void pill();
    void extensionRow_data();
    void extensionRow();
    void cameraPicker_data();
    void cameraPicker();
    void groups_data();
    void groups();
    void groupsCarryShortcutsAndIds();
    void bodyMode_data();
    void bodyMode();
    void builtTexts();
};

// The rows fix an order of precedence. A count above zero gives live, whatever the other two
// values say; without one, a missing connection gives offline; then bridges that reach nothing
// give hidden; what is left is ready. So 1 client with Reach::neither is live, while 0 clients
// with the same bridges and a connection are hidden.
void TestPanelViewModels::pill_data()
{
    QTest::addColumn<std::optional<qint64>>("clients");
    QTest::addColumn<bool>("sinkConnected");
    QTest::addColumn<std::optional<vcam::BridgeState>>("bridges");
    QTest::addColumn<PillState>("expected");
    // Constants of the full optional type are needed because a row's values must match the column
    // types exactly. A bare std::nullopt has a type of its own and wouldn't fit.
    const std::optional<qint64> unknown;
    const std::optional<vcam::BridgeState> unsaid;
    QTest::newRow("not connected") << unknown << false << unsaid << PillState::offline;
    // An unknown count doesn't hold back ready: being connected is enough as long as the bridges
    // say nothing against it.
    QTest::newRow("connected, count unknown") << unknown << true << unsaid << PillState::ready;
    QTest::newRow("connected, no clients") << std::optional<qint64>(0) << true << unsaid << PillState::ready;
    QTest::newRow("one client") << std::optional<qint64>(1) << true << unsaid << PillState::live;
    QTest::newRow("three clients") << std::optional<qint64>(3) << true << unsaid << PillState::live;
    // A count is only read while connected; a stale one still means live.
    QTest::newRow("clients without connection") << std::optional<qint64>(1) << false << unsaid << PillState::live;
    // Live needs a count above zero, not just one that differs from zero, so -1 is treated like no
    // clients.
    QTest::newRow("count below zero") << std::optional<qint64>(-1) << true << unsaid << PillState::ready;
    // Ready only while some program can open the camera.
    const std::optional<qint64> none(0);
    // One way in is enough: either bridge alone gives the same state as both together.
    QTest::newRow("PipeWire only") << none << true << std::optional(bridgeState(Reach::pipeWireOnly))
                                   << PillState::ready;
    QTest::newRow("loopback only") << none << true << std::optional(bridgeState(Reach::loopbackOnly))
                                   << PillState::ready;
    QTest::newRow("both") << none << true << std::optional(bridgeState(Reach::both)) << PillState::ready;
    QTest::newRow("neither") << none << true << std::optional(bridgeState(Reach::neither)) << PillState::hidden;
    QTest::newRow("neither, count unknown")
        << unknown << true << std::optional(bridgeState(Reach::neither)) << PillState::hidden;
    QTest::newRow("neither, read anyway")
        << std::optional<qint64>(1) << true << std::optional(bridgeState(Reach::neither)) << PillState::live;
    QTest::newRow("neither, not connected")
        << unknown << false << std::optional(bridgeState(Reach::neither)) << PillState::offline;
}

void TestPanelViewModels::pill()
{
    QFETCH(std::optional<qint64>, clients);
    QFETCH(bool, sinkConnected);
    QFETCH(std::optional<vcam::BridgeState>, bridges);
    QFETCH(PillState, expected);
    QCOMPARE(pillState(clients, sinkConnected, bridges), expected);

    // Built from the expected state, not from the computed one, so the texts and colours are
    // checked independently of pillState(). States that occur in several rows are simply checked
    // again.
    const StatusPillContent content = statusPillContent(expected);
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a state is added.
    switch (expected) {
    case PillState::live:
        QCOMPARE(content.label, QStringLiteral("LIVE"));
        QCOMPARE(content.dot, UiColorRole::red);
        // Live is the one state with a tint. The others leave the optional empty, and the dot
        // alone carries their colour.
        QCOMPARE(content.tint, std::optional(UiColorRole::red));
        QCOMPARE(content.toolTip, QStringLiteral("A call app is showing the Quorvel camera right now"));
        break;
    case PillState::ready:
        QCOMPARE(content.label, QStringLiteral("Ready"));
        QCOMPARE(content.dot, UiColorRole::green);
        QVERIFY(!content.tint);
        QCOMPARE(content.toolTip,
                 QStringLiteral("The virtual camera is ready \u2013 choose \u201CQuorvel\u201D in your call app"));
        break;
    case PillState::hidden:
        QCOMPARE(content.label, QStringLiteral("Hidden"));
        QCOMPARE(content.dot, UiColorRole::orange);
        QVERIFY(!content.tint);
        QCOMPARE(content.toolTip,
                 QStringLiteral("No call app can see the Quorvel camera yet \u2013 Settings say what it needs"));
        break;
    case PillState::offline:
        QCOMPARE(content.label, QStringLiteral("Offline"));
        QCOMPARE(content.dot, UiColorRole::secondaryLabel);
        QVERIFY(!content.tint);
        QCOMPARE(content.toolTip, QStringLiteral("The virtual camera isn't connected yet"));
        break;
    }
    // The opacity belongs to the type and not to one state, hence the check outside the switch.
    QCOMPARE(StatusPillContent::tintOpacity, 0.35);
}

// Two statuses hide the row: unknown and installed. Among the visible ones, an action is offered
// for a missing or failed installation (install) and for a pending approval (open the settings);
// the rest just inform.
void TestPanelViewModels::extensionRow_data()
{
    QTest::addColumn<ExtensionStatus>("status");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<QString>("title");
    QTest::addColumn<ExtensionRowAction>("action");
    // The tags and the ampersand have to arrive in the row's detail unchanged, so nothing may be
    // escaped at this level.
    const QString message = QStringLiteral("Couldn't install the camera extension (error 1): <b>Disk</b> & full");
    QTest::newRow("unknown") << ExtensionStatus(Kind::unknown) << false << false << QString()
                             << ExtensionRowAction::none;
    QTest::newRow("not installed") << ExtensionStatus(Kind::notInstalled) << true << false
                                   << QStringLiteral("Virtual camera not installed") << ExtensionRowAction::install;
    // The one row with a spinner. It offers no action, so the row can't start a second
    // installation while one is running.
    QTest::newRow("installing") << ExtensionStatus(Kind::installing) << true << true
                                << QStringLiteral("Installing\u2026") << ExtensionRowAction::none;
    QTest::newRow("needs approval") << ExtensionStatus(Kind::needsApproval) << true << false
                                    << QStringLiteral("Waiting for your approval")
                                    << ExtensionRowAction::openApprovalSettings;
    QTest::newRow("installed") << ExtensionStatus(Kind::installed) << false << false << QString()
                               << ExtensionRowAction::none;
    QTest::newRow("reboot required") << ExtensionStatus(Kind::rebootRequired) << true << false
                                     << QStringLiteral("Restart to finish") << ExtensionRowAction::none;
    QTest::newRow("wrong location") << ExtensionStatus(Kind::wrongLocation) << true << false
                                    << QStringLiteral("Open Quorvel from its installed location")
                                    << ExtensionRowAction::none;
    // The title is a fixed text, and the message goes into the detail. The action is the same as
    // for "not installed", so the user can try again.
    QTest::newRow("failed") << ExtensionStatus::failed(message) << true << false
                            << QStringLiteral("Installation failed") << ExtensionRowAction::install;
}

void TestPanelViewModels::extensionRow()
{
    QFETCH(ExtensionStatus, status);
    QFETCH(bool, visible);
    QFETCH(bool, spinner);
    QFETCH(QString, title);
    QFETCH(ExtensionRowAction, action);

    const ExtensionRowContent content = extensionRowContent(status);
    QCOMPARE(content.visible, visible);
    QCOMPARE(content.showsSpinner, spinner);
    QCOMPARE(content.title, title);
    // Checked before the hidden rows leave the test, so the function is covered for unknown and
    // installed too. For a visible row the content has to carry the same action.
    QCOMPARE(extensionRowAction(status), action);
    if (!visible) {
        // A hidden row has to compare equal to default content, so it can't keep a title or action
        // from another status.
        QCOMPARE(content, ExtensionRowContent{});
        return;
    }
    QCOMPARE(content.action, action);
    // The detail is the status's help sentence; a failure's own message.
    QCOMPARE(content.detail, status.kind() == Kind::failed ? status.message() : ExtensionTexts::detail(status.kind()));
    QVERIFY(!content.detail.isEmpty());
}

// Cameras come first in the order given, then an entry for a stored camera that isn't listed, then
// the divider and "No camera". selectedIndex counts the divider as an entry: with two cameras
// these are 0 and 1, the divider is 2 and "No camera" is 3.
void TestPanelViewModels::cameraPicker_data()
{
    QTest::addColumn<QList<CameraInfo>>("cameras");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("selectedIndex");
    const QString divider = QStringLiteral("---");
    const QString none = QStringLiteral("No camera (overlay only)");
    // Nothing chosen: the output has no camera, and says so.
    QTest::newRow("nothing chosen yet") << twoCameras << QString()
                                        << QStringList{QStringLiteral("Desk Camera"), QStringLiteral("Room Camera"),
                                                       divider, none}
                                        << 3;
    // The divider stays even with no camera above it, so "No camera" is at 1, not 0.
    QTest::newRow("fresh install, no camera listed")
        << QList<CameraInfo>{} << QString() << QStringList{divider, none} << 1;
    QTest::newRow("listed camera") << twoCameras << room
                                   << QStringList{QStringLiteral("Desk Camera"), QStringLiteral("Room Camera"), divider,
                                                  none}
                                   << 1;
    // Room is stored but only Desk is listed. The missing camera gets an entry behind the listed
    // ones, here at 1, and stays selected, so unplugging doesn't change the choice. The function
    // receives just the id of that camera, hence the general text.
    QTest::newRow("unplugged camera") << QList<CameraInfo>{twoCameras.first()} << room
                                      << QStringList{QStringLiteral("Desk Camera"),
                                                     QStringLiteral("Disconnected camera"), divider, none}
                                      << 1;
    QTest::newRow("unknown id, no cameras") << QList<CameraInfo>{} << QStringLiteral("gone")
                                            << QStringList{QStringLiteral("Disconnected camera"), divider, none} << 0;
    // "__none__" isn't in the camera list either, but it is a choice of its own and must not
    // produce a "Disconnected camera" entry.
    QTest::newRow("no camera") << twoCameras << QStringLiteral("__none__")
                               << QStringList{QStringLiteral("Desk Camera"), QStringLiteral("Room Camera"), divider,
                                              none}
                               << 3;
    QTest::newRow("no camera, none listed")
        << QList<CameraInfo>{} << QStringLiteral("__none__") << QStringList{divider, none} << 1;
}

void TestPanelViewModels::cameraPicker()
{
    QFETCH(QList<CameraInfo>, cameras);
    QFETCH(QString, selected);
    QFETCH(QStringList, texts);
    QFETCH(int, selectedIndex);

    const CameraPickerList list = cameraPickerItems(cameras, selected);
    QStringList shown;
    // A divider is written as "---" whatever text it carries, so the expected lists can show where
    // it stands.
    for (const CameraPickerItem &item : list.items)
        shown << (item.kind == ItemKind::divider ? QStringLiteral("---") : item.text);
    QCOMPARE(shown, texts);
    QCOMPARE(list.selectedIndex, selectedIndex);
    // Every entry stores what it names: a camera its id, the disconnected
    // entry the stored id, the last entry "__none__".
    for (const CameraPickerItem &item : list.items) {
        switch (item.kind) {
        case ItemKind::camera:
            // Id and name must match in the same camera. Checking them separately would let an
            // entry pass that pairs Desk's id with Room's name.
            QVERIFY(std::any_of(cameras.cbegin(), cameras.cend(),
                                [&](const CameraInfo &c) { return c.id == item.value && c.name == item.text; }));
            break;
        case ItemKind::disconnected:
            QCOMPARE(item.value, selected);
            break;
        case ItemKind::divider:
            QVERIFY(item.value.isEmpty());
            break;
        case ItemKind::noCamera:
            QCOMPARE(item.value, QStringLiteral("__none__"));
            break;
        }
    }
    // last() needs a list that isn't empty. That holds here, because the expected texts of each
    // row end with "No camera" and the comparison above has passed.
    QCOMPARE(list.items.last().kind, ItemKind::noCamera);
}

void TestPanelViewModels::groups_data()
{
    QTest::addColumn<QList<Template>>("templates");
    QTest::addColumn<QString>("expected");
    const QString work = QStringLiteral("Work");
    const QString home = QStringLiteral("Home");
    // No templates means no groups at all. An empty unfiled group would print as "-: " and fail
    // here.
    QTest::newRow("none") << QList<Template>{} << QString();
    QTest::newRow("unfiled only") << QList<Template>{named("A"), named("B")} << QStringLiteral("-: A, B");
    // Traced: W1 opens Work, A is unfiled, H1 opens Home, W2 joins Work, B is unfiled. The unfiled
    // ones move to the front, and Work stays before Home because it appeared first.
    QTest::newRow("unfiled first, folders by first appearance")
        << QList<Template>{named("W1", work), named("A"), named("H1", home), named("W2", work), named("B")}
        << QStringLiteral("-: A, B | [Work]: W1, W2 | [Home]: H1");
    // With nothing unfiled there is no leading "-" group; the list starts with a folder.
    QTest::newRow("every template in a folder")
        << QList<Template>{named("H1", home), named("W1", work)} << QStringLiteral("[Home]: H1 | [Work]: W1");
    // The title alone may not tell such a folder from the unfiled templates, so isFolder has to.
    QTest::newRow("a folder named \"\" is not the unfiled group")
        << QList<Template>{named("E1", QString()), named("A"), named("E2", QString())}
        << QStringLiteral("-: A | []: E1, E2");
    // Names are neither trimmed nor case-folded: "Work", "work" and "Work " are three folders.
    QTest::newRow("folder names compare exactly")
        << QList<Template>{named("W1", work), named("w1", QStringLiteral("work")), named("W2", QStringLiteral("Work "))}
        << QStringLiteral("[Work]: W1 | [work]: w1 | [Work ]: W2");
}

void TestPanelViewModels::groups()
{
    QFETCH(QList<Template>, templates);
    QFETCH(QString, expected);
    const QList<TemplateGroup> groups = panelGroups(templates, linuxNames);
    QCOMPARE(describe(groups), expected);
    // Grouping only rearranges. A template that was dropped or put into two groups would change
    // this count.
    QCOMPARE(tileCount(groups), templates.size());
    // Groups are told apart by (folder or not, title).
    for (qsizetype i = 0; i < groups.size(); ++i)
        for (qsizetype j = i + 1; j < groups.size(); ++j)
            QVERIFY(groups[i].isFolder != groups[j].isFolder || groups[i].title != groups[j].title);
}

void TestPanelViewModels::groupsCarryShortcutsAndIds()
{
    Template withKeys = named(QStringLiteral("Keys"));
    // As the recorder stores it; tiles show the names of the desktop's keys.
    withKeys.hotkey = Hotkey{18, 0x100, QStringLiteral("\u23181")};
    const Template without = named(QStringLiteral("None"));
    const QList<TemplateGroup> groups = panelGroups({withKeys, without}, linuxNames);
    QCOMPARE(groups.size(), 1);
    // The whole tile is compared: id, name and label. A template without a hotkey gives an empty
    // optional, not an empty label.
    QCOMPARE(groups[0].tiles[0],
             (TemplateTile{withKeys.id, withKeys.name,
                           ShortcutLabel{{QStringLiteral("Ctrl"), QStringLiteral("1")}, QStringLiteral("Ctrl+1")}}));
    QCOMPARE(groups[0].tiles[1], (TemplateTile{without.id, without.name, std::nullopt}));

    // What a tile does not show leaves the groups equal, so no tile is rebuilt.
    Template edited = withKeys;
    // The copy keeps its id, so the two groupings can be equal. Layers and duration both change;
    // if either reached the tile, the comparison would fail.
    edited.layers << Layer();
    edited.transitionDuration = 2;
    QCOMPARE(panelGroups({edited, without}, linuxNames), groups);
    edited.name = QStringLiteral("Renamed");
    // The counterpart to the check above: an equality that ignored the name as well would pass
    // that one but fail here.
    QVERIFY(panelGroups({edited, without}, linuxNames) != groups);
}

// The steps that matter are from 0 to 1 and from 8 to 9. The row with 40 shows that a long list
// brings no further mode.
void TestPanelViewModels::bodyMode_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<TemplateBodyMode>("expected");
    QTest::newRow("0") << 0 << TemplateBodyMode::empty;
    QTest::newRow("1") << 1 << TemplateBodyMode::grid;
    QTest::newRow("8") << 8 << TemplateBodyMode::grid;
    QTest::newRow("9") << 9 << TemplateBodyMode::scrollingGrid;
    QTest::newRow("40") << 40 << TemplateBodyMode::scrollingGrid;
}

void TestPanelViewModels::bodyMode()
{
    QFETCH(int, count);
    QFETCH(TemplateBodyMode, expected);
    QCOMPARE(templateBodyMode(count), expected);
}

void TestPanelViewModels::builtTexts()
{
    // The name has tags, an ampersand and the same curly quotes that the texts put around it.
    // Nothing is escaped or replaced, so the quoted name ends in two closing quotes in a row.
    const QString name = QStringLiteral("<b>Q&A</b> \u201Cnight\u201D");
    // The flag says whether the template is live, and the text then describes what the next click
    // will do.
    QCOMPARE(PanelTexts::templateTileToolTip(name, true),
             QStringLiteral("\u201C<b>Q&A</b> \u201Cnight\u201D\u201D is on the camera \u2013 click to take it off"));
    QCOMPARE(PanelTexts::templateTileToolTip(name, false),
             QStringLiteral("Put \u201C<b>Q&A</b> \u201Cnight\u201D\u201D on the camera"));
    QCOMPARE(PanelTexts::mirrorToolTip(true), QStringLiteral("Mirroring on \u2013 click to turn off"));
    QCOMPARE(PanelTexts::mirrorToolTip(false), QStringLiteral("Mirror the camera image (overlays stay readable)"));
    // The first part is handed in complete; the function adds the dash and the hint to click.
    QCOMPARE(PanelTexts::videoEffectsWarning(QStringLiteral("Portrait is on for Quorvel's camera")),
             QStringLiteral("Portrait is on for Quorvel's camera \u2013 click to change"));
    QCOMPARE(PanelTexts::quitToolTip(),
             QStringLiteral("Quit Quorvel. Call apps will show a \u201COpen Quorvel\u201D card until you reopen it."));
}

// The guiless variant sets up a QCoreApplication. Widgets need a QApplication, so a test that
// creates one can't go here without changing this macro.
QTEST_GUILESS_MAIN(TestPanelViewModels)
#include "tst_panelviewmodels.moc"
