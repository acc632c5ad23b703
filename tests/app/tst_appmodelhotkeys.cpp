/*
 * Checks how the model turns template shortcuts and the clear, next and previous shortcuts into
 * key grabs, and what a grabbed press then does. A test fills the fakes in its rig with templates
 * and settings, starts the model, and compares the fake log, the held grabs and the model's own
 * lists. Settings must be in place before the start, since the shortcuts are restored there. A
 * press on the fake backend only queues its action, so a test calls rig.advance(0) before it looks
 * at the active template or the pipeline.
 */
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/TemplateJSON.h"
#include "tests/app/AppModelRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
namespace Keys = AppSettingsKeys;

namespace {

const Hotkey ctrl1{18, 0x100, QStringLiteral("\u23181")};
const Hotkey ctrl2{19, 0x100, QStringLiteral("\u23182")};
const Hotkey superAlt1{18, 0x1800, QStringLiteral("\u2303\u23251")};
const Hotkey f5{96, 0, QStringLiteral("F5")};
const Hotkey f6{97, 0, QStringLiteral("F6")};
const Hotkey f7{98, 0, QStringLiteral("F7")};

// Starts from named() and sets only the shortcut; std::nullopt gives a template without one. Tests
// keep the returned value, because its id is what they later compare with the active template.
Template withHotkey(const QString &name, const std::optional<Hotkey> &hotkey)
{
    Template t = named(name);
    t.hotkey = hotkey;
    return t;
}

// The log keeps growing from the rig's creation, so a test that wants the registrations of one
// step has to clear it just before that step.
QStringList registrations(const FakeServices &fakes)
{
    return fakes.log.matching(QStringLiteral("hotkeys.register"));
}

// Spells a registration as the fake logs it, with numbers in decimal: ctrl1 with id 1 gives
// "hotkeys.register 18-256 id 1", since 0x100 is 256. Order and ids are therefore compared
// together.
QString registration(const Hotkey &hotkey, std::uint32_t id)
{
    return QStringLiteral("hotkeys.register %1-%2 id %3").arg(hotkey.keyCode).arg(hotkey.modifiers).arg(id);
}

} // namespace

// The model's global shortcuts on the fake key-grab backend: what is
// registered and in which order, what a press does, and conflicts.
class TestAppModelHotkeys : public QObject {
    Q_OBJECT
private slots:
    void registersTemplatesThenFixedShortcuts();
    void nothingWhileLoading();
    void templateShortcutBeatsTheFixedOne();
    void hotkeyConflict_data();
    void hotkeyConflict();
    void renamedTemplateStillToggles();
    void fixedShortcutActions();
    void pressAfterModelIsGone();
    void recordingSuspendsRegistration();
    void layoutChangeRenewsFailures();
    void unavailableSessionSaysWhy();
};

void TestAppModelHotkeys::registersTemplatesThenFixedShortcuts()
{
    AppModelRig rig;
    const Template a = withHotkey(QStringLiteral("A"), ctrl1);
    const Template b = withHotkey(QStringLiteral("B"), std::nullopt);
    const Template c = withHotkey(QStringLiteral("C"), ctrl2);
    storeTemplates(rig.fakes, {a, b, c});
    rig.fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(f5));
    rig.fakes.settings.setData(Keys::nextHotkey, TemplateJSON::encodeHotkey(f6));
    rig.fakes.settings.setData(Keys::previousHotkey, TemplateJSON::encodeHotkey(f7));
    AppModel &model = rig.started();

    // B has no shortcut and uses up no id, so C gets 2. The fixed shortcuts follow the templates
    // as clear, next, previous, with ids 3 to 5.
    QCOMPARE(registrations(rig.fakes),
             (QStringList{registration(ctrl1, 1), registration(ctrl2, 2), registration(f5, 3), registration(f6, 4),
                          registration(f7, 5)}));
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>());
    // One slot per template in list order, empty for B; the fixed shortcuts are not part of this
    // list.
    QCOMPARE(model.lastRegisteredHotkeys(), (QList<std::optional<Hotkey>>{ctrl1, std::nullopt, ctrl2}));

    // Changing a fixed shortcut registers everything again, with fresh ids.
    rig.fakes.log.clear();
    model.setNextHotkey(std::nullopt);
    // Ids go on from 5 instead of starting over. With next gone, clear keeps its place at 8 and
    // previous moves up to 9.
    QCOMPARE(registrations(rig.fakes),
             (QStringList{registration(ctrl1, 6), registration(ctrl2, 7), registration(f5, 8), registration(f7, 9)}));
    // The five earlier grabs were released first; without that the backend would hold nine.
    QCOMPARE(rig.fakes.hotkeys.grabs.size(), 4);
}

