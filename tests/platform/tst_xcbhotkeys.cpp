/*
 * Checks system-wide shortcuts against a real X server. main() starts a private Xvfb, points the
 * environment at it and only then creates the application, so Qt's connection and the tests'
 * second client meet on the same display. init() builds scheduler, backend and center anew for
 * each test; a test then registers shortcuts and types them from the other client through XTest.
 * Actions append names to m_fired, and a marker key typed last proves by its arrival that the
 * presses before it were handled, so the whole list can be compared.
 */
#include "Quorvel/hotkeys/HotkeyCenter.h"
#include "platform/MainThreadScheduler.h"
#include "platform/hotkeys/KeyPositions.h"
#include "platform/hotkeys/SystemHotkeyBackend.h"
#include "tests/support/PollFor.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Keycodes of the server's default US map (evdev + 8).
constexpr std::uint8_t shiftKey = 50;
constexpr std::uint8_t controlKey = 37;
constexpr std::uint8_t altKey = 64;
constexpr std::uint8_t superKey = 133;
constexpr std::uint8_t capsLockKey = 66;
constexpr std::uint8_t numLockKey = 77;
// The grabs below take mod1 as Alt, mod4 as Super and mod2 as NumLock. Super+Alt with both locks
// on is thus mod4 | mod1 | XCB_MOD_MASK_LOCK | mod2, or 0x40 | 0x08 | 0x02 | 0x10 = 0x5A.
constexpr std::uint16_t mod1 = XCB_MOD_MASK_1, mod4 = XCB_MOD_MASK_4, mod2 = XCB_MOD_MASK_2;

std::uint8_t keycodeOf(std::uint32_t portableCode)
{
    return std::uint8_t(KeyPositions::x11Keycode(portableCode).value());
}

