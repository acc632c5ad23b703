#include "Quorvel/model/TemplateJSON.h"
#include "platform/hotkeys/HotkeySession.h"
#include "platform/hotkeys/PortalHotkeyBackend.h"
#include "tests/app/AppModelRig.h"
#include "tests/support/FakeGlobalShortcutsPortal.h"
#include "tests/support/PrivateSessionBus.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
namespace Keys = AppSettingsKeys;

namespace {

// Ctrl+Alt+1 for the template; Ctrl+Alt+0, Ctrl+Alt+→, Ctrl+Alt+← for the
// fixed ones (⌘ = Ctrl, ⌥ = Alt).
const Hotkey templateKeys{18, 0x900, QStringLiteral("\u2325\u23181")};
const Hotkey clearKeys{29, 0x900, QStringLiteral("\u2325\u23180")};
const Hotkey nextKeys{124, 0x900, QStringLiteral("\u2325\u2318\u2192")};
const Hotkey previousKeys{123, 0x900, QStringLiteral("\u2325\u2318\u2190")};

// The application model on fakes, with its shortcuts going through the real
// centre and the portal backend to the test's portal on a private bus.
struct PortalAppRig {
    PortalAppRig()
    {
        if (bus.address().isEmpty())
            return;
        portal = std::make_unique<FakeGlobalShortcutsPortal>(bus.connect(QStringLiteral("desktop")));
        backend = std::make_unique<PortalHotkeyBackend>(bus.connect(QStringLiteral("client")));
        rig.fakes.hotkeysOverride = backend.get();
        lowerThird = named(QStringLiteral("Lower Third"));
        lowerThird.hotkey = templateKeys;
        second = named(QStringLiteral("Second"));
        storeTemplates(rig.fakes, {lowerThird, second});
        rig.fakes.settings.setData(Keys::clearHotkey, TemplateJSON::encodeHotkey(clearKeys));
        rig.fakes.settings.setData(Keys::nextHotkey, TemplateJSON::encodeHotkey(nextKeys));
        rig.fakes.settings.setData(Keys::previousHotkey, TemplateJSON::encodeHotkey(previousKeys));
    }
    ~PortalAppRig()
    {
        rig.model.reset();
        backend.reset();
    }
    QString templateName() const { return lowerThird.id.toString(QUuid::WithoutBraces); }
    // Until `binds` lists have been bound and the answer to the last is in.
    bool settle(int binds)
    {
        return QTest::qWaitFor([&] { return portal->binds.size() >= binds && backend->isSettled(); }, 5000);
    }
    // A press through the desktop, handled as the main loop runs it.
    void press(const QString &name)
    {
        portal->press(name);
        portal->release(name);
        QVERIFY(portal->reachedClient());
        QCoreApplication::sendPostedEvents();
        rig.advance(0);
    }

    PrivateSessionBus bus;
    std::unique_ptr<FakeGlobalShortcutsPortal> portal;
    std::unique_ptr<PortalHotkeyBackend> backend;
    AppModelRig rig;
    Template lowerThird;
    Template second;
};

} // namespace

// The application's shortcuts on the desktop portal, through the real
// hot-key centre: what the desktop is asked to bind, presses, triggers it
// refuses or changes, recording, and the portal going away, as the model
// publishes them.
class TestPortalShortcuts : public QObject {
    Q_OBJECT
private slots:
    void bindsWhatTheyFireByName();
    void pressesRunTheirActions();
    void refusedTriggerIsAFailedShortcut();
    void changedTriggerIsWhatIsShown();
    void recordingReleasesTheKeys();
    void portalGoingAwaySaysWhy();
};

void TestPortalShortcuts::bindsWhatTheyFireByName()
{
    PortalAppRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    AppModel &model = rig.rig.started();
    QVERIFY(rig.settle(1));
    QCOMPARE(rig.portal->binds.size(), 1);
    QCOMPARE(rig.portal->binds.first().shortcuts,
             (QList<QStringList>{{rig.templateName(), "CTRL+ALT+1", "Lower Third"},
                                 {"clear", "CTRL+ALT+0", "No Overlay"},
                                 {"next", "CTRL+ALT+Right", "Next Template"},
                                 {"previous", "CTRL+ALT+Left", "Previous Template"}}));
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>());
    QCOMPARE(model.hotkeysUnavailableReason(), QString());

    // A new shortcut for the template: the same name, the new keys preferred;
    // the same session.
    model.setTemplateHotkey(Hotkey{19, 0x900, QStringLiteral("\u2325\u23182")}, rig.lowerThird.id);
    QVERIFY(rig.settle(2));
    QCOMPARE(rig.portal->binds.last().shortcuts.first(),
             (QStringList{rig.templateName(), "CTRL+ALT+2", "Lower Third"}));
    QCOMPARE(rig.portal->sessions.size(), 1);
}

