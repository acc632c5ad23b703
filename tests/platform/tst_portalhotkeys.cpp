/*
 * Tests global shortcuts from the stored key to the press that reaches the handler. A PortalRig
 * puts a fake desktop portal and the backend on a private bus, both served by the test thread's
 * event loop, so nothing moves until a test waits. A typical test sets the fake's behaviour, makes
 * the backend, registers requests and calls settle, then compares the lists the portal received
 * with what the backend reports. Two tables need no rig: one maps stored keys to trigger strings,
 * the other gives the backend expected for each kind of session and portal.
 */
#include "platform/hotkeys/PortalHotkeyBackend.h"
#include "platform/hotkeys/PortalTrigger.h"
#include "platform/hotkeys/SystemHotkeyBackend.h"
#include "tests/support/FakeGlobalShortcutsPortal.h"
#include "tests/support/PrivateSessionBus.h"

#include <QtConcurrent>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

using Registration = IHotkeyBackend::Registration;

// The stored forms: Command = Ctrl, Option = Alt, Control = Super.
constexpr std::uint32_t ctrl = 0x100;
constexpr std::uint32_t shift = 0x200;
constexpr std::uint32_t alt = 0x800;
constexpr std::uint32_t super = 0x1000;

// Ctrl+Alt+0, Ctrl+Alt+→ and F5, registered under the names the application
// gives them.
const IHotkeyBackend::Request clearRequest{
    29, ctrl | alt, 0, QStringLiteral("clear"), QStringLiteral("No Overlay"), QStringLiteral("\u2325\u23180")};
const IHotkeyBackend::Request nextRequest{
    124, ctrl | alt, 0, QStringLiteral("next"), QStringLiteral("Next Template"), QStringLiteral("\u2325\u2318\u2192")};
const IHotkeyBackend::Request templateRequest{96,
                                              0,
                                              0,
                                              QStringLiteral("4F1C2B0E-2D0B-4E0A-9C55-2E1B8C9D0A11"),
                                              QStringLiteral("Lower Third"),
                                              QStringLiteral("F5")};

// Takes its request by value, so the shared constants keep their id of 0. The id is what the press
// handler gets, while the portal knows the shortcut by its name.
IHotkeyBackend::Request withID(IHotkeyBackend::Request request, std::uint32_t id)
{
    request.id = id;
    return request;
}

// A backend and the desktop's portal on a bus of their own; the presses
// the backend hands on and its reports of the desktop's answers, counted.
struct PortalRig {
    // Without a bus the portal stays null, so each test runs QUORVEL_REQUIRE_SESSION_BUS before it
    // touches the portal.
    explicit PortalRig(bool offersShortcuts = true)
    {
        if (bus.address().isEmpty())
            return;
        portal = std::make_unique<FakeGlobalShortcutsPortal>(bus.connect(QStringLiteral("desktop")), offersShortcuts);
        client = bus.connect(QStringLiteral("client"));
    }
    // The backend has to go first. Its callbacks write to presses and reports, which are declared
    // after it and would already be gone if it were left to the order of the members. The portal
    // is still there to hear the session being closed.
    ~PortalRig()
    {
        backend.reset();
        portal.reset();
    }
    // Called after the fake portal has been set up, so the first list already meets the behaviour
    // the test wants. The callbacks hold a pointer to the rig, which therefore must not move.
    PortalHotkeyBackend &make()
    {
        backend = std::make_unique<PortalHotkeyBackend>(client);
        backend->installHandler([this](std::uint32_t id) { presses << id; });
        backend->setOnBindingsChanged([this] { ++reports; });
        return *backend;
    }
    // Until the list is bound and the portal's answer is in.
    bool settle(int binds)
    {
        // The number is the total since the rig was made, so the second list is settle(2). Both
        // halves are needed: the count alone is reached while the answer is still on its way, and
        // a settled backend alone does not show that the new list went out. Waiting here runs the
        // event loop that serves both sides.
        return QTest::qWaitFor([&] { return portal->binds.size() >= binds && backend->isSettled(); }, 5000);
    }

    // Declared first and so destroyed last, after the connections made on it.
    PrivateSessionBus bus;
    std::unique_ptr<FakeGlobalShortcutsPortal> portal;
    // QDBusConnection has no default constructor; this one is unconnected until the constructor
    // assigns the client's.
    QDBusConnection client{QString()};
    std::unique_ptr<PortalHotkeyBackend> backend;
    QList<std::uint32_t> presses;
    int reports = 0;
};

} // namespace

