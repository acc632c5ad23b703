/*
 * Drives shortcut recorders with made-up key presses against a fake backend and checks what they
 * keep, show and register. Starting a recording suspends the hotkey center, which drops the grabs;
 * a press then cancels, clears, is accepted, refused, found in conflict or waited out; and
 * stopping runs a callback that registers the model's shortcuts again. The decision on a single
 * press is tested by table on its own, the rest through the widget. RecorderRig holds the model
 * behind that callback, so it has to outlive the recorder, and Recorded collects the edits and
 * beeps.
 */
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/HotkeyRecorder.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/hotkeys/HotkeyRecording.h"
#include "Quorvel/model/TemplateJSON.h"
#include "tests/app/AppModelRig.h"
#include "tools/fakes/HotkeyKeyPresses.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

// Needed for the table column that holds the expected kind.
Q_DECLARE_METATYPE(quorvel::HotkeyRecording::Step::Kind)

namespace {

using Kind = HotkeyRecording::Step::Kind;

// Portable key codes.
constexpr std::uint32_t keyA = 0;
constexpr std::uint32_t keyZ = 6;
constexpr std::uint32_t key1 = 18;
constexpr std::uint32_t key2 = 19;
constexpr std::uint32_t keyEscape = 53;
constexpr std::uint32_t keyBackspace = 51;
constexpr std::uint32_t keyDelete = 117;
constexpr std::uint32_t keyF5 = 96;
// evdev codes of keys without a portable code of their own.
constexpr std::uint32_t evdevLeftShift = 42;
constexpr std::uint32_t evdevCapsLock = 58;
constexpr std::uint32_t evdevPrint = 99;

const Hotkey ctrl1{key1, 0x100, QStringLiteral("\u23181")};
const Hotkey ctrl2{key2, 0x100, QStringLiteral("\u23182")};
const Hotkey f6{97, 0, QStringLiteral("F6")};

Template withHotkey(const QString &name, const std::optional<Hotkey> &hotkey)
{
    Template t = named(name);
    t.hotkey = hotkey;
    return t;
}

// The model with a template shortcut and a fixed one, started, its first
// registration done and the log cleared.
struct RecorderRig {
    // Templates and settings are stored before started(), so the first registration finds both
    // shortcuts. Clearing the log afterwards makes registrations() start from 0 in each test.
    RecorderRig()
    {
        storeTemplates(app.fakes,
                       {withHotkey(QStringLiteral("Intro"), ctrl1), withHotkey(QStringLiteral("Outro"), {})});
        app.fakes.settings.setData(AppSettingsKeys::clearHotkey, TemplateJSON::encodeHotkey(f6));
        app.started();
        app.fakes.log.clear();
    }

    AppModel &model() { return *app.model; }
    HotkeyCenter &center() { return app.model->hotkeyCenter(); }
    // What a recorder that stops asks for: the model's shortcuts registered.
    std::function<void()> registerAgain()
    {
        // The callback keeps a plain pointer to the model. A recorder destroyed while recording
        // still calls it, so the tests declare the rig before the recorder or its window, and it
        // is destroyed after them.
        return [model = app.model.get()] { model->registerHotkeys(); };
    }
    FakeHotkeyBackend &backend() { return app.fakes.hotkeys; }
    // Counts shortcuts, not passes: registering the two stored shortcuts once adds 2. Tests that
    // expect 2 therefore also prove that registration ran only once.
    int registrations() const { return app.fakes.log.count(QStringLiteral("hotkeys.register")); }
    // Both shortcuts grabbed.
    bool grabbed() const { return app.fakes.hotkeys.grabs.size() == 2; }

