/*
 * Checks that global shortcuts are grabbed, released and dispatched correctly, and that Qt key
 * events turn into the stored form of a shortcut. The centre cases hand a list of bindings to
 * registerBindings, which returns the shortcuts that failed, then simulate presses on the fake
 * backend. A press only queues its action under the id of its grab; the action runs when the fake
 * scheduler advances, so what happens between press and advance decides whether it still runs. The
 * fakes are declared before the centre in these cases because the centre gives its grabs back to
 * them when it is destroyed. The adapter cases need neither and work on key events alone.
 */
#include "Quorvel/hotkeys/HotkeyCenter.h"
#include "Quorvel/hotkeys/HotkeyKeyAdapter.h"
#include "Quorvel/model/HotkeyModifiers.h"
#include "tools/fakes/FakeServices.h"
#include "tools/fakes/HotkeyKeyPresses.h"

#include <linux/input-event-codes.h>

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Builds a shortcut for a test. Without a display text it makes one from the numbers in decimal,
// so key(18, 0x100) reads "k18-256".
Hotkey key(std::uint32_t keyCode, std::uint32_t modifiers, const QString &display = QString())
{
    return Hotkey{keyCode, modifiers,
                  display.isEmpty() ? QStringLiteral("k%1-%2").arg(keyCode).arg(modifiers) : display};
}

// Bindings that count their presses by name.
struct Presses {
    // Names in the order their actions ran, with a repeated press listed again, so a test can
    // compare order and count at once.
    QStringList names;
    HotkeyBinding binding(const Hotkey &hotkey, const QString &name)
    {
        // The action keeps a pointer to this Presses, so the object has to stay where it is until
        // the last action has run.
        return HotkeyBinding{hotkey, [this, name] { names << name; }};
    }
};

} // namespace

// The shortcut centre over a fake key-grab backend, on virtual time; and the
// Qt key-event adapter the recorder uses.
class TestHotkeyCenter : public QObject {
    Q_OBJECT
private slots:
    void emptyListReleasesEverything();
    // Qt Test pairs these slots by name: duplicates_data fills the table first, then duplicates
    // runs once for each row.
    void duplicates_data();
    void duplicates();
    void refusedUsesNoIdAndIdsAreNeverReused();
    void handlerInstallIsRetried();
    void pressesRunOnTheMainLoopInOrder();
    void queuedPressAfterReregistrationDoesNothing();
    void pressAfterCentreIsGone();
    void suspendedRegistersNothing();
    void keymapChangeRegistersAgain();
    void displayTextUsesTheLayout();
    void displayKeysFollowTheDesktop();
    void adapter_data();
    void adapter();
    void adapterMakesShortcuts();
};

// An empty list is a real registration: it replaces the old one and gives back both grabs, while
// the installed press handler stays.
void TestHotkeyCenter::emptyListReleasesEverything()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    Presses presses;
    // The result lists the failures, so an empty list means that both shortcuts were grabbed.
    QCOMPARE(center.registerBindings({presses.binding(key(18, 0x100), "A"), presses.binding(key(19, 0x100), "B")}),
             QList<Hotkey>());
    QCOMPARE(fakes.hotkeys.grabs.size(), 2);

    QCOMPARE(center.registerBindings({}), QList<Hotkey>());
    QVERIFY(fakes.hotkeys.grabs.isEmpty());
    // Exactly two releases for two grabs: neither grab is left behind or released twice.
    QCOMPARE(fakes.hotkeys.released.size(), 2);
    QVERIFY(center.registeredIDs().isEmpty());
    QVERIFY(center.isHandlerInstalled());
    // Still one install after two registrations, because the handler from the first one is kept.
    QCOMPARE(fakes.hotkeys.installCalls, 1);
    // The fake answers false when no grab matches the combination, so nothing is queued.
    QVERIFY(!fakes.hotkeys.press(18, 0x100));
}