void TestPortalShortcuts::pressesRunTheirActions()
{
    PortalAppRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    AppModel &model = rig.rig.started();
    QVERIFY(rig.settle(1));

    rig.press(rig.templateName());
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(rig.lowerThird.id));
    rig.press(QStringLiteral("next"));
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(rig.second.id));
    rig.press(QStringLiteral("clear"));
    QCOMPARE(model.activeTemplateID(), std::nullopt);
    // The template's shortcut again takes it off.
    rig.press(rig.templateName());
    rig.press(rig.templateName());
    QCOMPARE(model.activeTemplateID(), std::nullopt);
}

void TestPortalShortcuts::refusedTriggerIsAFailedShortcut()
{
    PortalAppRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    rig.portal->refused = {QStringLiteral("next")};
    AppModel &model = rig.rig.make();
    QSignalSpy failed(&model, &AppModel::failedHotkeysChanged);
    model.start();
    // Nothing refused until the desktop answers.
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>());
    QVERIFY(rig.settle(1));
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>{nextKeys});
    QVERIFY(failed.size() >= 2);
    // Shown as the stored keys, the desktop giving none.
    QCOMPARE(model.hotkeyCenter().displayText(nextKeys), QStringLiteral("Ctrl+Alt+Right"));

    // A duplicate is still found by the centre itself, before any answer;
    // the desktop keeps a shortcut it knows as it is, also without keys.
    rig.portal->refused.clear();
    const Hotkey again{clearKeys.keyCode, clearKeys.modifiers, QStringLiteral("again")};
    model.setPreviousHotkey(again);
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>{again});
    QVERIFY(rig.settle(2));
    QCOMPARE(model.failedHotkeys(), (QList<Hotkey>{nextKeys, again}));
}

void TestPortalShortcuts::changedTriggerIsWhatIsShown()
{
    PortalAppRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    rig.portal->chosenTriggers.insert(QStringLiteral("next"), QStringLiteral("Meta+N"));
    AppModel &model = rig.rig.started();
    HotkeyCenter &center = model.hotkeyCenter();
    QSignalSpy shown(&center, &HotkeyCenter::keymapChanged);
    QVERIFY(rig.settle(1));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(center.displayText(nextKeys), QStringLiteral("Meta+N"));
    QCOMPARE(center.displayText(clearKeys), QStringLiteral("Ctrl+Alt+0"));

    // The user gives "No Overlay" other keys in the desktop's settings.
    rig.portal->changeTrigger(QStringLiteral("clear"), QStringLiteral("Meta+Shift+X"));
    QTRY_COMPARE(center.displayText(clearKeys), QStringLiteral("Meta+Shift+X"));
    QCOMPARE(shown.size(), 2);
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>());
    // The stored shortcut stays as recorded.
    QCOMPARE(model.clearHotkey(), std::optional<Hotkey>(clearKeys));
    // A press of the new keys still runs the action.
    rig.press(QStringLiteral("next"));
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(rig.lowerThird.id));
}

void TestPortalShortcuts::recordingReleasesTheKeys()
{
    PortalAppRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    AppModel &model = rig.rig.started();
    QVERIFY(rig.settle(1));

    // A recorder records: the desktop lets go of every key, so the recorder
    // sees them, and a late press does nothing.
    model.hotkeyCenter().setSuspended(true);
    QVERIFY(rig.settle(2));
    QVERIFY(rig.portal->binds.last().shortcuts.isEmpty());
    rig.press(QStringLiteral("clear"));
    rig.press(rig.templateName());
    QCOMPARE(model.activeTemplateID(), std::nullopt);
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>());

    model.hotkeyCenter().setSuspended(false);
    model.registerHotkeys();
    QVERIFY(rig.settle(3));
    QCOMPARE(rig.portal->binds.last().shortcuts.size(), 4);
    rig.press(rig.templateName());
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(rig.lowerThird.id));
}

void TestPortalShortcuts::portalGoingAwaySaysWhy()
{
    PortalAppRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    AppModel &model = rig.rig.started();
    QVERIFY(rig.settle(1));
    QSignalSpy reason(&model, &AppModel::hotkeysUnavailableReasonChanged);

    rig.portal->stop();
    QTRY_COMPARE(model.hotkeysUnavailableReason(), HotkeySession::portalGoneReason());
    QCOMPARE(reason.size(), 1);
    QCOMPARE(model.failedHotkeys(), (QList<Hotkey>{templateKeys, clearKeys, nextKeys, previousKeys}));

    rig.portal->start();
    QTRY_COMPARE(model.hotkeysUnavailableReason(), QString());
    QVERIFY(rig.settle(2));
    QCOMPARE(model.failedHotkeys(), QList<Hotkey>());
    rig.press(QStringLiteral("next"));
    QCOMPARE(model.activeTemplateID(), std::optional<QUuid>(rig.lowerThird.id));
}

QTEST_GUILESS_MAIN(TestPortalShortcuts)
#include "tst_portalshortcuts.moc"