    AppModelRig app;
};

// Listens to one recorder. Both lambdas hold this object's address, so it must not be copied or
// moved, and the recorder must not emit or beep once it is gone.
struct Recorded {
    explicit Recorded(HotkeyRecorder &recorder)
    {
        QObject::connect(&recorder, &HotkeyRecorder::hotkeyEdited,
                         [this](const std::optional<Hotkey> &hotkey) { edits << hotkey; });
        recorder.setBeep([this] { ++beeps; });
    }
    QList<std::optional<Hotkey>> edits;
    int beeps = 0;
};

// sendEvent() passes through the application's event filters before the target sees the event. A
// press aimed at another widget can thus still be taken by a recording recorder. Unlike the
// presses QTest makes, these carry a native key code.
void press(QObject *target, std::uint32_t code, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const auto event = keyPressAt(code, qtKey, modifiers);
    QApplication::sendEvent(target, event.get());
}

} // namespace

// The shortcut recorder: what each key press does while it records, the
// release and re-registration of the global shortcuts, that it takes every
// key of the application while (and only while) it records, and that only
// one recorder records at a time.
class TestHotkeyRecorder : public QObject {
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void startReleasesShortcutsAndClearsTheMessage();
    void escapeKeepsTheShortcut();
    void plainDeletionClears_data();
    void plainDeletionClears();
    void refusedKeyKeepsRecordingUntilAShortcutComes();
    void functionKeyAloneIsAccepted();
    void conflictKeepsTheShortcutAndStops();
    void globalShortcutDoesNotFireWhileRecording();
    void hidingOrDestroyingWhileRecordingRegistersAgain();
    void stoppingWhileIdleRegistersNothing();
    void noKeyReachesTheWindowWhileRecording();
    void startingAnotherRecorderStopsTheFirst();
    void buttonsToggleAndRemove();
    void shownTextFollowsTheLayout();
    void ownerMayDeleteTheRecorderOnAnEdit();
};

void TestHotkeyRecorder::steps_data()
{
    QTest::addColumn<quint32>("evdev"); // 0: by portable code
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("display");

    const auto none = Qt::KeyboardModifiers();
    QTest::newRow("Esc") << 0u << keyEscape << int(Qt::Key_Escape) << none << Kind::cancel << QString();
    // Esc cancels with Shift held too, whereas for the deletion keys below Shift makes a
    // difference.
    QTest::newRow("Shift+Esc") << 0u << keyEscape << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << Kind::cancel << QString();
    // The key is known by its Qt key here, since Caps Lock has no portable code. Someone who has
    // moved Esc to that key can still cancel.
    QTest::newRow("Esc on the Caps Lock key")
        << evdevCapsLock << 0u << int(Qt::Key_Escape) << none << Kind::cancel << QString();
    QTest::newRow("Backspace") << 0u << keyBackspace << int(Qt::Key_Backspace) << none << Kind::clear << QString();
    QTest::newRow("Delete") << 0u << keyDelete << int(Qt::Key_Delete) << none << Kind::clear << QString();
    // Shift turns off the plain deletion but is not enough for a shortcut, so the press falls
    // between the two and is refused.
    QTest::newRow("Shift+Backspace") << 0u << keyBackspace << int(Qt::Key_Backspace)
                                     << Qt::KeyboardModifiers(Qt::ShiftModifier) << Kind::refuse << QString();
    // With Ctrl held, a deletion key is a shortcut like any other key.
    QTest::newRow("Ctrl+Backspace") << 0u << keyBackspace << int(Qt::Key_Backspace)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier) << Kind::accept
                                    << QStringLiteral("\u2318\u232B");
    QTest::newRow("Super+Delete") << 0u << keyDelete << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::MetaModifier)
                                  << Kind::accept << QStringLiteral("\u2303\u2326");
    QTest::newRow("plain letter") << 0u << keyA << int(Qt::Key_A) << none << Kind::refuse << QString();
    QTest::newRow("Shift+letter") << 0u << keyA << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << Kind::refuse << QString();
    // The stored text puts the glyph for Super before the one for Alt; the button later shows the
    // same shortcut as "Alt+Super+1".
    QTest::newRow("Super+Alt+1") << 0u << key1 << int(Qt::Key_1)
                                 << Qt::KeyboardModifiers(Qt::MetaModifier | Qt::AltModifier) << Kind::accept
                                 << QStringLiteral("\u2303\u23251");
    QTest::newRow("F5") << 0u << keyF5 << int(Qt::Key_F5) << none << Kind::accept << QStringLiteral("F5");
    // A modifier on its own is the start of a combination, so it is neither refused nor accepted.
    QTest::newRow("Shift alone") << evdevLeftShift << 0u << int(Qt::Key_Shift)
                                 << Qt::KeyboardModifiers(Qt::ShiftModifier) << Kind::keepWaiting << QString();
    // Ctrl would be enough for most keys, but without a portable code there is nothing to store,
    // so the press is refused.
    QTest::newRow("Print has no portable code")
        << evdevPrint << 0u << int(Qt::Key_Print) << Qt::KeyboardModifiers(Qt::ControlModifier) << Kind::refuse
        << QString();
    // A conflict still carries the hotkey, since the message has to name the keys that are taken.
    QTest::newRow("Ctrl+1 is taken") << 0u << key1 << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                     << Kind::conflict << QStringLiteral("\u23181");
}

