/*
 * Tests two pure lookups behind global shortcuts. The first is the table linking a portable key
 * code, the Linux evdev code and the X11 keycode, checked for consistency as a whole and against
 * chosen keys. The second decides from the Qt platform name and session variables which kind of
 * shortcut backend applies, and which reason is given where there is none. The inputs are handed
 * in as text, so the rows can describe any session.
 */
#include "platform/hotkeys/HotkeySession.h"
#include "platform/hotkeys/KeyPositions.h"

#include <linux/input-event-codes.h>

#include <QSet>
#include <QtTest>

using namespace quorvel;

// The fixed key-position table and the choice of shortcut backend by session.
class TestHotkeyTables : public QObject {
    Q_OBJECT
private slots:
    void everyRowRoundTrips();
    void positions_data();
    void positions();
    void modifierKeysAreNotKeys();
    void session_data();
    void session();
    void plasma5_data();
    void plasma5();
};

// Codes must be unique on both sides, otherwise one direction of the lookup would return another
// row's key. Each row is then followed there and back, by evdev code and by X11 keycode.
void TestHotkeyTables::everyRowRoundTrips()
{
    QSet<std::uint32_t> portable, evdev;
    for (const KeyPositions::Entry &entry : KeyPositions::entries()) {
        QVERIFY2(!portable.contains(entry.portableCode), qPrintable(QString::number(entry.portableCode)));
        QVERIFY2(!evdev.contains(entry.evdevCode), qPrintable(QString::number(entry.evdevCode)));
        portable.insert(entry.portableCode);
        evdev.insert(entry.evdevCode);
        QCOMPARE(KeyPositions::evdevCode(entry.portableCode), entry.evdevCode);
        QCOMPARE(KeyPositions::portableCode(entry.evdevCode), entry.portableCode);
        const auto keycode = KeyPositions::x11Keycode(entry.portableCode);
        // X11 keycodes are evdev codes shifted by 8 and end at 255. KEY_A, evdev 30, becomes 38.
        // The result is tested for presence before it is read.
        QVERIFY(keycode && *keycode == entry.evdevCode + 8 && *keycode <= 255);
        QCOMPARE(KeyPositions::portableCodeOfX11Keycode(*keycode), entry.portableCode);
    }
    // Every key a stored shortcut names in the key-name table has a position:
    // the F-keys, Space, Return, Tab, Escape, both deletes, arrows, Home, End,
    // the page keys and the keypad digits.
    for (std::uint32_t code :
         {122, 120, 99, 118, 96,  97,  98,  100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90, 49, 36,
          48,  53,  51, 117, 123, 124, 126, 125, 115, 119, 116, 121, 82,  83,  84,  85,  86, 87, 88, 89, 91, 92})
        QVERIFY2(portable.contains(code), qPrintable(QString::number(code)));
    // Codes outside the table give no result. Keycode 3 lies below the offset of 8, so subtracting
    // without a check would wrap around; the Print key has a valid keycode but no row.
    QVERIFY(!KeyPositions::x11Keycode(200));
    QVERIFY(!KeyPositions::portableCodeOfX11Keycode(3));
    QVERIFY(!KeyPositions::portableCodeOfX11Keycode(KEY_PRINT + 8));
}

// Portable codes follow no usable order, so they can only be looked up, never calculated. Keypad 7
// is 89 and keypad 8 is 91, with F20 at 90 between them; the F-keys are scattered in the same way.
void TestHotkeyTables::positions_data()
{
    QTest::addColumn<uint>("portable");
    QTest::addColumn<uint>("evdev");
    QTest::newRow("A") << 0x00u << uint(KEY_A);
    // A code names a place on the keyboard and not a letter. The key in this place types Z on a
    // German layout, yet its code stays the same.
    QTest::newRow("Y (Z on a German keyboard)") << 0x10u << uint(KEY_Y);
    QTest::newRow("Z") << 0x06u << uint(KEY_Z);
    QTest::newRow("1") << 0x12u << uint(KEY_1);
    // 1 is 0x12 and 5 is 0x17, five apart instead of four, so counting on from 1 would pick the
    // wrong key.
    QTest::newRow("5 and 6 are swapped in code order") << 0x17u << uint(KEY_5);
    QTest::newRow("0") << 0x1Du << uint(KEY_0);
    QTest::newRow("Return") << 36u << uint(KEY_ENTER);
    QTest::newRow("Escape") << 53u << uint(KEY_ESC);
    // The names cross over: the portable Delete erases backwards, and Forward Delete is what Linux
    // calls Delete.
    QTest::newRow("Delete is BackSpace") << 51u << uint(KEY_BACKSPACE);
    QTest::newRow("Forward Delete is Delete") << 117u << uint(KEY_DELETE);
    QTest::newRow("F1") << 122u << uint(KEY_F1);
    QTest::newRow("F13") << 105u << uint(KEY_F13);
    QTest::newRow("F20") << 90u << uint(KEY_F20);
    QTest::newRow("keypad 7") << 89u << uint(KEY_KP7);
    QTest::newRow("keypad 8") << 91u << uint(KEY_KP8);
    QTest::newRow("keypad Enter") << 0x4Cu << uint(KEY_KPENTER);
    QTest::newRow("Left") << 123u << uint(KEY_LEFT);
    QTest::newRow("Page Up") << 116u << uint(KEY_PAGEUP);
    QTest::newRow("grave") << 0x32u << uint(KEY_GRAVE);
    QTest::newRow("ISO extra key") << 0x0Au << uint(KEY_102ND);
}