void TestAppModelHotkeys::nothingWhileLoading()
{
    AppModelRig rig;
    storeTemplates(rig.fakes, {withHotkey(QStringLiteral("A"), ctrl1)});
    rig.fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(f5));
    rig.fakes.settings.setData(Keys::nextHotkey, TemplateJSON::encodeHotkey(f6));
    // make() gives a model that is still loading, unlike started(), so the time before start() can
    // be tested by itself.
    AppModel &model = rig.make();
    QSignalSpy failed(&model, &AppModel::failedHotkeysChanged);
    // An explicit call during loading must be ignored completely: no grab, no notice, and no
    // remembered list of registered shortcuts.
    model.registerHotkeys();
    QVERIFY(registrations(rig.fakes).isEmpty());
    QCOMPARE(failed.size(), 0);
    QVERIFY(model.lastRegisteredHotkeys().isEmpty());

    // Restoring the shortcuts during start-up registers nothing; loading's
    // end registers the restored ones, once.
    connect(&model, &AppModel::camerasChanged, &model, [&] { rig.fakes.log.add(QStringLiteral("model.cameras")); });
    model.start();
    const QStringList calls = rig.fakes.log.entries();
    QCOMPARE(registrations(rig.fakes), (QStringList{registration(ctrl1, 1), registration(f5, 2), registration(f6, 3)}));
    // The cameras notice is logged into the same list as the service calls, which makes the order
    // checkable: the cameras are announced before the backend is first touched.
    QVERIFY(calls.indexOf(QStringLiteral("model.cameras")) < rig.fakes.log.indexOf(QStringLiteral("hotkeys.")));
    // One registration pass sends one notice, even though no shortcut was refused here.
    QCOMPARE(failed.size(), 1);
}

void TestAppModelHotkeys::templateShortcutBeatsTheFixedOne()
{
    AppModelRig rig;
    const Template t = withHotkey(QStringLiteral("Lower third"), ctrl1);
    // "Other" stands first on purpose. With nothing live, the next action would put on the first
    // template, so seeing t go live proves that the template's own action ran.
    storeTemplates(rig.fakes, {named(QStringLiteral("Other")), t});
    // Same key code and modifiers as ctrl1 under another label, so the two shortcuts ask for the
    // same grab.
    const Hotkey next{ctrl1.keyCode, ctrl1.modifiers, QStringLiteral("next")};
    rig.fakes.settings.setData(Keys::nextHotkey, TemplateJSON::encodeHotkey(next));
    AppModel &model = rig.started();

    // The template registers first and takes the combination; the later fixed shortcut is reported
    // as failed instead of replacing it.
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>{next});
    QCOMPARE(model.hotkeyConflict(ctrl1.keyCode, ctrl1.modifiers), std::optional<QString>(t.name));

    QVERIFY(rig.fakes.hotkeys.press(ctrl1.keyCode, ctrl1.modifiers));
    QCOMPARE(model.activeTemplateID(), std::nullopt); // only once the main loop runs it
    rig.advance(0);
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(t.id));
    QCOMPARE(rig.fakes.pipeline.liveTemplate, std::optional<Template>(t));
    // The choice is also written to the settings, as the id's text; switching off below removes
    // the key.
    QCOMPARE(rig.fakes.settings.string(Keys::activeTemplateID), std::optional<QString>(TemplateJSON::uuidText(t.id)));

    // Pressed again, the live template goes off.
    QVERIFY(rig.fakes.hotkeys.press(ctrl1.keyCode, ctrl1.modifiers));
    rig.advance(0);
    QCOMPARE(model.activeTemplateID(), std::nullopt);
    QCOMPARE(rig.fakes.pipeline.liveTemplate, std::nullopt);
    QVERIFY(!rig.fakes.settings.contains(Keys::activeTemplateID));
}

void TestAppModelHotkeys::hotkeyConflict_data()
{
    // QtTest checks each value's type against its column, hence the u suffix on the numbers. An
    // empty "excluded" leaves no template out, and an empty "name" means that no conflict is
    // expected.
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<QString>("name");

    // Templates: First (⌘1), Second (⌘1), Third (F5). Clear F5, next ⌘2,
    // previous F7.
    QTest::newRow("first owner") << 18u << 0x100u << ""
                                 << "First";
    // With First skipped the search goes on to Second, which has the same key code and modifiers,
    // 18 and 0x100.
    QTest::newRow("owner left out, the other template") << 18u << 0x100u << "First"
                                                        << "Second";
    QTest::newRow("template before the fixed shortcut") << 96u << 0u << ""
                                                        << "Third";
    // F5 belongs to both Third and the clear shortcut. Once Third is skipped, the fixed shortcut
    // still counts and is reported under its menu-like name.
    QTest::newRow("owner left out, the fixed shortcut") << 96u << 0u << "Third"
                                                        << "No Overlay";
    QTest::newRow("next") << 19u << 0x100u << ""
                          << "Next Template";
    QTest::newRow("next, a template left out") << 19u << 0x100u << "First"
                                               << "Next Template";
    QTest::newRow("previous") << 98u << 0u << ""
                              << "Previous Template";
    // 18 with 0x1800 is free although 18 with 0x100 is taken twice: both numbers have to match.
    QTest::newRow("same key, other modifiers") << 18u << 0x1800u << ""
                                               << "";
    QTest::newRow("free") << 0u << 0x100u << ""
                          << "";
}