// The first binding is key 18 in each row; the columns vary the second one and say whether it
// counts as the same combination.
void TestHotkeyCenter::duplicates_data()
{
    QTest::addColumn<uint>("firstModifiers");
    QTest::addColumn<uint>("secondKey");
    QTest::addColumn<uint>("secondModifiers");
    QTest::addColumn<bool>("duplicate");
    // Only key and modifiers count: the two bindings carry the display texts "first" and "second"
    // and still collide.
    QTest::newRow("same keys, other display") << 0x100u << 18u << 0x100u << true;
    // The extra bits 0x4 and 0x10000 lie outside HotkeyModifiers::all, so the value masks down to
    // 0x100 and equals the first.
    QTest::newRow("bits beyond the four modifiers") << 0x100u << 18u << (0x100u | 0x4u | 0x10000u) << true;
    // 0x900 is 0x100 with 0x800 added; one more real modifier makes another shortcut.
    QTest::newRow("other modifiers") << 0x100u << 18u << 0x900u << false;
    QTest::newRow("other key") << 0x100u << 19u << 0x100u << false;
}

// Of two equal combinations the earlier binding wins and the later one is returned as failed.
void TestHotkeyCenter::duplicates()
{
    QFETCH(uint, firstModifiers);
    QFETCH(uint, secondKey);
    QFETCH(uint, secondModifiers);
    QFETCH(bool, duplicate);

    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    Presses presses;
    const Hotkey first = key(18, firstModifiers, QStringLiteral("first"));
    const Hotkey second = key(secondKey, secondModifiers, QStringLiteral("second"));
    const QList<Hotkey> failed
        = center.registerBindings({presses.binding(first, "first"), presses.binding(second, "second")});
    QCOMPARE(failed, duplicate ? QList<Hotkey>{second} : QList<Hotkey>());
    QCOMPARE(fakes.hotkeys.grabs.size(), duplicate ? 1 : 2);
    // The backend is only ever asked for the four modifier bits.
    for (const auto &grab : fakes.hotkeys.grabs)
        QCOMPARE(grab.modifiers & ~HotkeyModifiers::all, 0u);

    // The press is masked as well, because the grab was made with the four modifier bits only.
    QVERIFY(fakes.hotkeys.press(18, firstModifiers & HotkeyModifiers::all));
    fakes.scheduler.advance(0);
    // Holds for duplicate rows too: the second binding neither replaces the first action nor adds
    // one to it.
    QCOMPARE(presses.names, QStringList{"first"});
}

// Ids count up over the whole life of the centre. An id offered for a refused grab is offered
// again for the next one, but an id that was registered is not handed out a second time.
void TestHotkeyCenter::refusedUsesNoIdAndIdsAreNeverReused()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    Presses presses;
    // The fake turns down this combination, so A fails at the backend, while "A again" fails
    // earlier as a repeat.
    fakes.hotkeys.refused.insert({18, 0x100});
    const Hotkey a = key(18, 0x100), b = key(19, 0x100), c = key(20, 0x100);
    const QList<HotkeyBinding> bindings{presses.binding(a, "A"), presses.binding(b, "B"), presses.binding(c, "C"),
                                        presses.binding(key(18, 0x100, QStringLiteral("A again")), "A again")};

    QCOMPARE(center.registerBindings(bindings), (QList<Hotkey>{a, key(18, 0x100, QStringLiteral("A again"))}));
    // B gets id 1 and C id 2; a repeated combination is failed without asking the system.
    QCOMPARE(center.registeredIDs(), (QList<std::uint32_t>{1, 2}));
    // Three requests for four bindings. A is tried with id 1 and refused, so B takes id 1 and C id
    // 2; 256 is 0x100 in decimal.
    QCOMPARE(
        fakes.log.matching(QStringLiteral("hotkeys.register")),
        (QStringList{"hotkeys.register 18-256 id 1", "hotkeys.register 19-256 id 1", "hotkeys.register 20-256 id 2"}));

    // Registering again hands out new ids: an old one never comes back.
    center.registerBindings(bindings);
    // The second pass continues at 3 for B and 4 for C, with A refused again and using up nothing.
    QCOMPARE(center.registeredIDs(), (QList<std::uint32_t>{3, 4}));
    QVERIFY(fakes.hotkeys.press(20, 0x100));
    fakes.scheduler.advance(0);
    // C now sits under id 4, so the press has to be looked up by the new id to find its action.
    QCOMPARE(presses.names, QStringList{"C"});
}

