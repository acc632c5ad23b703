// The global shortcuts over a template list of their own: they follow the
// list's shortcuts, act on the list, and keep the fixed ones in the settings.

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/app/TemplateList.h"
#include "tools/fakes/FakeServices.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// 0x1000 is the modifier with the Control glyph, which the desktop's Super key produces; its Ctrl
// key gives 0x100.
const Hotkey ctrl1{18, 0x1000, QStringLiteral("\u23031")};
const Hotkey f5{96, 0, QStringLiteral("F5")};

// Member order matters: the fakes come first because the list and the shortcuts are built from
// them, and the list comes before the shortcuts that refer to it. Destruction runs the other way
// round.
struct Shortcuts {
    FakeServices fakes;
    TemplateList list{fakes.services()};
    HotkeyControl hotkeys{list, fakes.services()};

    // Ends loading for the list first, then for the shortcuts that follow it.
    void endLoading()
    {
        list.endLoading();
        hotkeys.endLoading();
    }
    // Counts requests to the backend since the start, not grabs now held, so tests compare it with
    // an earlier value.
    qsizetype registrations() const { return fakes.log.matching(QStringLiteral("hotkeys.register")).size(); }
};

} // namespace

class TestHotkeyControl : public QObject {
    Q_OBJECT

private slots:
    void aTemplateShortcutChangeRegistersAgain();
    void whileLoadingNothingIsRegisteredOrStored();
    void aPressActsOnTheList();
};

void TestHotkeyControl::aTemplateShortcutChangeRegistersAgain()
{
    Shortcuts rig;
    rig.endLoading();
    const Template created = rig.list.newTemplate();
    // Taken after the set-up, so that only what the next steps register is counted.
    const qsizetype before = rig.registrations();

    rig.list.setTemplateHotkey(ctrl1, created.id);
    QCOMPARE(rig.hotkeys.lastRegisteredHotkeys(), QList<std::optional<Hotkey>>{ctrl1});
    QCOMPARE(rig.registrations(), before + 1);

    // A change of the list that leaves the shortcuts as they were registers
    // nothing.
    Template renamed = *rig.list.savedTemplate(created.id);
    // Works on a copy of the saved template; the list changes only through replaceTemplate.
    renamed.name = QStringLiteral("Renamed");
    rig.list.replaceTemplate(renamed);
    QCOMPARE(rig.registrations(), before + 1);
}

// Values set during loading must not reach the backend or the settings, or start-up would
// overwrite what is stored.
void TestHotkeyControl::whileLoadingNothingIsRegisteredOrStored()
{
    Shortcuts rig;
    rig.hotkeys.setClearHotkey(f5);
    rig.list.setTemplates({Template(QStringLiteral("A"))});
    QCOMPARE(rig.registrations(), 0);
    QVERIFY(!rig.fakes.settings.data(AppSettingsKeys::clearHotkey));

    rig.endLoading();
    rig.hotkeys.setClearHotkey(f5);
    // Ending the loading and setting F5 again cost one registration together.
    QCOMPARE(rig.registrations(), 1);
    QCOMPARE(rig.hotkeys.loadHotkey(AppSettingsKeys::clearHotkey), std::optional<Hotkey>(f5));
}

// Covers the whole path from key press to list: the template's shortcut makes it the active one,
// and the clear shortcut leaves none active.
void TestHotkeyControl::aPressActsOnTheList()
{
    Shortcuts rig;
    rig.endLoading();
    const Template created = rig.list.newTemplate();
    rig.list.setTemplateHotkey(ctrl1, created.id);
    rig.hotkeys.setClearHotkey(f5);

    QVERIFY(rig.fakes.hotkeys.press(ctrl1.keyCode, ctrl1.modifiers));
    // The press is only queued until the scheduler advances.
    rig.fakes.scheduler.advance(0);
    QCOMPARE(rig.list.activeTemplateID(), std::optional<QUuid>(created.id));
    QVERIFY(rig.fakes.hotkeys.press(f5.keyCode, f5.modifiers));
    rig.fakes.scheduler.advance(0);
    QCOMPARE(rig.list.activeTemplateID(), std::nullopt);
}

// No GUI is needed, since keys, settings and login item are all fakes.
QTEST_GUILESS_MAIN(TestHotkeyControl)
#include "tst_hotkeycontrol.moc"