void TestAppModelHotkeys::hotkeyConflict()
{
    QFETCH(uint, keyCode);
    QFETCH(uint, modifiers);
    QFETCH(QString, excluded);
    QFETCH(QString, name);

    AppModelRig rig;
    // Second repeats ctrl1's numbers under another label, so its row shows that the label plays no
    // part in a conflict.
    const QList<Template> templates{withHotkey(QStringLiteral("First"), ctrl1),
                                    withHotkey(QStringLiteral("Second"), Hotkey{18, 0x100, QStringLiteral("other")}),
                                    withHotkey(QStringLiteral("Third"), f5)};
    storeTemplates(rig.fakes, templates);
    rig.fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(f5));
    rig.fakes.settings.setData(Keys::nextHotkey, TemplateJSON::encodeHotkey(ctrl2));
    rig.fakes.settings.setData(Keys::previousHotkey, TemplateJSON::encodeHotkey(f7));
    AppModel &model = rig.started();

    // The rows name templates, while the model leaves one out by id, so the name is looked up
    // among the templates built for this row.
    std::optional<QUuid> leftOut;
    for (const Template &t : templates)
        if (t.name == excluded)
            leftOut = t.id;
    // Guards the table: a name that matches no template would otherwise run the row with nothing
    // left out.
    QCOMPARE(leftOut.has_value(), !excluded.isEmpty());
    QCOMPARE(model.hotkeyConflict(keyCode, modifiers, leftOut),
             name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

void TestAppModelHotkeys::renamedTemplateStillToggles()
{
    AppModelRig rig;
    const Template t = withHotkey(QStringLiteral("Before"), ctrl1);
    storeTemplates(rig.fakes, {named(QStringLiteral("Other")), t});
    AppModel &model = rig.started();

    rig.fakes.log.clear();
    // The copy keeps id and shortcut and changes just the name, so the list of shortcuts stays
    // equal to the registered one.
    Template renamed = t;
    renamed.name = QStringLiteral("After");
    model.setTemplates({model.templates().at(0), renamed});
    QVERIFY(registrations(rig.fakes).isEmpty()); // the shortcuts did not change: the old action runs
    QVERIFY(rig.fakes.hotkeys.press(ctrl1.keyCode, ctrl1.modifiers));
    rig.advance(0);
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(t.id));
    // The action registered under the old name puts on the new version, so it must find the
    // template by id when pressed and not hold a copy from registration time.
    QCOMPARE(rig.fakes.pipeline.liveTemplate->name, QStringLiteral("After"));
}

void TestAppModelHotkeys::fixedShortcutActions()
{
    AppModelRig rig;
    const Template a = named(QStringLiteral("A")), b = named(QStringLiteral("B")), c = named(QStringLiteral("C"));
    storeTemplates(rig.fakes, {a, b, c});
    rig.fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(f5));
    rig.fakes.settings.setData(Keys::nextHotkey, TemplateJSON::encodeHotkey(f6));
    rig.fakes.settings.setData(Keys::previousHotkey, TemplateJSON::encodeHotkey(f7));
    AppModel &model = rig.started();

    // Presses and then runs the queued action, so each check below sees the finished result.
    auto press = [&](const Hotkey &hotkey) {
        QVERIFY(rig.fakes.hotkeys.press(hotkey.keyCode, hotkey.modifiers));
        rig.advance(0);
    };
    // With nothing live, previous puts the last template on and next the first.
    press(f7);
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(c.id));
    // C is the last template, so next wraps round to A.
    press(f6);
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(a.id));
    press(f6);
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(b.id));
    // Two steps back from B: first to A, then round the start of the list to C.
    press(f7);
    press(f7);
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(c.id));
    press(f5);
    QCOMPARE(model.activeTemplateID(), std::nullopt);
    QCOMPARE(rig.fakes.pipeline.liveTemplate, std::nullopt);
    press(f6);
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(a.id));
}