// A failed handler install is not reported as a failed shortcut. The grabs stay, and each later
// registration tries the install again until it succeeds.
void TestHotkeyCenter::handlerInstallIsRetried()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    Presses presses;
    fakes.hotkeys.installSucceeds = false;
    QCOMPARE(center.registerBindings({presses.binding(key(18, 0x100), "A")}), QList<Hotkey>());
    QVERIFY(!center.isHandlerInstalled());
    QCOMPARE(fakes.hotkeys.grabs.size(), 1); // still grabbed, nothing reported

    fakes.hotkeys.installSucceeds = true;
    center.registerBindings({presses.binding(key(18, 0x100), "A")});
    QVERIFY(center.isHandlerInstalled());
    // One failed call and one successful call make two.
    QCOMPARE(fakes.hotkeys.installCalls, 2);
    center.registerBindings({presses.binding(key(18, 0x100), "A")});
    // Once installed, a further registration leaves the count at two.
    QCOMPARE(fakes.hotkeys.installCalls, 2);

    QVERIFY(fakes.hotkeys.press(18, 0x100));
    fakes.scheduler.advance(0);
    QCOMPARE(presses.names, QStringList{"A"});
}

// Presses are queued one by one: order is kept, and a second press of B is not merged with the
// first.
void TestHotkeyCenter::pressesRunOnTheMainLoopInOrder()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    Presses presses;
    center.registerBindings({presses.binding(key(18, 0x100), "A"), presses.binding(key(19, 0x100), "B")});
    QVERIFY(fakes.hotkeys.press(19, 0x100));
    QVERIFY(fakes.hotkeys.press(18, 0x100));
    QVERIFY(fakes.hotkeys.press(19, 0x100));
    QVERIFY(presses.names.isEmpty()); // the press handler returns before any action runs
    // Advancing by zero runs what is already due, without moving the virtual clock.
    fakes.scheduler.advance(0);
    QCOMPARE(presses.names, (QStringList{"B", "A", "B"}));

    // An id without an action is ignored, as happens when a press arrives for a binding that has
    // gone.
    center.fire(999); // no action under that id
    QCOMPARE(presses.names.size(), 3);
}

// A queued press remembers the id, not the position in the list or the keys. If ids started again
// at 1, the old press of X would run Y, which is now first.
void TestHotkeyCenter::queuedPressAfterReregistrationDoesNothing()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    Presses presses;
    center.registerBindings({presses.binding(key(18, 0x100), "X")});
    QVERIFY(fakes.hotkeys.press(18, 0x100)); // queued, not yet run
    // The list changes before the press is handled; Y is now the first binding.
    center.registerBindings({presses.binding(key(19, 0x100), "Y"), presses.binding(key(18, 0x900), "X")});
    fakes.scheduler.advance(0);
    QCOMPARE(presses.names, QStringList());

    // X under its new keys works as usual, so only the stale press was dropped.
    QVERIFY(fakes.hotkeys.press(18, 0x900));
    fakes.scheduler.advance(0);
    QCOMPARE(presses.names, QStringList{"X"});
}

// Destroying the centre releases its grabs and cuts it off from the backend, even for callers that
// still hold the press handler.
void TestHotkeyCenter::pressAfterCentreIsGone()
{
    FakeServices fakes;
    Presses presses;
    auto center = std::make_unique<HotkeyCenter>(fakes.hotkeys, fakes.scheduler);
    center->registerBindings({presses.binding(key(18, 0x100), "A")});
    // A copy of the installed handler, taken now so that it can be called after the centre is
    // destroyed.
    const auto handler = fakes.hotkeys.handler;
    QVERIFY(fakes.hotkeys.press(18, 0x100));
    center.reset();
    // Its grabs went with it; a queued press and a late press find nothing.
    QVERIFY(fakes.hotkeys.grabs.isEmpty());
    // Id 1 was the one given to A, so this is a late press of a binding that did exist.
    handler(1);
    fakes.scheduler.advance(0);
    QCOMPARE(presses.names, QStringList());
    // Passes if the call returns without reaching the destroyed centre; there is nothing else to
    // compare.
    fakes.hotkeys.changeKeymap(); // the backend no longer calls into it
}