// Global shortcuts through the desktop portal, against a portal of the test's
// own on a private session bus; the shortcut strings the portal is asked for;
// and which backend a session gets.
class TestPortalHotkeys : public QObject {
    Q_OBJECT
private slots:
    void triggerStrings_data();
    void triggerStrings();
    void bindsTheListByName();
    void pressesReachTheHandlerOnce();
    void refusedTriggers_data();
    void refusedTriggers();
    void desktopChangesATrigger();
    void answerToAnOlderListIsNotUsed();
    void unansweredListWaitsNoLonger();
    void portalGoingAwayAndComingBack();
    void closesTheSession();
    void backendChoice_data();
    void backendChoice();
};

void TestPortalHotkeys::triggerStrings_data()
{
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("Ctrl+Alt+0") << 29u << (ctrl | alt) << "\u2325\u23180"
                                << "CTRL+ALT+0";
    // The trigger has its own fixed order of modifiers, with SHIFT before LOGO, whatever order the
    // display text uses.
    QTest::newRow("Super+Shift+F5") << 96u << (super | shift) << "\u2303\u21E7F5"
                                    << "SHIFT+LOGO+F5";
    QTest::newRow("F5 alone") << 96u << 0u << "F5"
                              << "F5";
    QTest::newRow("Ctrl+Shift+Return") << 36u << (ctrl | shift) << "\u21E7\u2318\u21A9"
                                       << "CTRL+SHIFT+Return";
    QTest::newRow("Backspace") << 51u << ctrl << "\u2318\u232B"
                               << "CTRL+BackSpace";
    QTest::newRow("Delete") << 117u << ctrl << "\u2318\u2326"
                            << "CTRL+Delete";
    QTest::newRow("Page Up") << 116u << alt << "\u2325\u21DE"
                             << "ALT+Prior";
    // Keypad keys take NUM as a further modifier, which keeps them apart from the digits of the
    // main row.
    QTest::newRow("keypad 8") << 91u << ctrl << "\u2318Num8"
                              << "CTRL+NUM+KP_8";
    // The display text wins over the position: 0x10 is Y on a US keyboard, but this layout has Z
    // there. The letter goes out in lower case, as Shift is a modifier of its own.
    QTest::newRow("the layout's letter: Z at the Y position") << 0x10u << ctrl << "\u2318Z"
                                                              << "CTRL+z";
    QTest::newRow("an accented letter") << 0x21u << ctrl << "\u2318\u00C8"
                                        << "CTRL+egrave";
    QTest::newRow("no display: the US letter at the position") << 0x10u << ctrl << ""
                                                               << "CTRL+y";
    // Shift turns the key into an exclamation mark on the display, but SHIFT is already in the
    // trigger, so the key is named by what it gives without Shift.
    QTest::newRow("shifted digit: the key's own digit") << 18u << (ctrl | shift) << "\u21E7\u2318!"
                                                        << "CTRL+SHIFT+1";
    QTest::newRow("a sign") << 0x1Bu << ctrl << "\u2318-"
                            << "CTRL+minus";
    // For a key code without a position the display text is the only source. The single character
    // left after the modifier signs is looked up by name.
    QTest::newRow("no position: the stored character") << 0x10042u << ctrl << "\u2318?"
                                                       << "CTRL+question";
    // What is left here is a word and not one character, so there is no key to name and the whole
    // trigger is empty, without even the modifiers.
    QTest::newRow("no position, no character") << 0x10042u << ctrl << "\u2318Print"
                                               << "";
}

void TestPortalHotkeys::triggerStrings()
{
    QFETCH(uint, keyCode);
    QFETCH(uint, modifiers);
    QFETCH(QString, display);
    QFETCH(QString, trigger);
    QCOMPARE(PortalTrigger::fromStoredKey(keyCode, modifiers, display), trigger);
}