void TestAppModelHotkeys::pressAfterModelIsGone()
{
    AppModelRig rig;
    const Template t = withHotkey(QStringLiteral("A"), ctrl1);
    storeTemplates(rig.fakes, {t});
    rig.started();
    // A copy of the backend's callback, kept so that it can still be called after the model is
    // destroyed, as a late key event would.
    const auto handler = rig.fakes.hotkeys.handler;
    QVERIFY(rig.fakes.hotkeys.press(ctrl1.keyCode, ctrl1.modifiers)); // queued
    // Cleared before the reset, so a pipeline call made during destruction would be caught as
    // well.
    rig.fakes.log.clear();
    rig.model.reset();
    // Its grabs went with it; the queued press and a late one change nothing.
    QVERIFY(rig.fakes.hotkeys.grabs.isEmpty());
    // Id 1 is the template's shortcut, the first one registered.
    handler(1);
    rig.advance(0);
    QVERIFY(rig.fakes.log.matching(QStringLiteral("pipeline.")).isEmpty());
    QCOMPARE(rig.fakes.pipeline.liveTemplate, std::nullopt);
}

void TestAppModelHotkeys::recordingSuspendsRegistration()
{
    AppModelRig rig;
    storeTemplates(rig.fakes, {withHotkey(QStringLiteral("A"), ctrl1)});
    // F5 is refused from the start so that a warning exists before the suspension and can be seen
    // to survive it.
    rig.fakes.hotkeys.refused.insert({f5.keyCode, f5.modifiers});
    rig.fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(f5));
    AppModel &model = rig.started();
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>{f5});

    // A recorder starts: every grab goes, and a new template with a shortcut
    // does not bring them back; the warning stays as it was.
    model.hotkeyCenter().setSuspended(true);
    QVERIFY(rig.fakes.hotkeys.grabs.isEmpty());
    rig.fakes.log.clear();
    model.setTemplates(model.templates() + QList<Template>{withHotkey(QStringLiteral("B"), ctrl2)});
    QVERIFY(registrations(rig.fakes).isEmpty());
    QVERIFY(rig.fakes.hotkeys.grabs.isEmpty());
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>{f5});

    // It stops and registers again.
    model.hotkeyCenter().setSuspended(false);
    model.registerHotkeys();
    // The grabs are ctrl1 and the newly added ctrl2; F5 is still refused and holds none.
    QCOMPARE(rig.fakes.hotkeys.grabs.size(), 2);
    QCOMPARE(model.lastRegisteredHotkeys(), (QList<std::optional<Hotkey>>{ctrl1, ctrl2}));
}

void TestAppModelHotkeys::layoutChangeRenewsFailures()
{
    AppModelRig rig;
    storeTemplates(rig.fakes, {withHotkey(QStringLiteral("A"), ctrl1)});
    rig.fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(f5));
    AppModel &model = rig.started();
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>());

    // Another program took F5 meanwhile; the layout change finds out.
    rig.fakes.hotkeys.refused.insert({f5.keyCode, f5.modifiers});
    // Created after start-up, so the notice sent by the first registration is not counted.
    QSignalSpy failed(&model, &AppModel::failedHotkeysChanged);
    rig.fakes.hotkeys.changeKeymap();
    // No rig.advance() comes before this check: the new registration is finished when
    // changeKeymap() returns.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>{f5});
    // The shortcuts that were not refused must still work after the renewal.
    QVERIFY(rig.fakes.hotkeys.press(ctrl1.keyCode, ctrl1.modifiers));
    rig.advance(0);
    QVERIFY(model.activeTemplateID());
}

void TestAppModelHotkeys::unavailableSessionSaysWhy()
{
    AppModelRig rig;
    const QString reason = QStringLiteral(
        "Global shortcuts need an X11 session; this Wayland session does not let apps receive keys system-wide.");
    rig.fakes.hotkeys.reason = reason;
    storeTemplates(rig.fakes, {withHotkey(QStringLiteral("A"), ctrl1)});
    rig.fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(f5));
    AppModel &model = rig.make();
    // The reason can be read before start(), while the model is still loading.
    QCOMPARE(model.hotkeysUnavailableReason(), reason);
    model.start();
    // Without a usable session each wanted shortcut counts as failed, in registration order:
    // templates first, then the fixed ones.
    QCOMPARE(model.failedHotkeys(), (QList<Hotkey>{ctrl1, f5}));

    AppModelRig x11;
    QCOMPARE(x11.make().hotkeysUnavailableReason(), QString());
}

// Runs on QCoreApplication without a window system. The moc output is included below because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestAppModelHotkeys)
#include "tst_appmodelhotkeys.moc"
