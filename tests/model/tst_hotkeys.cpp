/*
 * Follows a shortcut from the key event to the name shown for it. Hotkey::fromEvent() turns a key
 * code, event flags and characters into a Hotkey or into nothing; the mask, symbol and key name
 * tests check the parts it is made from. HotkeyText then has to name a stored shortcut in Linux
 * words, as one text and as single keycaps. The tests work on plain values and share no state, so
 * they can run in any order.
 */
#include "Quorvel/model/Hotkey.h"
#include "Quorvel/model/HotkeyModifiers.h"
#include "Quorvel/model/HotkeyText.h"

#include <QtTest>

#include <bit>

using namespace quorvel;
namespace M = HotkeyModifiers;

// Shortcuts made from key-downs, their stored symbols and their Linux names.
class TestHotkeys : public QObject {
    Q_OBJECT
private slots:
    void fromEvent_data();
    void fromEvent();
    void modifierMask_data();
    void modifierMask();
    void modifierSymbols_data();
    void modifierSymbols();
    void keyNameTable();
    void linuxText_data();
    void linuxText();
    void linuxNamesHaveNoPortableSymbols();
};

// The first three columns are the event, the last three the expected result. Rows with made set to
// false carry a zero mask and an empty display only to fill the columns; fromEvent() returns
// before comparing them. The casts and the u suffixes matter, because Qt Test requires each value
// to have exactly the type of its column.
void TestHotkeys::fromEvent_data()
{
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<QString>("characters");
    QTest::addColumn<bool>("made");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<QString>("display");

    QTest::newRow("Shift+A is no shortcut") << 0u << qulonglong(M::shiftFlag) << "A" << false << 0u << QString();
    QTest::newRow("a plain letter") << 0u << qulonglong(0) << "a" << false << 0u << QString();
    // Shift is not enough for this key either; with Command, in a row further down, the same code
    // 51 is accepted.
    QTest::newRow("Shift+Delete") << 51u << qulonglong(M::shiftFlag) << "" << false << 0u << QString();
    // A function key needs no modifier, unlike a letter.
    QTest::newRow("F5 alone") << 96u << qulonglong(0) << "" << true << 0u << "F5";
    // Shift cannot make a shortcut by itself, but where one is made it still counts: mask 0x200
    // and its symbol in front of the name.
    QTest::newRow("Shift+F5") << 96u << qulonglong(M::shiftFlag) << "" << true << 0x200u << "\u21E7F5";
    QTest::newRow("code 90 is F20") << 90u << qulonglong(0) << "" << true << 0u << "F20";
    QTest::newRow("Command+A") << 0u << qulonglong(M::commandFlag) << "a" << true << 0x100u << "\u2318A";
    // The mask is 0x100 + 0x200 + 0x800 = 0xB00. The symbols follow a fixed order, Option, Shift,
    // Command, whatever the order of the flags. The key is named from the table, not from the "\r"
    // in the characters.
    QTest::newRow("Option+Shift+Command+Return") << 36u << qulonglong(M::commandFlag | M::shiftFlag | M::optionFlag)
                                                 << "\r" << true << 0xB00u << "\u2325\u21E7\u2318\u21A9";
    QTest::newRow("Control+Option+1") << 18u << qulonglong(M::optionFlag | M::controlFlag) << "1" << true << 0x1800u
                                      << "\u2303\u23251";
    // 0x1000 + 0x800 + 0x200 + 0x100 = 0x1B00. Code 18 has no table name, so the typed "!" is
    // shown.
    QTest::newRow("all four, in symbol order")
        << 18u << qulonglong(M::commandFlag | M::shiftFlag | M::optionFlag | M::controlFlag) << "!" << true << 0x1B00u
        << "\u2303\u2325\u21E7\u2318!";
    QTest::newRow("Caps Lock does not count")
        << 0u << qulonglong(M::commandFlag | M::capsLockFlag) << "A" << true << 0x100u << "\u2318A";
    // With Caps Lock dropped the mask is 0, which leaves a plain letter and so no shortcut.
    QTest::newRow("Caps Lock alone is no modifier")
        << 0u << qulonglong(M::capsLockFlag) << "A" << false << 0u << QString();
    // Of the four flags only Control reaches the mask. The table names code 83 "Num1", which wins
    // over the typed "1".
    QTest::newRow("Fn, keypad and help flags dropped")
        << 83u << qulonglong(M::controlFlag | M::functionFlag | M::numericPadFlag | M::helpFlag) << "1" << true
        << 0x1000u << "\u2303Num1";
    // With neither a table name nor characters the key is shown as "?", yet the shortcut is still
    // made.
    QTest::newRow("unknown code without characters")
        << 200u << qulonglong(M::commandFlag) << "" << true << 0x100u << "\u2318?";
    // Code 91 sits right after 90, which is F20, but belongs to the keypad.
    QTest::newRow("keypad 8 is 91") << 91u << qulonglong(M::commandFlag) << "8" << true << 0x100u << "\u2318Num8";
    QTest::newRow("Command+Delete") << 51u << qulonglong(M::commandFlag) << "" << true << 0x100u << "\u2318\u232B";
    QTest::newRow("characters upper-cased")
        << 0x29u << qulonglong(M::optionFlag) << "\u00E9" << true << 0x800u << "\u2325\u00C9";
}