void TestHotkeyRecorder::steps()
{
    QFETCH(quint32, evdev);
    QFETCH(quint32, code);
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Kind, kind);
    QFETCH(QString, display);

    // The evdev column chooses the kind of event. The portable code could not do this, because 0
    // is a real code there: it is the letter A.
    const auto event = evdev ? keyPressOfEvdev(evdev, qtKey, modifiers) : keyPressAt(code, qtKey, modifiers);
    const auto conflict = [](const Hotkey &hotkey) -> std::optional<QString> {
        // Compares the keys and not the display text, and returns the name of the owner, which
        // step() passes on as conflictName.
        if (hotkey.sameKeys(ctrl1))
            return QStringLiteral("Intro");
        return std::nullopt;
    };
    const HotkeyRecording::Step step = HotkeyRecording::step(*event, conflict);
    QCOMPARE(step.kind, kind);
    // The display column also says whether a hotkey is expected at all: empty for cancel, clear,
    // refuse and keepWaiting, filled for accept and conflict.
    QCOMPARE(step.hotkey.has_value(), !display.isEmpty());
    if (step.hotkey)
        QCOMPARE(step.hotkey->display, display);
    QCOMPARE(step.conflictName, kind == Kind::conflict ? QStringLiteral("Intro") : QString());
}

void TestHotkeyRecorder::startReleasesShortcutsAndClearsTheMessage()
{
    RecorderRig rig;
    QVERIFY(rig.grabbed());
    HotkeyRecorder recorder(rig.center(), rig.registerAgain());
    Recorded recorded(recorder);
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Record Shortcut"));
    // isVisibleTo() asks whether the button would show if the recorder did. The recorder is not
    // shown in this test, so isVisible() would be false whatever the button's own state.
    QVERIFY(!recorder.clearButton()->isVisibleTo(&recorder));

    recorder.startRecording();
    QVERIFY(recorder.isRecording());
    QVERIFY(recorder.isMonitoring());
    QCOMPARE(HotkeyRecorder::current(), &recorder);
    QVERIFY(rig.backend().grabs.isEmpty());
    QVERIFY(rig.model().hotkeyCenter().isSuspended());
    // Suspending only releases the grabs. The count stays 0 until the recording stops and the
    // callback runs.
    QCOMPARE(rig.registrations(), 0);
    QVERIFY(recorder.mainButton()->isProminent());
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Type a shortcut\u2026"));
    QCOMPARE(recorder.mainButton()->toolTip(), QStringLiteral("Press the keys you want to use, or Esc to cancel"));

    // A warning, then Esc: the warning stays until recording starts again.
    press(&recorder, keyA, Qt::Key_A);
    press(&recorder, keyEscape, Qt::Key_Escape);
    QVERIFY(!recorder.isRecording());
    QCOMPARE(recorder.message(),
             std::optional<QString>(QStringLiteral("Use Ctrl, Super or Alt with a key, or an F-key")));
    QVERIFY(recorder.messageLabel()->isVisibleTo(&recorder));
    QCOMPARE(recorder.mainButton()->toolTip(),
             QStringLiteral("Click, then press a key combination (e.g. Alt+Super+1). Works even while your call app "
                            "is in front."));
    // Starting again is what removes the old message, so that the new recording opens without a
    // warning.
    recorder.startRecording();
    QCOMPARE(recorder.message(), std::nullopt);
    QVERIFY(!recorder.messageLabel()->isVisibleTo(&recorder));
    recorder.stopRecording();
}