void TestPortalHotkeys::bindsTheListByName()
{
    PortalRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    PortalHotkeyBackend &backend = rig.make();
    QCOMPARE(backend.unavailableReason(), QString());
    // Registered before the session is open: bound once it is, in one list.
    const auto clear = backend.registerHotkey(withID(clearRequest, 1));
    const auto next = backend.registerHotkey(withID(nextRequest, 2));
    const auto tpl = backend.registerHotkey(withID(templateRequest, 3));
    QVERIFY(clear && next && tpl);
    QVERIFY(!backend.isRefused(*clear)); // until the desktop says otherwise
    QVERIFY(rig.settle(1));
    QCOMPARE(rig.portal->sessions.size(), 1);
    QCOMPARE(backend.sessionHandle(), rig.portal->sessions.first());
    QCOMPARE(rig.portal->binds.size(), 1);
    QCOMPARE(rig.portal->binds.first().session, backend.sessionHandle());
    // Each row holds the name, the preferred trigger and the description, in the order of
    // registration.
    QCOMPARE(rig.portal->binds.first().shortcuts,
             (QList<QStringList>{{"clear", "CTRL+ALT+0", "No Overlay"},
                                 {"next", "CTRL+ALT+Right", "Next Template"},
                                 {templateRequest.name, "F5", "Lower Third"}}));
    // This is the desktop's wording from its answer, not the CTRL+ALT+0 that was asked for.
    QCOMPARE(backend.triggerText(*clear), QStringLiteral("Ctrl+Alt+0"));
    QCOMPARE(backend.triggerText(*tpl), QStringLiteral("F5"));
    QVERIFY(!backend.isRefused(*next));
    // One report for the one answer, not one for each registration.
    QCOMPARE(rig.reports, 1);

    // A burst of changes is one list; releasing every one binds an empty list.
    backend.unregisterHotkey(*next);
    const auto again = backend.registerHotkey(withID(nextRequest, 4));
    QVERIFY(rig.settle(2));
    // settle is content with more lists than asked for, so the exact number is checked separately:
    // two changes in a row must not send two lists.
    QCOMPARE(rig.portal->binds.size(), 2);
    QCOMPARE(rig.portal->binds.last().shortcuts.size(), 3);
    for (Registration registration : {*clear, *again, *tpl})
        backend.unregisterHotkey(registration);
    QVERIFY(rig.settle(3));
    QCOMPARE(rig.portal->binds.size(), 3);
    QVERIFY(rig.portal->binds.last().shortcuts.isEmpty());
    // Three lists so far, all bound on the one session; a changed list does not open another.
    QCOMPARE(rig.portal->sessions.size(), 1);
    // Unnamed requests still get a name the portal accepts.
    backend.registerHotkey({29, ctrl, 7});
    QVERIFY(rig.settle(4));
    QCOMPARE(rig.portal->binds.last().shortcuts, (QList<QStringList>{{"shortcut7", "CTRL+0", "shortcut7"}}));
}

void TestPortalHotkeys::pressesReachTheHandlerOnce()
{
    PortalRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    PortalHotkeyBackend &backend = rig.make();
    backend.registerHotkey(withID(clearRequest, 1));
    const auto next = backend.registerHotkey(withID(nextRequest, 2));
    QVERIFY(rig.settle(1));

    rig.portal->press(QStringLiteral("next"));
    QTRY_COMPARE(rig.presses, QList<std::uint32_t>{2});
    rig.portal->release(QStringLiteral("next"));
    rig.portal->press(QStringLiteral("clear"));
    QTRY_COMPARE(rig.presses, (QList<std::uint32_t>{2, 1}));
    // Held: the portal repeats the press without a release between.
    rig.portal->press(QStringLiteral("clear"));
    rig.portal->press(QStringLiteral("clear"));
    rig.portal->release(QStringLiteral("clear"));
    // This press also marks the end. Signals arrive in the order they were sent, so once its 2 is
    // in the list, an extra 1 from the repeated presses would be there before it.
    rig.portal->press(QStringLiteral("next"));
    QTRY_COMPARE(rig.presses, (QList<std::uint32_t>{2, 1, 2}));
    rig.portal->release(QStringLiteral("next"));

    // A name no registration holds now, and a press for a re-registration,
    // which reaches the handler with the new id.
    backend.unregisterHotkey(*next);
    // Sent while the name is unknown to the backend, so it must add nothing to the presses
    // compared below.
    rig.portal->press(QStringLiteral("unknown"));
    backend.registerHotkey(withID(nextRequest, 9));
    QVERIFY(rig.settle(2));
    rig.portal->press(QStringLiteral("next"));
    QTRY_COMPARE(rig.presses, (QList<std::uint32_t>{2, 1, 2, 9}));
    // Time for a doubled or stray press to arrive, since the comparison above succeeds as soon as
    // the list matches.
    QTest::qWait(50);
    QCOMPARE(rig.presses.size(), 4);
}