void TestHotkeyTables::positions()
{
    QFETCH(uint, portable);
    QFETCH(uint, evdev);
    QCOMPARE(KeyPositions::evdevCode(portable), evdev);
    QCOMPARE(KeyPositions::x11Keycode(portable), evdev + 8);
}

// Modifiers, including both lock keys, are recognised by their own function and have no row in the
// table, so none can become the main key of a shortcut through it.
void TestHotkeyTables::modifierKeysAreNotKeys()
{
    for (std::uint32_t code : {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_LEFTALT, KEY_RIGHTALT,
                               KEY_LEFTMETA, KEY_RIGHTMETA, KEY_CAPSLOCK, KEY_NUMLOCK}) {
        QVERIFY(KeyPositions::isModifierEvdevCode(code));
        QVERIFY(!KeyPositions::portableCode(code));
    }
    QVERIFY(!KeyPositions::isModifierEvdevCode(KEY_A));
}

// The platform name is judged first. With xcb, either a Wayland display or the session type
// "wayland" is enough to mean XWayland, since one of them may be unset. With offscreen the result
// is none, even when both point to Wayland.
void TestHotkeyTables::session_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");

    using K = HotkeySession::Kind;
    // This text is spelled out here, while the other reasons are taken from HotkeySession, so a
    // change of wording there has to be repeated here.
    const QString wayland = QStringLiteral("This desktop does not offer global shortcuts to apps. Quorvel's "
                                           "shortcuts work in X11 sessions and on desktops with the global-shortcuts "
                                           "portal, such as KDE Plasma 6.");
    QTest::newRow("X11") << "xcb"
                         << ""
                         << "x11" << int(K::x11) << QString();
    QTest::newRow("X11, no session type") << "xcb"
                                          << ""
                                          << "" << int(K::x11) << QString();
    QTest::newRow("XWayland by display") << "xcb"
                                         << "wayland-0"
                                         << "" << int(K::xwayland) << HotkeySession::xwaylandReason();
    QTest::newRow("XWayland by session type") << "xcb"
                                              << ""
                                              << "wayland" << int(K::xwayland) << HotkeySession::xwaylandReason();
    QTest::newRow("Wayland") << "wayland"
                             << "wayland-0"
                             << "wayland" << int(K::wayland) << wayland;
    // The platform name may carry a suffix, so comparing it with "wayland" alone would miss this
    // session.
    QTest::newRow("Wayland EGL") << "wayland-egl"
                                 << "wayland-1"
                                 << "wayland" << int(K::wayland) << wayland;
    QTest::newRow("offscreen") << "offscreen"
                               << ""
                               << "" << int(K::none) << HotkeySession::noDisplayReason();
    QTest::newRow("offscreen in a Wayland session") << "offscreen"
                                                    << "wayland-0"
                                                    << "wayland" << int(K::none) << HotkeySession::noDisplayReason();
}

void TestHotkeyTables::session()
{
    QFETCH(QString, platform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    // The kind travels through the table as an int, so the enum needs no metatype registration.
    QFETCH(int, kind);
    QFETCH(QString, reason);
    const HotkeySession session = HotkeySession::detect(platform, waylandDisplay, sessionType);
    QCOMPARE(int(session.kind), kind);
    QCOMPARE(session.unavailableReason, reason);
}

// Both values must agree: KDE has to be an entry in the desktop list, which is separated by
// colons, and the version has to be 5. "foo:KDE" with 5 counts, while KDE with an empty version
// does not.
void TestHotkeyTables::plasma5_data()
{
    QTest::addColumn<QString>("currentDesktop");
    QTest::addColumn<QString>("kdeSessionVersion");
    QTest::addColumn<bool>("plasma5");
    QTest::newRow("Plasma 5") << "KDE"
                              << "5" << true;
    QTest::newRow("Plasma 6") << "KDE"
                              << "6" << false;
    QTest::newRow("KDE among others") << "foo:KDE"
                                      << "5" << true;
    QTest::newRow("GNOME") << "GNOME"
                           << "" << false;
    QTest::newRow("KDE without a version") << "KDE"
                                           << "" << false;
}

void TestHotkeyTables::plasma5()
{
    QFETCH(QString, currentDesktop);
    QFETCH(QString, kdeSessionVersion);
    QFETCH(bool, plasma5);
    QCOMPARE(HotkeySession::isPlasma5(currentDesktop, kdeSessionVersion), plasma5);
}

// No application object is created, so a test added here that needs an event loop needs a
// different main macro.
QTEST_APPLESS_MAIN(TestHotkeyTables)
#include "tst_hotkeytables.moc"