// While suspended, neither a new list nor a layout change may grab keys, or a recorder would lose
// the very presses it waits for.
void TestHotkeyCenter::suspendedRegistersNothing()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    QSignalSpy suspended(&center, &HotkeyCenter::suspendedChanged);
    Presses presses;
    const QList<HotkeyBinding> bindings{presses.binding(key(18, 0x100), "A")};
    center.registerBindings(bindings);

    center.setSuspended(true);
    QVERIFY(fakes.hotkeys.grabs.isEmpty());
    // A list change while a recorder records does not bring grabs back.
    fakes.log.clear();
    // Nothing is tried while suspended, so nothing is reported as failed either.
    QCOMPARE(center.registerBindings(bindings + QList<HotkeyBinding>{presses.binding(key(19, 0x100), "B")}),
             QList<Hotkey>());
    QVERIFY(fakes.hotkeys.grabs.isEmpty());
    // The log was cleared after suspending, so a count of zero proves that the backend was not
    // even asked.
    QCOMPARE(fakes.log.count(QStringLiteral("hotkeys.register")), 0);
    fakes.hotkeys.changeKeymap();
    QVERIFY(fakes.hotkeys.grabs.isEmpty());

    // Ending registers nothing by itself; the next registration does.
    center.setSuspended(false);
    QVERIFY(fakes.hotkeys.grabs.isEmpty());
    center.registerBindings(bindings);
    QCOMPARE(fakes.hotkeys.grabs.size(), 1);
    // One signal for true and one for false.
    QCOMPARE(suspended.size(), 2);
    // Setting the value it already has sends no signal.
    center.setSuspended(false);
    QCOMPARE(suspended.size(), 2);
}

// A layout change registers the current list again under new ids and reports the shortcuts that
// failed this time. Unlike a new list, it keeps queued presses alive, since the bindings are still
// the same.
void TestHotkeyCenter::keymapChangeRegistersAgain()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    QSignalSpy renewed(&center, &HotkeyCenter::registrationRenewed);
    QSignalSpy changed(&center, &HotkeyCenter::keymapChanged);
    Presses presses;
    fakes.hotkeys.refused.insert({19, 0x100});
    const Hotkey refused = key(19, 0x100);
    center.registerBindings({presses.binding(key(18, 0x100), "A"), presses.binding(refused, "B")});
    // Only A holds an id; B was refused.
    QCOMPARE(center.registeredIDs(), QList<std::uint32_t>{1});

    // A press queued before the layout changed still runs its action once.
    QVERIFY(fakes.hotkeys.press(18, 0x100));
    fakes.hotkeys.changeKeymap();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(renewed.size(), 1);
    // The signal carries the failures of the renewed registration, here B again.
    QCOMPARE(renewed.at(0).at(0).value<QList<Hotkey>>(), QList<Hotkey>{refused});
    // A moved from id 1 to id 2, yet the press queued under id 1 must still find its action.
    QCOMPARE(center.registeredIDs(), QList<std::uint32_t>{2});
    QCOMPARE(fakes.hotkeys.grabs.size(), 1);
    fakes.scheduler.advance(0);
    QCOMPARE(presses.names, QStringList{"A"});
    QVERIFY(fakes.hotkeys.press(18, 0x100));
    fakes.scheduler.advance(0);
    QCOMPARE(presses.names, (QStringList{"A", "A"}));
    // A list registered after that forgets the old ids.
    QVERIFY(fakes.hotkeys.press(18, 0x100));
    center.registerBindings({presses.binding(key(18, 0x100), "A")});
    fakes.scheduler.advance(0);
    // The press queued under id 2 is dropped although the new list has the same keys:
    // registerBindings starts afresh, and the count stays at two.
    QCOMPARE(presses.names.size(), 2);

    // With nothing registered a layout change only renames.
    center.registerBindings({});
    fakes.hotkeys.changeKeymap();
    // keymapChanged is sent again so that displayed names can follow the layout, but there was no
    // registration to renew.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(renewed.size(), 1);
}

// The shown text is built from key and modifiers, not from the stored display, which holds the
// glyph form.
void TestHotkeyCenter::displayTextUsesTheLayout()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    const Hotkey y{0x10, 0x100, QStringLiteral("\u2318Y")};
    QCOMPARE(center.displayText(y), QStringLiteral("Ctrl+Y"));
    // Position 0x10 now carries the name "z", as on a German layout; the text follows it and
    // writes the letter in upper case.
    fakes.hotkeys.names.insert(0x10, QStringLiteral("z"));
    QCOMPARE(center.displayText(y), QStringLiteral("Ctrl+Z"));
    QCOMPARE(center.unavailableReason(), QString());
    fakes.hotkeys.reason = QStringLiteral("no grabs here");
    // The reason is read from the backend on each call, so a change there shows at once.
    QCOMPARE(center.unavailableReason(), QStringLiteral("no grabs here"));
}