// The refused column follows the order in which the test registers: clear, next, template.
// Response 0 is success, where the shortcuts are judged one by one; any other response refuses the
// whole list.
void TestPortalHotkeys::refusedTriggers_data()
{
    QTest::addColumn<QStringList>("refusedNames");
    QTest::addColumn<uint>("response");
    QTest::addColumn<bool>("withoutList");
    QTest::addColumn<QList<bool>>("refused");
    QTest::newRow("one shortcut left without keys")
        << QStringList{"next"} << 0u << false << QList<bool>{false, true, false};
    // The portal's answer says that it succeeded but leaves out the shortcuts, so the backend has
    // to ask for them to find out which got no keys.
    QTest::newRow("learnt by listing") << QStringList{"clear"} << 0u << true << QList<bool>{true, false, false};
    QTest::newRow("the user cancels") << QStringList() << 1u << false << QList<bool>{true, true, true};
    QTest::newRow("the portal fails") << QStringList() << 2u << false << QList<bool>{true, true, true};
}

void TestPortalHotkeys::refusedTriggers()
{
    QFETCH(QStringList, refusedNames);
    QFETCH(uint, response);
    QFETCH(bool, withoutList);
    QFETCH(QList<bool>, refused);
    PortalRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    rig.portal->refused = QSet<QString>(refusedNames.begin(), refusedNames.end());
    rig.portal->bindResponse = response;
    rig.portal->answerBindWithoutList = withoutList;
    PortalHotkeyBackend &backend = rig.make();
    // Registering succeeds even for shortcuts that are refused later, because the desktop's answer
    // comes only afterwards; so each result can be dereferenced at once.
    const QList<Registration> registrations{*backend.registerHotkey(withID(clearRequest, 1)),
                                            *backend.registerHotkey(withID(nextRequest, 2)),
                                            *backend.registerHotkey(withID(templateRequest, 3))};
    QVERIFY(rig.settle(1));
    // The additional question is asked only when the answer came without a list, and even then the
    // outcome is reported once.
    QCOMPARE(rig.portal->listCalls, withoutList ? 1 : 0);
    QCOMPARE(rig.reports, 1);
    for (qsizetype i = 0; i < registrations.size(); ++i) {
        QCOMPARE(backend.isRefused(registrations[i]), refused[i]);
        // A refused shortcut has no trigger text and an accepted one always has some, so one
        // column serves for both checks.
        QCOMPARE(backend.triggerText(registrations[i]).isEmpty(), refused[i]);
    }
}

void TestPortalHotkeys::desktopChangesATrigger()
{
    PortalRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    rig.portal->chosenTriggers.insert(QStringLiteral("next"), QStringLiteral("Meta+N"));
    PortalHotkeyBackend &backend = rig.make();
    const auto clear = backend.registerHotkey(withID(clearRequest, 1));
    const auto next = backend.registerHotkey(withID(nextRequest, 2));
    QVERIFY(rig.settle(1));
    // The desktop bound another key than the preferred one.
    QCOMPARE(backend.triggerText(*next), QStringLiteral("Meta+N"));

    rig.portal->changeTrigger(QStringLiteral("clear"), QStringLiteral("Meta+Shift+0"));
    QTRY_COMPARE(backend.triggerText(*clear), QStringLiteral("Meta+Shift+0"));
    // The first report was for the bind and the second is for this change, which came from the
    // desktop without a new list being sent.
    QCOMPARE(rig.reports, 2);
    // Taking its keys away leaves it refused.
    rig.portal->changeTrigger(QStringLiteral("clear"), QString());
    QTRY_VERIFY(backend.isRefused(*clear));
    QVERIFY(!backend.isRefused(*next));
    QCOMPARE(rig.reports, 3);
}