void TestHotkeyRecorder::escapeKeepsTheShortcut()
{
    RecorderRig rig;
    HotkeyRecorder recorder(rig.center(), rig.registerAgain());
    Recorded recorded(recorder);
    // Setting the hotkey from outside is not an edit: the recorder is already being listened to,
    // and no edit may have arrived by the end of the test.
    recorder.setHotkey(ctrl2);
    recorder.startRecording();
    // There is a shortcut to remove, but the remove button stays hidden while recording.
    QVERIFY(!recorder.clearButton()->isVisibleTo(&recorder));
    press(&recorder, keyEscape, Qt::Key_Escape);

    QVERIFY(!recorder.isRecording());
    QVERIFY(!recorder.isMonitoring());
    QCOMPARE(HotkeyRecorder::current(), nullptr);
    QCOMPARE(recorder.hotkey(), std::optional<Hotkey>(ctrl2));
    QVERIFY(recorded.edits.isEmpty());
    QCOMPARE(recorded.beeps, 0);
    QVERIFY(!rig.model().hotkeyCenter().isSuspended());
    QVERIFY(rig.grabbed());
    // Both shortcuts were registered once, by the single stop that Esc caused.
    QCOMPARE(rig.registrations(), 2);
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Ctrl+2"));
    QVERIFY(recorder.mainButton()->isMonospaced());
    QVERIFY(!recorder.mainButton()->isProminent());
    QVERIFY(recorder.clearButton()->isVisibleTo(&recorder));
}

void TestHotkeyRecorder::plainDeletionClears_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("qtKey");
    QTest::newRow("Backspace") << keyBackspace << int(Qt::Key_Backspace);
    QTest::newRow("Delete") << keyDelete << int(Qt::Key_Delete);
}

void TestHotkeyRecorder::plainDeletionClears()
{
    QFETCH(quint32, code);
    QFETCH(int, qtKey);
    RecorderRig rig;
    HotkeyRecorder recorder(rig.center(), rig.registerAgain());
    Recorded recorded(recorder);
    recorder.setHotkey(ctrl2);
    // The owner stores the change while the shortcuts are still released:
    // the model's own registration then grabs nothing.
    int grabsWhenStored = -1;
    // The edit has to be sent before the center resumes. Otherwise the shortcuts would be
    // registered twice, once with the old value and once with the new.
    connect(&recorder, &HotkeyRecorder::hotkeyEdited, &rig.model(), [&](const std::optional<Hotkey> &hotkey) {
        rig.model().setNextHotkey(hotkey);
        grabsWhenStored = int(rig.backend().grabs.size());
    });
    recorder.startRecording();
    press(&recorder, code, qtKey);

    QCOMPARE(recorded.edits, (QList<std::optional<Hotkey>>{std::nullopt}));
    QCOMPARE(recorder.hotkey(), std::nullopt);
    QCOMPARE(grabsWhenStored, 0);
    QVERIFY(!recorder.isRecording());
    // The cleared shortcut adds no grab of its own, so the two from the rig are back.
    QVERIFY(rig.grabbed());
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Record Shortcut"));
    QVERIFY(!recorder.mainButton()->isMonospaced());
    QVERIFY(!recorder.clearButton()->isVisibleTo(&recorder));
}