// Without a trigger text from the desktop the keys come from the shortcut itself: 0x900 is 0x100
// for Ctrl plus 0x800 for Alt, and key 29 is "0".
void TestHotkeyCenter::displayKeysFollowTheDesktop()
{
    FakeServices fakes;
    HotkeyCenter center(fakes.hotkeys, fakes.scheduler);
    const Hotkey clear{29, 0x900, QStringLiteral("\u2325\u23180")};
    QCOMPARE(center.displayKeys(clear),
             (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("0")}));
    center.registerBindings({HotkeyBinding{clear, [] {}, QStringLiteral("clear")}});
    // Keys the desktop chose: its names, one cap each, as displayText says them.
    fakes.hotkeys.triggers.insert({clear.keyCode, clear.modifiers}, QStringLiteral("Meta+Shift+X"));
    QCOMPARE(center.displayText(clear), QStringLiteral("Meta+Shift+X"));
    QCOMPARE(center.displayKeys(clear),
             (QStringList{QStringLiteral("Meta"), QStringLiteral("Shift"), QStringLiteral("X")}));
    // Words that are no list of keys stay whole.
    fakes.hotkeys.triggers.insert({clear.keyCode, clear.modifiers}, QStringLiteral("Press the Copilot key"));
    // The text has no plus sign to split at, so it becomes one cap and keeps its spaces.
    QCOMPARE(center.displayKeys(clear), QStringList{QStringLiteral("Press the Copilot key")});
    // The rule for both cases: the caps joined with a plus give the display text.
    QCOMPARE(center.displayKeys(clear).join(u'+'), center.displayText(clear));
}

// Each row gives an evdev key, the Qt key and modifiers, and the expected translation. The casts
// are needed because Qt Test wants each value to have exactly the type of its column.
void TestHotkeyCenter::adapter_data()
{
    QTest::addColumn<uint>("evdev");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("kind");
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<QString>("characters");

    using K = HotkeyKeyAdapter::Kind;
    namespace M = HotkeyModifiers;
    QTest::newRow("Ctrl+1") << uint(KEY_1) << int(Qt::Key_1) << int(Qt::ControlModifier) << int(K::key) << 18u
                            << qulonglong(M::commandFlag) << "1";
    QTest::newRow("Super+Alt+1") << uint(KEY_1) << int(Qt::Key_1) << int(Qt::MetaModifier | Qt::AltModifier)
                                 << int(K::key) << 18u << qulonglong(M::controlFlag | M::optionFlag) << "1";
    // The key code stays 18 as for the plain 1: it names the position, while the characters follow
    // what the layout types.
    QTest::newRow("Shift+1 types !") << uint(KEY_1) << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << int(K::key)
                                     << 18u << qulonglong(M::shiftFlag) << "!";
    // The physical Y key types Z on this layout, so the code is that of the position, 0x10, and
    // the character is Z.
    QTest::newRow("German Z at the Y position") << uint(KEY_Y) << int(Qt::Key_Z) << int(Qt::ControlModifier)
                                                << int(K::key) << 0x10u << qulonglong(M::commandFlag) << "Z";
    QTest::newRow("Escape") << uint(KEY_ESC) << int(Qt::Key_Escape) << 0 << int(K::key) << 53u << qulonglong(0) << "";
    QTest::newRow("Backspace is Delete") << uint(KEY_BACKSPACE) << int(Qt::Key_Backspace) << 0 << int(K::key) << 51u
                                         << qulonglong(0) << "";
    QTest::newRow("Delete is Forward Delete")
        << uint(KEY_DELETE) << int(Qt::Key_Delete) << 0 << int(K::key) << 117u << qulonglong(0) << "";
    // The keypad has positions of its own: 8 here is 91, and the flag marks it as a keypad key.
    QTest::newRow("keypad 8") << uint(KEY_KP8) << int(Qt::Key_8) << int(Qt::KeypadModifier) << int(K::key) << 91u
                              << qulonglong(M::numericPadFlag) << "8";
    // A modifier by itself is a kind of its own, so holding Ctrl is not taken for a finished
    // shortcut.
    QTest::newRow("Ctrl alone") << uint(KEY_LEFTCTRL) << int(Qt::Key_Control) << int(Qt::ControlModifier)
                                << int(K::modifierKey) << 0u << qulonglong(0) << "";
    QTest::newRow("Super alone") << uint(KEY_LEFTMETA) << int(Qt::Key_Super_L) << int(Qt::MetaModifier)
                                 << int(K::modifierKey) << 0u << qulonglong(0) << "";
    QTest::newRow("AltGr alone") << uint(KEY_RIGHTALT) << int(Qt::Key_AltGr) << 0 << int(K::modifierKey) << 0u
                                 << qulonglong(0) << "";
    QTest::newRow("Caps Lock") << uint(KEY_CAPSLOCK) << int(Qt::Key_CapsLock) << 0 << int(K::modifierKey) << 0u
                               << qulonglong(0) << "";
    QTest::newRow("Print has no position") << uint(KEY_SYSRQ) << int(Qt::Key_Print) << int(Qt::ControlModifier)
                                           << int(K::unmappedKey) << 0u << qulonglong(0) << "";
    // A zero scan code means that the position is unknown. The Qt key alone is not enough, even
    // for a plain letter.
    QTest::newRow("no native scan code") << uint(0) << int(Qt::Key_A) << int(Qt::ControlModifier) << int(K::unmappedKey)
                                         << 0u << qulonglong(0) << "";
}