void TestPortalHotkeys::answerToAnOlderListIsNotUsed()
{
    PortalRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    // The portal records the list but keeps its answer back, which leaves time to change the list
    // in between.
    rig.portal->holdBindAnswers = true;
    rig.portal->refused = {QStringLiteral("clear")};
    PortalHotkeyBackend &backend = rig.make();
    const auto clear = backend.registerHotkey(withID(clearRequest, 1));
    QTRY_COMPARE(rig.portal->binds.size(), 1);
    // The list changes while the portal thinks about the first one.
    backend.unregisterHotkey(*clear);
    const auto next = backend.registerHotkey(withID(nextRequest, 2));
    // Time for a second list to go out too early. The backend must wait for the first answer
    // before it sends the changed list.
    QTest::qWait(20);
    QCOMPARE(rig.portal->binds.size(), 1);
    rig.portal->holdBindAnswers = false;
    rig.portal->answerHeldBinds();
    QVERIFY(rig.settle(2));
    QCOMPARE(rig.portal->binds.last().shortcuts.size(), 1);
    QCOMPARE(rig.portal->binds.last().shortcuts.first().first(), QStringLiteral("next"));
    // The answer to the first list, which refused a shortcut no longer registered, is passed over
    // without a report; only the second one counts.
    QCOMPARE(rig.reports, 1);
    QVERIFY(!backend.isRefused(*next));
}

void TestPortalHotkeys::unansweredListWaitsNoLonger()
{
    PortalRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    // Together these leave the backend waiting: the bind is confirmed without a list, and the
    // question for the list gets no answer.
    rig.portal->answerBindWithoutList = true;
    rig.portal->ignoreListCalls = true;
    PortalHotkeyBackend &backend = rig.make();
    // Short enough for the wait to end well within the five seconds settle allows.
    backend.setListTimeout(200);
    const auto clear = backend.registerHotkey(withID(clearRequest, 1));
    // Bound, as the portal said; which keys it gave stays unknown.
    QVERIFY(rig.settle(1));
    QCOMPARE(rig.portal->listCalls, 1);
    QVERIFY(!backend.isRefused(*clear));
    QCOMPARE(backend.triggerText(*clear), QString());
    // The next list goes out.
    backend.registerHotkey(withID(nextRequest, 2));
    // Giving up on the answer must leave the backend free, or later changes would never reach the
    // portal.
    QTRY_COMPARE(rig.portal->binds.size(), 2);
}

void TestPortalHotkeys::portalGoingAwayAndComingBack()
{
    PortalRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    PortalHotkeyBackend &backend = rig.make();
    const auto clear = backend.registerHotkey(withID(clearRequest, 1));
    QVERIFY(rig.settle(1));
    // The number is kept because losing the portal has to be reported as well, not only shown by
    // the reason.
    const int reportsBefore = rig.reports;

    rig.portal->stop();
    QTRY_COMPARE(backend.unavailableReason(), HotkeySession::portalGoneReason());
    QVERIFY(rig.reports > reportsBefore);
    // With the portal gone, a shortcut that was bound counts as refused and loses its trigger
    // text, since its keys do nothing now.
    QVERIFY(backend.isRefused(*clear));
    QCOMPARE(backend.triggerText(*clear), QString());
    QVERIFY(backend.sessionHandle().isEmpty());
    // Registered meanwhile: waits for the portal.
    const auto next = backend.registerHotkey(withID(nextRequest, 2));
    QVERIFY(next);
    QVERIFY(backend.isRefused(*next));
    // Gives a list sent in vain the time to show up; the count must stay at the one bound before
    // the portal stopped.
    QTest::qWait(20);
    QCOMPARE(rig.portal->binds.size(), 1);

    // A new portal: a new session, and the whole list bound on it.
    rig.portal->start();
    QTRY_COMPARE(backend.unavailableReason(), QString());
    QVERIFY(rig.settle(2));
    QCOMPARE(rig.portal->sessions.size(), 2);
    // The handle was empty while the portal was away, so this has to be the new session's. The
    // list on it holds both the old shortcut and the one registered meanwhile.
    QCOMPARE(rig.portal->binds.last().session, backend.sessionHandle());
    QCOMPARE(rig.portal->binds.last().shortcuts.size(), 2);
    QVERIFY(!backend.isRefused(*clear));
    QVERIFY(!backend.isRefused(*next));
    rig.portal->press(QStringLiteral("next"));
    QTRY_COMPARE(rig.presses, QList<std::uint32_t>{2});
}

void TestPortalHotkeys::closesTheSession()
{
    PortalRig rig;
    QUORVEL_REQUIRE_SESSION_BUS(rig.bus);
    rig.make().registerHotkey(withID(clearRequest, 1));
    QVERIFY(rig.settle(1));
    // Taken before the reset, as the backend is the one that knows it.
    const QString session = rig.backend->sessionHandle();
    rig.backend.reset();
    // The close travels over the bus and is seen only once the event loop runs, hence the wait.
    QTRY_COMPARE(rig.portal->closedSessions, QStringList{session});
}