void TestHotkeyRecorder::refusedKeyKeepsRecordingUntilAShortcutComes()
{
    RecorderRig rig;
    HotkeyRecorder recorder(rig.center(), rig.registerAgain());
    Recorded recorded(recorder);
    recorder.startRecording();

    // Each refused press beeps once and leaves the recording running, which makes 2 after these
    // two.
    press(&recorder, keyA, Qt::Key_A);
    press(&recorder, keyBackspace, Qt::Key_Backspace, Qt::ShiftModifier);
    QCOMPARE(recorded.beeps, 2);
    QVERIFY(recorder.isRecording());
    QVERIFY(rig.backend().grabs.isEmpty());
    QCOMPARE(recorder.message(), std::optional<QString>(HotkeyRecording::refusalMessage()));
    QVERIFY(recorded.edits.isEmpty());

    // A modifier on its own changes nothing.
    const auto shift = keyPressOfEvdev(evdevLeftShift, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&recorder, shift.get());
    QCOMPARE(recorded.beeps, 2);
    QVERIFY(recorder.isRecording());

    // This single accepted press sends the edit, removes the warning and ends the recording,
    // without a further beep.
    press(&recorder, key1, Qt::Key_1, Qt::MetaModifier | Qt::AltModifier);
    const Hotkey superAlt1{key1, 0x1800, QStringLiteral("\u2303\u23251")};
    QCOMPARE(recorded.edits, (QList<std::optional<Hotkey>>{superAlt1}));
    QCOMPARE(recorder.message(), std::nullopt);
    QVERIFY(!recorder.messageLabel()->isVisibleTo(&recorder));
    QVERIFY(!recorder.isRecording());
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Alt+Super+1"));
    QCOMPARE(recorded.beeps, 2);

    // Ctrl+Backspace is a shortcut, not a deletion.
    recorder.startRecording();
    // Backspace alone would have cleared the shortcut recorded just before; with Ctrl it replaces
    // it.
    press(&recorder, keyBackspace, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(recorder.hotkey(), std::optional<Hotkey>(Hotkey{keyBackspace, 0x100, QStringLiteral("\u2318\u232B")}));
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Ctrl+Backspace"));
}

void TestHotkeyRecorder::functionKeyAloneIsAccepted()
{
    RecorderRig rig;
    HotkeyRecorder recorder(rig.center(), rig.registerAgain());
    Recorded recorded(recorder);
    recorder.startRecording();
    press(&recorder, keyF5, Qt::Key_F5);
    // A function key is stored with modifiers 0 and needs no Ctrl, Super or Alt, unlike the plain
    // letter refused above.
    QCOMPARE(recorded.edits, (QList<std::optional<Hotkey>>{Hotkey{keyF5, 0, QStringLiteral("F5")}}));
    QCOMPARE(recorded.beeps, 0);
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("F5"));
}

void TestHotkeyRecorder::conflictKeepsTheShortcutAndStops()
{
    RecorderRig rig;
    HotkeyRecorder recorder(rig.center(), rig.registerAgain());
    Recorded recorded(recorder);
    recorder.setHotkey(ctrl2);
    AppModel &model = rig.model();
    // The check asks the model by key code and modifiers and gets back the name of the owner, or
    // nothing when the keys are free.
    recorder.setConflictCheck(
        [&model](const Hotkey &hotkey) { return model.hotkeyConflict(hotkey.keyCode, hotkey.modifiers); });

    recorder.startRecording();
    press(&recorder, key1, Qt::Key_1, Qt::ControlModifier);
    // A conflict beeps like a refusal but also ends the recording. The old shortcut stays and no
    // edit is sent, so the owner has nothing to store.
    QCOMPARE(recorded.beeps, 1);
    QCOMPARE(recorder.message(), std::optional<QString>(QStringLiteral("Ctrl+1 is already used by \u201CIntro\u201D")));
    QCOMPARE(recorder.messageLabel()->text(), *recorder.message());
    QCOMPARE(recorder.hotkey(), std::optional<Hotkey>(ctrl2));
    QVERIFY(recorded.edits.isEmpty());
    QVERIFY(!recorder.isRecording());
    QCOMPARE(rig.registrations(), 2);

    recorder.startRecording();
    // Code 97 without modifiers is the fixed shortcut from the settings. It is no template, so the
    // conflict is named "No Overlay".
    press(&recorder, 97, Qt::Key_F6);
    QCOMPARE(recorder.message(),
             std::optional<QString>(QStringLiteral("F6 is already used by \u201CNo Overlay\u201D")));
}