// An Xvfb of this test's own, on a display number it picks itself, gone when
// the test process ends (also when it crashes).
class PrivateXServer {
public:
    // Leaves one of three states: no program found (not installed, no display), installed but no
    // number received (installed, display empty), or running with a display such as ":7".
    // initTestCase() skips on the first and fails on the second.
    PrivateXServer()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        m_installed = true;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // Both strings are made before the fork, so the child has only system calls left to do
        // before it becomes the server.
        const QByteArray path = QFile::encodeName(program);
        const QByteArray fd = QByteArray::number(fds[1]);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died before prctl() took effect, its death signal would never come.
            // The child then has a different parent and leaves by itself.
            if (getppid() != parent)
                _exit(1);
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            // With -displayfd the server picks a free display and writes its number to the pipe,
            // whose write end stays open across the exec. -noreset keeps the server's state when
            // its last client disconnects.
            execl(path.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "640x480x24", "-nolisten",
                  "tcp", "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        // The parent must drop its copy of the write end. Otherwise read() would not see the end
        // of the pipe when the child fails, and the loop would run for the full 30 seconds.
        close(fds[1]);
        QByteArray number;
        QDeadlineTimer deadline(30000);
        while (m_pid > 0 && !number.endsWith('\n') && !deadline.hasExpired()) {
            // Waits in steps of 100 ms so that the deadline is looked at between them; a timeout
            // and an interrupted call both just go round again.
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            // One byte at a time up to the newline that ends the number. A read of 0 means the
            // child is gone without finishing its line.
            if (read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
        close(fds[0]);
        if (number.trimmed().isEmpty())
            return;
        m_display = ":" + number.trimmed();
    }
    ~PrivateXServer()
    {
        // The check matters: m_pid is -1 when nothing was started or fork() failed, and kill(-1,
        // ...) would signal every process the user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool installed() const { return m_installed; }
    const QByteArray &display() const { return m_display; }

private:
    bool m_installed = false;
    pid_t m_pid = -1;
    QByteArray m_display;
};

// Another client of the server: types with XTest and holds grabs of its own.
class OtherClient {
public:
    explicit OtherClient(const QByteArray &display) : m_connection(xcb_connect(display.constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    bool ok() const { return !xcb_connection_has_error(m_connection); }

    // Only queues the request in xcb's buffer. Whoever calls press() or release() directly has to
    // call sync() before waiting for an effect.
    void press(std::uint8_t keycode) { fake(XCB_KEY_PRESS, keycode); }
    void release(std::uint8_t keycode) { fake(XCB_KEY_RELEASE, keycode); }
    // Presses the modifiers and the key, then lets go in reverse order.
    void type(std::initializer_list<std::uint8_t> modifiers, std::uint8_t keycode)
    {
        for (std::uint8_t modifier : modifiers)
            press(modifier);
        press(keycode);
        release(keycode);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            release(*it);
        sync();
    }
    bool grab(std::uint8_t keycode, std::uint16_t state)
    {
        // The checked form waits for the server's verdict. No error means granted; a combination
        // already grabbed by another client comes back as an error.
        xcb_generic_error_t *error = xcb_request_check(
            m_connection,
            xcb_grab_key_checked(m_connection, 0, m_root, state, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool granted = !error;
        std::free(error);
        return granted;
    }
    void ungrab(std::uint8_t keycode, std::uint16_t state)
    {
        // The sync makes sure the grab is gone at the server before another client asks for the
        // same combination on its own connection.
        xcb_ungrab_key(m_connection, keycode, m_root, state);
        sync();
    }
    // Gives `keycode` the keysyms `lower` and `upper`; returns the old ones.
    QList<xcb_keysym_t> remap(std::uint8_t keycode, QList<xcb_keysym_t> keysyms)
    {
        // The reply tells how many keysyms the server keeps per key, and the new list is brought
        // to that width. With a width of 7, {'z', 'Z'} would become z, Z and five zeros. The
        // returned list has the full width, so passing it back restores the key.
        xcb_get_keyboard_mapping_reply_t *reply
            = xcb_get_keyboard_mapping_reply(m_connection, xcb_get_keyboard_mapping(m_connection, keycode, 1), nullptr);
        QList<xcb_keysym_t> old;
        const int per = reply->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < per; ++i)
            old << syms[i];
        std::free(reply);
        keysyms.resize(per, 0);
        xcb_change_keyboard_mapping(m_connection, 1, keycode, std::uint8_t(per), keysyms.constData());
        sync();
        return old;
    }
    // A round trip: asking for the reply sends what is queued, and the server handles one
    // connection's requests in order, so everything sent earlier is done when this returns.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    void fake(std::uint8_t type, std::uint8_t keycode)
    {
        xcb_test_fake_input(m_connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

// Counts the presses of one key that reach the application, repeats included,
// before the backend sees them (the last filter installed runs first).
class RawKeyPresses final : public QAbstractNativeEventFilter {
public:
    explicit RawKeyPresses(std::uint8_t keycode) : m_keycode(keycode)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~RawKeyPresses() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit of the type only marks events sent by another client with SendEvent, so it
        // is masked off before comparing.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS
            && reinterpret_cast<const xcb_key_press_event_t *>(event)->detail == m_keycode)
            ++count;
        // Counts without consuming, so the event still reaches the filters after this one.
        return false;
    }
    int count = 0;

private:
    std::uint8_t m_keycode;
};

} // namespace

// System-wide shortcuts on a private X server: the real backend on Qt's own
// connection, pressed by another client through XTest.
class TestXcbHotkeys : public QObject {
    Q_OBJECT
public:
    TestXcbHotkeys(bool serverInstalled, QByteArray display)
        : m_serverInstalled(serverInstalled), m_display(std::move(display))
    { }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firesOncePerPress();
    void heldKeyFiresOnce();
    void firesWithCapsLockAndNumLock();
    void combinationHeldElsewhereIsRefused();
    void emptyRegistrationReleasesTheKeys();
    void keymapChangeRenamesAndKeepsFiring();

private:
    // ⌃⌥1 (Super+Alt+1) and, to know that every earlier press was handled,
    // the marker F5 (presses are handled in order).
    void registerDefault();
    void typeMarker();
    bool waitForMarker(int count);

    bool m_serverInstalled;
    QByteArray m_display;
    std::unique_ptr<MainThreadScheduler> m_scheduler;
    std::unique_ptr<IHotkeyBackend> m_backend;
    std::unique_ptr<HotkeyCenter> m_center;
    std::unique_ptr<OtherClient> m_other;
    QStringList m_fired;
    // The tests pass the same code 18 to keycodeOf(), which keeps the registered shortcut and the
    // typed key on one physical key.
    const Hotkey m_superAlt1{18, 0x1800, QStringLiteral("\u2303\u23251")};
    const Hotkey m_marker{96, 0, QStringLiteral("F5")};
};

void TestXcbHotkeys::initTestCase()
{
    if (!m_serverInstalled)
        QSKIP("Xvfb is not installed");
    QVERIFY2(!m_display.isEmpty(), "Xvfb did not start");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestXcbHotkeys::init()
{
    // One test object serves all test functions, so names left by the previous one have to go.
    m_fired.clear();
    m_scheduler = std::make_unique<MainThreadScheduler>();
    m_backend = SystemHotkeyBackend::create();
    QCOMPARE(m_backend->unavailableReason(), QString());
    m_center = std::make_unique<HotkeyCenter>(*m_backend, *m_scheduler);
    m_other = std::make_unique<OtherClient>(m_display);
    QVERIFY(m_other->ok());
}

void TestXcbHotkeys::cleanup()
{
    // The center was built on the backend and the scheduler, so it goes before them.
    m_center.reset();
    m_backend.reset();
    m_scheduler.reset();
    m_other.reset();
}

void TestXcbHotkeys::registerDefault()
{
    // The result lists the bindings that were refused; an empty list means both were granted.
    const QList<Hotkey> failed
        = m_center->registerBindings({HotkeyBinding{m_superAlt1, [this] { m_fired << QStringLiteral("superAlt1"); }},
                                      HotkeyBinding{m_marker, [this] { m_fired << QStringLiteral("marker"); }}});
    QCOMPARE(failed, QList<Hotkey>());
}

void TestXcbHotkeys::typeMarker()
{
    m_other->type({}, keycodeOf(m_marker.keyCode));
}

bool TestXcbHotkeys::waitForMarker(int count)
{
    // The count is the total since init(), so a second wait in the same test asks for 2. Comparing
    // for equality also fails when more markers than expected were seen.
    return pollUntil([this] { return int(m_fired.count(QStringLiteral("marker"))); },
                     [count](int seen) { return seen >= count; }, 20000)
        == count;
}

void TestXcbHotkeys::firesOncePerPress()
{
    registerDefault();
    const std::uint8_t one = keycodeOf(18);
    m_other->type({superKey, altKey}, one);
    typeMarker();
    QVERIFY(waitForMarker(1));
    QCOMPARE(m_fired, (QStringList{"superAlt1", "marker"}));

    // The key alone, or with other modifiers, is not the shortcut.
    m_other->type({}, one);
    // The modifiers must match exactly: one too few or one too many does not count. Of these four
    // presses only the last adds an entry.
    m_other->type({controlKey, altKey}, one);
    m_other->type({superKey, altKey, shiftKey}, one);
    m_other->type({superKey, altKey}, one);
    typeMarker();
    QVERIFY(waitForMarker(2));
    QCOMPARE(m_fired, (QStringList{"superAlt1", "marker", "superAlt1", "marker"}));
}

void TestXcbHotkeys::heldKeyFiresOnce()
{
    registerDefault();
    const std::uint8_t one = keycodeOf(18);
    RawKeyPresses raw(one);
    m_other->press(superKey);
    m_other->press(altKey);
    m_other->press(one);
    // Without this the presses could sit in the client's buffer while the loop below waits for
    // repeats.
    m_other->sync();
    // Held until the server has repeated it a few times.
    QCOMPARE(pollUntil([&] { return raw.count; }, [](int count) { return count >= 4; }, 20000) >= 4, true);
    m_other->release(one);
    m_other->release(altKey);
    m_other->release(superKey);
    m_other->sync();
    typeMarker();
    QVERIFY(waitForMarker(1));
    // At least four presses of the key reached the application, yet the action ran once.
    QCOMPARE(m_fired, (QStringList{"superAlt1", "marker"}));

    // Released, it fires again.
    m_other->type({superKey, altKey}, one);
    typeMarker();
    QVERIFY(waitForMarker(2));
    QCOMPARE(m_fired.count(QStringLiteral("superAlt1")), 2);
}

void TestXcbHotkeys::firesWithCapsLockAndNumLock()
{
    registerDefault();
    const std::uint8_t one = keycodeOf(18);
    // Each tap toggles a lock, so the three shortcuts are typed with Caps Lock alone, with both
    // locks, and with Num Lock alone. The last tap leaves both off for the tests that share this
    // server.
    m_other->type({}, capsLockKey);
    m_other->type({superKey, altKey}, one);
    m_other->type({}, numLockKey);
    m_other->type({superKey, altKey}, one);
    m_other->type({}, capsLockKey);
    m_other->type({superKey, altKey}, one);
    m_other->type({}, numLockKey);
    typeMarker();
    QVERIFY(waitForMarker(1));
    QCOMPARE(m_fired, (QStringList{"superAlt1", "superAlt1", "superAlt1", "marker"}));
}

void TestXcbHotkeys::combinationHeldElsewhereIsRefused()
{
    const std::uint8_t two = keycodeOf(19);
    // The other client holds only the last lock variant; ours before it must
    // be given back when the combination is refused.
    QVERIFY(m_other->grab(two, mod4 | mod1 | XCB_MOD_MASK_LOCK | mod2));
    const Hotkey superAlt2{19, 0x1800, QStringLiteral("\u2303\u23252")};
    // Only the contested shortcut comes back as refused; the marker in the same call is still
    // registered.
    QCOMPARE(m_center->registerBindings({HotkeyBinding{superAlt2, [this] { m_fired << QStringLiteral("2"); }},
                                         HotkeyBinding{m_marker, [this] { m_fired << QStringLiteral("marker"); }}}),
             QList<Hotkey>{superAlt2});
    QCOMPARE(m_center->registeredIDs().size(), 1);
    m_other->ungrab(two, mod4 | mod1 | XCB_MOD_MASK_LOCK | mod2);
    // Holds nothing yet, so each grab it is granted shows that neither the backend nor the first
    // client kept that variant. The server drops its grabs when it disconnects.
    OtherClient third(m_display);
    for (std::uint16_t lock : {0, int(XCB_MOD_MASK_LOCK), int(mod2), int(XCB_MOD_MASK_LOCK | mod2)})
        QVERIFY2(third.grab(two, mod4 | mod1 | lock), qPrintable(QString::number(lock)));
}

void TestXcbHotkeys::emptyRegistrationReleasesTheKeys()
{
    registerDefault();
    const std::uint8_t one = keycodeOf(18);
    // Shows that the backend really holds the keys first; otherwise the grabs below would succeed
    // without proving a release.
    QVERIFY(!m_other->grab(one, mod4 | mod1));
    QCOMPARE(m_center->registerBindings({}), QList<Hotkey>());
    // Every variant is free for others now, and a press reaches no action.
    for (std::uint16_t lock : {0, int(XCB_MOD_MASK_LOCK), int(mod2), int(XCB_MOD_MASK_LOCK | mod2)}) {
        QVERIFY(m_other->grab(one, mod4 | mod1 | lock));
        // Given back at once, so that this client's own grab cannot be what keeps the later press
        // from the application.
        m_other->ungrab(one, mod4 | mod1 | lock);
    }
    m_other->type({superKey, altKey}, one);
    // The marker is no longer registered either, so there is no event to wait for and a fixed time
    // has to do.
    QTest::qWait(200);
    QVERIFY(m_fired.isEmpty());
}

void TestXcbHotkeys::keymapChangeRenamesAndKeepsFiring()
{
    registerDefault();
    QSignalSpy changed(m_center.get(), &HotkeyCenter::keymapChanged);
    QSignalSpy renewed(m_center.get(), &HotkeyCenter::registrationRenewed);
    // Never registered; it only serves to read how the key is named under the current keymap.
    const Hotkey commandY{0x10, 0x100, QStringLiteral("\u2318Y")};
    QCOMPARE(m_center->displayText(commandY), QStringLiteral("Ctrl+Y"));

    // The key a US layout calls Y becomes Z, as on a German keyboard.
    const std::uint8_t y = keycodeOf(0x10);
    // Keysyms of Latin letters equal their character codes, so plain characters will do.
    const QList<xcb_keysym_t> old = m_other->remap(y, {'z', 'Z'});
    QVERIFY(changed.wait(20000));
    QCOMPARE(m_center->displayText(commandY), QStringLiteral("Ctrl+Z"));
    // There is no second wait: the renewal must already have been announced by the time the keymap
    // change was seen.
    QVERIFY(!renewed.isEmpty());
    QCOMPARE(renewed.last().at(0).value<QList<Hotkey>>(), QList<Hotkey>());

    m_other->type({superKey, altKey}, keycodeOf(18));
    typeMarker();
    QVERIFY(waitForMarker(1));
    QCOMPARE(m_fired, (QStringList{"superAlt1", "marker"}));

    // The server outlives this test, so the map is put back, and the name has to follow the change
    // back too.
    m_other->remap(y, old);
    QTRY_COMPARE_WITH_TIMEOUT(m_center->displayText(commandY), QStringLiteral("Ctrl+Y"), 20000);
}

int main(int argc, char **argv)
{
    // The server comes first: the application connects to it when it starts.
    PrivateXServer server;
    // Declared before the application, the server is also destroyed after it, so the display does
    // not vanish under Qt's connection. Without a display the environment stays as it is and
    // initTestCase() ends the run.
    if (!server.display().isEmpty()) {
        qputenv("DISPLAY", server.display());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_SESSION_TYPE");
    }
    QGuiApplication app(argc, argv);
    TestXcbHotkeys test(server.installed(), server.display());
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xcbhotkeys.moc"