void TestHotkeyCenter::adapter()
{
    QFETCH(uint, evdev);
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(int, kind);
    QFETCH(uint, keyCode);
    QFETCH(qulonglong, flags);
    QFETCH(QString, characters);

    // X11 key codes are evdev codes plus a fixed offset. Zero is passed on without it, so that "no
    // scan code" stays zero. The event text is empty, so the characters in the table have to come
    // from the Qt key.
    const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers),
                          evdev ? evdev + KeyPositions::x11KeycodeOffset : 0, 0, 0, QString());
    const HotkeyKeyAdapter::Translation translation = HotkeyKeyAdapter::translate(event);
    QCOMPARE(int(translation.kind), kind);
    // For the other kinds only the kind is compared; the remaining columns of those rows are
    // fillers.
    if (translation.kind != HotkeyKeyAdapter::Kind::key)
        return;
    QCOMPARE(translation.event.keyCode, keyCode);
    QCOMPARE(translation.event.modifierFlags, flags);
    QCOMPARE(translation.event.characters, characters);
}

void TestHotkeyCenter::adapterMakesShortcuts()
{
    // Ctrl is Command, Super is Control: the stored form of templates.
    QCOMPARE(HotkeyCenter::carbonModifiers(HotkeyKeyAdapter::eventFlags(Qt::ControlModifier | Qt::MetaModifier)),
             0x1100u);
    // Position and letter come from different sources: 0x10 from the scan code, Z from the Qt key.
    QCOMPARE(HotkeyKeyAdapter::hotkey(*keyPressAt(0x10, Qt::Key_Z, Qt::ControlModifier)),
             (Hotkey{0x10, 0x100, QStringLiteral("\u2318Z")}));
    // Super gives 0x1000 and Alt 0x800, together 0x1800; the glyphs stand in the same order.
    QCOMPARE(HotkeyKeyAdapter::hotkey(*keyPressAt(18, Qt::Key_1, Qt::MetaModifier | Qt::AltModifier)),
             (Hotkey{18, 0x1800, QStringLiteral("\u2303\u23251")}));
    // A function key is accepted without modifiers.
    QCOMPARE(HotkeyKeyAdapter::hotkey(*keyPressAt(96, Qt::Key_F5)), (Hotkey{96, 0, QStringLiteral("F5")}));
    // Shift is 0x200 and Ctrl 0x100, which makes 0x300.
    QCOMPARE(HotkeyKeyAdapter::hotkey(*keyPressAt(36, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier)),
             (Hotkey{36, 0x300, QStringLiteral("\u21E7\u2318\u21A9")}));
    // Shift with a letter is ordinary typing and gives no shortcut.
    QVERIFY(!HotkeyKeyAdapter::hotkey(*keyPressAt(0, Qt::Key_A, Qt::ShiftModifier)));
    // Neither a modifier alone nor a key without a known position gives a shortcut, even with Ctrl
    // held.
    QVERIFY(!HotkeyKeyAdapter::hotkey(*keyPressOfEvdev(KEY_LEFTCTRL, Qt::Key_Control, Qt::ControlModifier)));
    QVERIFY(!HotkeyKeyAdapter::hotkey(*keyPressOfEvdev(KEY_SYSRQ, Qt::Key_Print, Qt::ControlModifier)));
}

// Runs on a core application without a GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestHotkeyCenter)
#include "tst_hotkeycenter.moc"