void TestHotkeyRecorder::globalShortcutDoesNotFireWhileRecording()
{
    RecorderRig rig;
    HotkeyRecorder recorder(rig.center(), rig.registerAgain());
    recorder.startRecording();
    // The fake's press() returns whether a grab took the keys, so false here means that no global
    // shortcut could have fired.
    QVERIFY(!rig.backend().press(ctrl1.keyCode, ctrl1.modifiers));
    // A change of the list meanwhile grabs nothing either.
    rig.model().setNextHotkey(ctrl2);
    QVERIFY(rig.backend().grabs.isEmpty());
    // Stopping registers what the model holds now, so ctrl2, stored during the recording, works
    // beside ctrl1 from here on.
    recorder.stopRecording();
    QVERIFY(rig.backend().press(ctrl1.keyCode, ctrl1.modifiers));
    QVERIFY(rig.backend().press(ctrl2.keyCode, ctrl2.modifiers));
}

void TestHotkeyRecorder::hidingOrDestroyingWhileRecordingRegistersAgain()
{
    RecorderRig rig;
    QWidget window;
    auto *recorder = new HotkeyRecorder(rig.center(), rig.registerAgain(), &window);
    window.show();
    // The window has to be really visible first, or hiding it would bring the recorder no hide
    // event.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    recorder->startRecording();
    window.hide();
    QVERIFY(!recorder->isRecording());
    QVERIFY(!recorder->isMonitoring());
    QVERIFY(rig.grabbed());
    QCOMPARE(rig.registrations(), 2);

    // Cleared so that the 2 counted below belong to the deletion alone.
    rig.app.fakes.log.clear();
    recorder->startRecording();
    // The destructor has to end a running recording in full: take away the key monitor, reset
    // current() and register the shortcuts.
    delete recorder;
    QCOMPARE(HotkeyRecorder::current(), nullptr);
    QVERIFY(rig.grabbed());
    QCOMPARE(rig.registrations(), 2);
    // No monitor is left behind: keys reach widgets again.
    QLineEdit field;
    QTest::keyClicks(&field, QStringLiteral("ok"));
    QCOMPARE(field.text(), QStringLiteral("ok"));
}

void TestHotkeyRecorder::stoppingWhileIdleRegistersNothing()
{
    RecorderRig rig;
    QWidget window;
    auto *recorder = new HotkeyRecorder(rig.center(), rig.registerAgain(), &window);
    QSignalSpy recording(recorder, &HotkeyRecorder::recordingChanged);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Stopping, hiding and deleting are the three ways out of a recording. Without one under way
    // each must do nothing, or closing a window would register every shortcut again for no reason.
    recorder->stopRecording();
    window.hide();
    delete recorder;
    QCOMPARE(rig.registrations(), 0);
    QCOMPARE(recording.count(), 0);
}