void TestHotkeys::fromEvent()
{
    QFETCH(uint, keyCode);
    QFETCH(qulonglong, flags);
    QFETCH(QString, characters);
    QFETCH(bool, made);
    QFETCH(uint, modifiers);
    QFETCH(QString, display);

    const std::optional<Hotkey> hotkey = Hotkey::fromEvent(HotkeyKeyEvent{keyCode, flags, characters});
    QCOMPARE(hotkey.has_value(), made);
    // An event that is refused leaves an empty optional, which must not be dereferenced below.
    if (!made)
        return;
    QCOMPARE(hotkey->keyCode, keyCode);
    QCOMPARE(hotkey->modifiers, modifiers);
    QCOMPARE(hotkey->display, display);
}

// Flags are written as numbers here, not through the HotkeyModifiers constants, so a changed
// constant shows up; the fromEvent() rows, built from those constants, could miss it.
void TestHotkeys::modifierMask_data()
{
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<uint>("mask");
    QTest::newRow("none") << qulonglong(0) << 0u;
    QTest::newRow("Command") << qulonglong(0x100000) << 0x100u;
    QTest::newRow("Option") << qulonglong(0x80000) << 0x800u;
    QTest::newRow("Control") << qulonglong(0x40000) << 0x1000u;
    QTest::newRow("Shift") << qulonglong(0x20000) << 0x200u;
    // 0x100000 + 0x80000 + 0x40000 + 0x20000 = 0x1E0000 on the event side becomes 0x100 + 0x800 +
    // 0x1000 + 0x200 = 0x1B00 in the mask.
    QTest::newRow("all four") << qulonglong(0x1E0000) << 0x1B00u;
    QTest::newRow("Caps Lock, numeric pad, help, Fn dropped")
        << qulonglong(0x10000 | 0x200000 | 0x400000 | 0x800000) << 0u;
    // The low bits 0x8 and 0x1 have no place in the mask, so only Command's 0x100 is left.
    QTest::newRow("device bits dropped") << qulonglong(0x100000 | 0x8 | 0x1) << 0x100u;
}

void TestHotkeys::modifierMask()
{
    QFETCH(qulonglong, flags);
    QFETCH(uint, mask);
    QCOMPARE(M::fromEventFlags(flags), mask);
}