void TestPortalHotkeys::backendChoice_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<int>("portal");
    QTest::addColumn<bool>("plasma5");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");

    using S = HotkeySession::Kind;
    using K = SystemHotkeyBackend::Kind;
    // The values travel through the table as ints, and backendChoice compares them with 0 and 2,
    // so their order matters.
    enum Portal { absent, withoutShortcuts, offering };
    const QString gnome = QStringLiteral("This desktop does not offer global shortcuts to apps. Quorvel's shortcuts "
                                         "work in X11 sessions and on desktops with the global-shortcuts portal, "
                                         "such as KDE Plasma 6.");
    const QString front = QStringLiteral("Global shortcuts work here only while a window of an X11 app is in front. ");
    const struct {
        const char *name;
        S session;
    } sessions[] = {{"X11", S::x11}, {"XWayland", S::xwayland}, {"Wayland", S::wayland}, {"no display", S::none}};
    const struct {
        const char *name;
        Portal portal;
        bool plasma5;
    } portals[] = {{"no portal", absent, false},
                   {"portal without shortcuts", withoutShortcuts, false},
                   {"portal", offering, false},
                   {"Plasma 5's portal", offering, true}};
    // Crosses four sessions with four portals into 16 rows and works out the expected backend and
    // reason for each.
    for (const auto &session : sessions) {
        for (const auto &portal : portals) {
            // A portal that offers the shortcuts is not enough: Plasma 5 offers them too, yet has
            // to be treated like a missing portal, with a reason of its own.
            const bool usable = portal.portal == offering && !portal.plasma5;
            const QString lacking = portal.plasma5 ? HotkeySession::plasma5Reason() : gnome;
            K kind = K::unavailable;
            QString reason;
            switch (session.session) {
            // In an X11 session the portal plays no part: the result is the same in all four rows,
            // with an empty reason.
            case S::x11:
                kind = K::x11Grabs;
                break;
            case S::xwayland:
                // The one case with both a working backend and a reason. With Plasma 5's portal,
                // for instance, X11 grabs are chosen and the text says when they work, followed by
                // what the desktop lacks.
                kind = usable ? K::portal : K::x11Grabs;
                reason = usable ? QString() : front + lacking;
                break;
            case S::wayland:
                kind = usable ? K::portal : K::unavailable;
                reason = usable ? QString() : lacking;
                break;
            case S::none:
                // The kind stays unavailable as set above, whatever the portal offers.
                reason = HotkeySession::noDisplayReason();
                break;
            }
            QTest::addRow("%s, %s", session.name, portal.name)
                << int(session.session) << int(portal.portal) << portal.plasma5 << int(kind) << reason;
        }
    }
}

void TestPortalHotkeys::backendChoice()
{
    QFETCH(int, session);
    QFETCH(int, portal);
    QFETCH(bool, plasma5);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    PrivateSessionBus bus;
    QUORVEL_REQUIRE_SESSION_BUS(bus);
    std::unique_ptr<FakeGlobalShortcutsPortal> desktop;
    // Three states of the desktop: 0 puts no portal on the bus, 1 a portal without the shortcuts,
    // 2 one that offers them.
    if (portal != 0)
        desktop = std::make_unique<FakeGlobalShortcutsPortal>(bus.connect(QStringLiteral("desktop")), portal == 2);
    // The probe waits for the answer, which this thread's portal gives.
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    QFuture<bool> offered = QtConcurrent::run([client] { return PortalHotkeyBackend::isOffered(client, 5000); });
    // Longer than the probe's own limit of 5000 ms, so a probe that gets no answer still ends and
    // returns its result.
    QTRY_VERIFY_WITH_TIMEOUT(offered.isFinished(), 10000);
    QCOMPARE(offered.result(), portal == 2);

    using Portal = SystemHotkeyBackend::Portal;
    // Plasma 5 is decided before the probe's result, because the probe finds the shortcuts offered
    // there: in that row it returns true, but the state must still be bindsNothing.
    const Portal state = plasma5 ? Portal::bindsNothing : offered.result() ? Portal::offered : Portal::absent;
    const SystemHotkeyBackend::Choice choice = SystemHotkeyBackend::choose(HotkeySession::Kind(session), state);
    QCOMPARE(int(choice.kind), kind);
    QCOMPARE(choice.reason, reason);
}

QTEST_GUILESS_MAIN(TestPortalHotkeys)
#include "tst_portalhotkeys.moc"