void TestHotkeyRecorder::noKeyReachesTheWindowWhileRecording()
{
    RecorderRig rig;
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *recorder = new HotkeyRecorder(rig.center(), rig.registerAgain(), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(recorder);
    // A shortcut of the application, as a menu command would have.
    auto *command = new QAction(&window);
    command->setShortcut(QKeySequence(Qt::Key_F7));
    // An application shortcut fires whichever widget has the focus, so it would slip past a
    // recorder that only watched its own key events.
    command->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(command);
    QSignalSpy commands(command, &QAction::triggered);
    Recorded recorded(*recorder);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();

    // Idle: the recorder takes nothing.
    QTest::keyClicks(field, QStringLiteral("ab"));
    // QTest offers the press to the shortcut system before the field, as a real key press would
    // be.
    QTest::keyClick(field, Qt::Key_F7);
    QCOMPARE(field->text(), QStringLiteral("ab"));
    QCOMPARE(commands.count(), 1);

    recorder->startRecording();
    QTest::keyClicks(field, QStringLiteral("cd"));
    // The presses QTest makes carry no native key code, so not even F7 or Backspace counts as a
    // shortcut or a deletion here. They are swallowed and the recording goes on.
    QTest::keyClick(field, Qt::Key_F7);
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QStringLiteral("ab"));
    QCOMPARE(commands.count(), 1);
    QVERIFY(recorder->isRecording());
    // The press the field would have had is the recorder's.
    press(field, keyZ, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(recorded.edits, (QList<std::optional<Hotkey>>{Hotkey{keyZ, 0x100, QStringLiteral("\u2318Z")}}));
    QCOMPARE(field->text(), QStringLiteral("ab"));

    QTest::keyClicks(field, QStringLiteral("e"));
    QTest::keyClick(field, Qt::Key_F7);
    // The field and the menu command get their keys back as soon as the recording is over.
    QCOMPARE(field->text(), QStringLiteral("abe"));
    QCOMPARE(commands.count(), 2);
}

void TestHotkeyRecorder::startingAnotherRecorderStopsTheFirst()
{
    RecorderRig rig;
    QWidget window;
    auto *a = new HotkeyRecorder(rig.center(), rig.registerAgain(), &window);
    auto *b = new HotkeyRecorder(rig.center(), rig.registerAgain(), &window);
    auto *field = new QLineEdit(&window);
    Recorded recordedA(*a);
    Recorded recordedB(*b);
    QSignalSpy aRecording(a, &HotkeyRecorder::recordingChanged);

    a->startRecording();
    b->startRecording();
    QVERIFY(!a->isRecording());
    QVERIFY(!a->isMonitoring());
    // One change for starting and one for being stopped by the other recorder.
    QCOMPARE(aRecording.count(), 2);
    QVERIFY(b->isRecording());
    QCOMPARE(HotkeyRecorder::current(), b);
    // The shortcuts stayed released across the change.
    QCOMPARE(rig.registrations(), 0);
    QVERIFY(rig.backend().grabs.isEmpty());
    QVERIFY(!rig.backend().press(ctrl1.keyCode, ctrl1.modifiers));

    // Sent to a third widget, so it shows that the key goes to whichever recorder is current and
    // not to the one that started first.
    press(field, key2, Qt::Key_2, Qt::ControlModifier);
    QVERIFY(recordedA.edits.isEmpty());
    QCOMPARE(recordedB.edits, (QList<std::optional<Hotkey>>{ctrl2}));
    QVERIFY(!b->isRecording());
    QCOMPARE(HotkeyRecorder::current(), nullptr);
    QCOMPARE(rig.registrations(), 2);
    QVERIFY(rig.grabbed());

    // Starting the one that records again keeps it recording.
    b->startRecording();
    // Starts do not add up: after two of them one stop is enough to take the monitor away.
    b->startRecording();
    QVERIFY(b->isRecording());
    b->stopRecording();
    QVERIFY(!b->isMonitoring());
}

void TestHotkeyRecorder::buttonsToggleAndRemove()
{
    RecorderRig rig;
    QWidget window;
    auto *recorder = new HotkeyRecorder(rig.center(), rig.registerAgain(), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(recorder);
    Recorded recorded(*recorder);
    recorder->setHotkey(ctrl2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Click focus without tab focus, the opposite of the ordinary glass buttons: Tab does not stop
    // at these two.
    QCOMPARE(recorder->mainButton()->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(recorder->clearButton()->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(recorder->clearButton()->toolTip(), QStringLiteral("Remove shortcut"));
    QCOMPARE(recorder->clearButton()->symbol(), QStringLiteral("xmark.circle.fill"));

    GlassButton *main = recorder->mainButton();
    // The click is aimed at the capsule, because a glass button ignores clicks in the room around
    // it.
    QTest::mouseClick(main, Qt::LeftButton, {}, main->capsuleRect().center());
    QVERIFY(recorder->isRecording());
    // The same button starts and stops. This stop ends the recording without an edit and registers
    // the two shortcuts.
    QTest::mouseClick(main, Qt::LeftButton, {}, main->capsuleRect().center());
    QVERIFY(!recorder->isRecording());
    QCOMPARE(rig.registrations(), 2);

    // Removing registers nothing: the owner stores the change and does.
    rig.app.fakes.log.clear();
    QVERIFY(recorder->clearButton()->isVisible());
    QTest::mouseClick(recorder->clearButton(), Qt::LeftButton);
    QCOMPARE(recorded.edits, (QList<std::optional<Hotkey>>{std::nullopt}));
    QCOMPARE(recorder->hotkey(), std::nullopt);
    QVERIFY(!recorder->clearButton()->isVisible());
    QVERIFY(!recorder->isRecording());
    // Nothing was suspended, so there is nothing for the recorder to restore. No owner is
    // connected in this test, which leaves the count at 0.
    QCOMPARE(rig.registrations(), 0);
}

void TestHotkeyRecorder::shownTextFollowsTheLayout()
{
    RecorderRig rig;
    HotkeyRecorder recorder(rig.center(), rig.registerAgain());
    recorder.setHotkey(Hotkey{keyA, 0x100, QStringLiteral("\u2318A")});
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Ctrl+A"));
    // The stored hotkey keeps its key code and its old display text; the button's label comes from
    // the backend's name for that code, put in capitals. After the change, code 0 reads "Ctrl+Q".
    rig.backend().names[keyA] = QStringLiteral("q");
    rig.backend().changeKeymap();
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Ctrl+Q"));
    // A key named "&" is shown, not taken as a mnemonic.
    rig.backend().names[keyA] = QStringLiteral("&");
    rig.backend().changeKeymap();
    // Qt buttons take a single "&" as the mark of a mnemonic, so it is doubled in the button's
    // text. The accessible name is not read that way and keeps one.
    QCOMPARE(recorder.mainButton()->text(), QStringLiteral("Ctrl+&&"));
    QCOMPARE(recorder.mainButton()->accessibleName(), QStringLiteral("Ctrl+&"));
}

void TestHotkeyRecorder::ownerMayDeleteTheRecorderOnAnEdit()
{
    RecorderRig rig;
    QWidget window;
    auto *field = new QLineEdit(&window);
    // The QPointer turns null when the recorder is deleted, which lets the test check that the
    // slot ran.
    QPointer<HotkeyRecorder> recorder = new HotkeyRecorder(rig.center(), rig.registerAgain(), &window);
    // An owner that rebuilds its rows when the shortcut changes.
    connect(recorder.data(), &HotkeyRecorder::hotkeyEdited, &window, [&] { delete recorder.data(); });
    recorder->startRecording();
    // The press goes to the field, since the target of an event has to live until its delivery is
    // over.
    press(field, keyF5, Qt::Key_F5);
    QVERIFY(recorder.isNull());
    QCOMPARE(HotkeyRecorder::current(), nullptr);
    QVERIFY(rig.grabbed());
    // Typing works again, so no key monitor of the deleted recorder is left in the application.
    QTest::keyClicks(field, QStringLiteral("ok"));
    QCOMPARE(field->text(), QStringLiteral("ok"));
}

QTEST_MAIN(TestHotkeyRecorder)
#include "tst_hotkeyrecorder.moc"