void TestHotkeys::modifierSymbols_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QString>("symbols");
    QTest::newRow("none") << 0u << QString();
    QTest::newRow("Control") << 0x1000u << "\u2303";
    QTest::newRow("Option") << 0x800u << "\u2325";
    QTest::newRow("Shift") << 0x200u << "\u21E7";
    QTest::newRow("Command") << 0x100u << "\u2318";
    QTest::newRow("Command and Control") << 0x1100u << "\u2303\u2318";
    // 0x1 and 0x400 are not modifier bits of the mask and must add no symbol; only 0x100 gives
    // one.
    QTest::newRow("foreign bits ignored") << (0x100u | 0x1u | 0x400u) << "\u2318";
}

void TestHotkeys::modifierSymbols()
{
    QFETCH(uint, mask);
    QFETCH(QString, symbols);
    QCOMPARE(Hotkey::modifierSymbols(mask), symbols);
}

void TestHotkeys::keyNameTable()
{
    // F1 to F20 are the function keys and are named in order.
    const std::array<std::uint32_t, 20> functionKeys{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                     103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    // The index starts at 0 and the names at 1: entry 0, code 122, has to be "F1", and entry 19,
    // code 90, "F20".
    for (std::size_t i = 0; i < functionKeys.size(); ++i) {
        QVERIFY(Hotkey::isFunctionKey(functionKeys[i]));
        QCOMPARE(Hotkey::tableKeyName(functionKeys[i]), QStringLiteral("F%1").arg(i + 1));
    }
    int named = 0;
    for (std::uint32_t code = 0; code < 256; ++code)
        named += Hotkey::tableKeyName(code).isEmpty() ? 0 : 1;
    // Pins the size of the name table, the 20 function keys included. Adding or removing a key
    // name means changing this number too.
    QCOMPARE(named, 44);
    QVERIFY(!Hotkey::isFunctionKey(91));
    QCOMPARE(Hotkey::tableKeyName(91), QStringLiteral("Num8"));
    QCOMPARE(Hotkey::tableKeyName(92), QStringLiteral("Num9"));
    QCOMPARE(Hotkey::tableKeyName(89), QStringLiteral("Num7"));
    QCOMPARE(Hotkey::tableKeyName(117), QStringLiteral("\u2326"));
    QCOMPARE(Hotkey::tableKeyName(115), QStringLiteral("\u2196"));
    QCOMPARE(Hotkey::tableKeyName(121), QStringLiteral("\u21DF"));
    // The table wins over the characters; characters over "?".
    QCOMPARE(Hotkey::keyName({49, 0, QStringLiteral(" ")}), QStringLiteral("Space"));
    // Code 0 has no table name, so the character is used, upper-cased as in a shortcut's display.
    QCOMPARE(Hotkey::keyName({0, 0, QStringLiteral("q")}), QStringLiteral("Q"));
    QCOMPARE(Hotkey::keyName({0, 0, QString()}), QStringLiteral("?"));
}

// layoutName is the name passed in for the key, empty when there is none. The expected words per
// mask bit are Ctrl for 0x100, Alt for 0x800, Shift for 0x200 and Super for 0x1000, always written
// in that order. The stored symbols put Control first instead, so the order has to change as well
// as the words.
void TestHotkeys::linuxText_data()
{
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("layoutName");
    QTest::addColumn<QString>("text");

    // 0x1800 is 0x1000 + 0x800, Super and Alt, and Alt is written first although its symbol is
    // stored second.
    QTest::newRow("Control+Option+1") << 18u << 0x1800u << "\u2303\u23251"
                                      << "1"
                                      << "Alt+Super+1";
    QTest::newRow("all four, Linux order") << 18u << 0x1B00u << "\u2303\u2325\u21E7\u2318!"
                                           << "1"
                                           << "Ctrl+Alt+Shift+Super+1";
    QTest::newRow("Return") << 36u << 0xB00u << "\u2325\u21E7\u2318\u21A9"
                            << ""
                            << "Ctrl+Alt+Shift+Return";
    // The two delete keys must stay apart: code 51 reads "Backspace" and code 117, in the next
    // row, "Delete".
    QTest::newRow("Delete is Backspace") << 51u << 0x100u << "\u2318\u232B"
                                         << ""
                                         << "Ctrl+Backspace";
    QTest::newRow("Forward Delete is Delete") << 117u << 0x100u << "\u2318\u2326"
                                              << ""
                                              << "Ctrl+Delete";
    QTest::newRow("Escape") << 53u << 0x800u << "\u2325\u238B"
                            << ""
                            << "Alt+Esc";
    QTest::newRow("arrow") << 123u << 0x1000u << "\u2303\u2190"
                           << ""
                           << "Super+Left";
    QTest::newRow("page down") << 121u << 0x100u << "\u2318\u21DF"
                               << ""
                               << "Ctrl+Page Down";
    QTest::newRow("F5 alone") << 96u << 0u << "F5"
                              << ""
                              << "F5";
    // For a keypad key the layout's "8" is not used, since it would read like the key in the digit
    // row.
    QTest::newRow("keypad") << 91u << 0x100u << "\u2318Num8"
                            << "8"
                            << "Ctrl+Num8";
    // The layout name wins over the stored "Y" and is upper-cased from "z".
    QTest::newRow("layout names the key") << 0x10u << 0x100u << "\u2318Y"
                                          << "z"
                                          << "Ctrl+Z";
    QTest::newRow("no layout: stored key") << 0x10u << 0x100u << "\u2318Y"
                                           << ""
                                           << "Ctrl+Y";
    // The display holds only the modifier symbol and code 200 has no table name, so "?" stands for
    // the key.
    QTest::newRow("nothing known") << 200u << 0x100u << "\u2318"
                                   << ""
                                   << "Ctrl+?";
    QTest::newRow("foreign mask bits") << 0u << (0x100u | 0x2u) << "\u2318A"
                                       << "a"
                                       << "Ctrl+A";
}

void TestHotkeys::linuxText()
{
    QFETCH(uint, keyCode);
    QFETCH(uint, modifiers);
    QFETCH(QString, display);
    QFETCH(QString, layoutName);
    QFETCH(QString, text);
    const Hotkey hotkey{keyCode, modifiers, display};
    QCOMPARE(HotkeyText::text(hotkey, layoutName), text);
    // Keycaps name the same keys one by one ("Page Down" is one key).
    const QStringList keys = HotkeyText::keys(hotkey, layoutName);
    QCOMPARE(keys.join(u'+'), text);
    // One keycap per modifier bit plus one for the key: 0x1B00 has four bits and gives 5. In the
    // row with foreign bits 0x102 is first cut to 0x100, which gives 2.
    QCOMPARE(keys.size(), qsizetype(std::popcount(modifiers & 0x1B00u)) + 1);
}

// Takes each key the table names, stores it with all four modifiers and checks that none of the
// stored symbols is left in the Linux text. A symbol newly added to the table has to be added to
// this list as well, or the test will not look for it.
void TestHotkeys::linuxNamesHaveNoPortableSymbols()
{
    const QString symbols = QStringLiteral("\u2303\u2325\u21E7\u2318\u21A9\u21E5\u238B\u232B\u2326\u2190\u2192"
                                           "\u2191\u2193\u2196\u2198\u21DE\u21DF");
    for (std::uint32_t code = 0; code < 256; ++code) {
        const QString stored = Hotkey::tableKeyName(code);
        if (stored.isEmpty())
            continue;
        // Builds the display in the stored form, modifier symbols and then the key name, and
        // passes no layout name, so the text has to come from the shortcut itself.
        const QString shown = HotkeyText::text(Hotkey{code, 0x1B00, Hotkey::modifierSymbols(0x1B00) + stored});
        for (QChar c : shown)
            QVERIFY2(!symbols.contains(c), qPrintable(shown));
    }
}

// No application object is created; the tests need neither an event loop nor a display.
QTEST_APPLESS_MAIN(TestHotkeys)
#include "tst_hotkeys.moc"
