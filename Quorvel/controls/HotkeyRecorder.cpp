/*
 * Runs a shortcut field with two states: idle, or recording with the key monitor installed and the
 * centre suspended. A click starts it, and handleKeyPress() then acts on the step that
 * HotkeyRecording::step() returns for a press: it changes the value, shows a message or ends the
 * recording. The ways out of recording meet in endRecording(), which undoes what the start did.
 * refresh() derives the look of the widgets from m_recording, m_hotkey and m_message, so it has to
 * follow a change of these. The recorders of the process share currentRecorder, through which a
 * starting one finds and ends the one before.
 */
#include "Quorvel/controls/HotkeyRecorder.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/KeyMonitor.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/hotkeys/HotkeyCenter.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>

namespace quorvel {

namespace {
// The one recorder that records in this process.
QPointer<HotkeyRecorder> currentRecorder;
} // namespace

HotkeyRecorder::HotkeyRecorder(HotkeyCenter &center, std::function<void()> registerAgain, QWidget *parent)
    : QWidget(parent), m_center(center), m_registerAgain(std::move(registerAgain)), m_beep([] { QApplication::beep(); })
{
    // While recording every key press is the recorder's, whichever widget
    // or window has the focus.
    m_monitor = new KeyMonitor([](const QKeyEvent &) { return true; },
                               [this](const QKeyEvent &event) { handleKeyPress(event); }, this);

    m_main = new GlassButton;
    // Normal size even where the surroundings are compact.
    m_main->setCompact(false);
    // Both buttons take focus by click only, so Tab passes them by.
    m_main->setFocusPolicy(Qt::ClickFocus);
    connect(m_main, &QAbstractButton::clicked, this, &HotkeyRecorder::toggleRecording);

    m_clear = new IconButton(QStringLiteral("xmark.circle.fill"), HotkeyRecording::clearHelp());
    m_clear->setSymbolRole(UiColorRole::secondaryLabel);
    m_clear->setFocusPolicy(Qt::ClickFocus);
    connect(m_clear, &QAbstractButton::clicked, this, &HotkeyRecorder::clear);

    m_messageLabel = new ElidedLabel;
    m_messageLabel->setTextStyle(UiTextStyle::caption);
    m_messageLabel->setRole(UiColorRole::orange);
    m_messageLabel->setMaximumLines(3);
    m_messageLabel->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_main, 0, Qt::AlignVCenter);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->setAlignment(row, Qt::AlignTrailing);
    column->addWidget(m_messageLabel);

    // Key names follow the keyboard layout.
    connect(&m_center, &HotkeyCenter::keymapChanged, this, &HotkeyRecorder::refresh);
    refresh();
}

HotkeyRecorder::~HotkeyRecorder()
{
    endRecording(Ending::destroyed);
}

void HotkeyRecorder::setHotkey(const std::optional<Hotkey> &hotkey)
{
    // An owner that answers hotkeyEdited() by setting the same value again ends here, since edit()
    // has stored it before the signal.
    if (m_hotkey == hotkey)
        return;
    m_hotkey = hotkey;
    refresh();
}

void HotkeyRecorder::setConflictCheck(HotkeyRecording::ConflictCheck check)
{
    m_conflict = std::move(check);
}

bool HotkeyRecorder::isMonitoring() const
{
    return m_monitor->isInstalled();
}

void HotkeyRecorder::toggleRecording()
{
    if (m_recording)
        stopRecording();
    else
        startRecording();
}

void HotkeyRecorder::startRecording()
{
    // A new start drops the old warning, also when recording is already on.
    m_message.reset();
    if (m_recording) {
        refresh();
        return;
    }
    // One recorder at a time: a second one would leave the first one's
    // keys to it, and its end would grab the shortcuts while this one still
    // listens. The shortcuts stay released across the change.
    if (HotkeyRecorder *other = currentRecorder; other && other != this)
        other->endRecording(&other->m_center == &m_center ? Ending::handOver : Ending::registerAgain);
    m_recording = true;
    currentRecorder = this;
    m_center.setSuspended(true);
    m_monitor->install();
    refresh();
    // Comes last, when flag, monitor and look agree, so a slot may stop the recording again at
    // once.
    emit recordingChanged(true);
}

void HotkeyRecorder::stopRecording()
{
    endRecording(Ending::registerAgain);
}

// May be called when idle, as hideEvent() and the destructor do: it then only removes the monitor.
// m_recording is cleared before m_registerAgain() and the signal run, so a call from them back
// into here returns early.
void HotkeyRecorder::endRecording(Ending ending)
{
    m_monitor->remove();
    if (!m_recording)
        return;
    m_recording = false;
    if (currentRecorder == this)
        currentRecorder = nullptr;
    // On handOver the next recorder uses the same centre and needs it suspended. With two
    // different centres the ending is registerAgain, because the next recorder suspends only its
    // own and this one would stay suspended.
    if (ending != Ending::handOver) {
        m_center.setSuspended(false);
        if (m_registerAgain)
            m_registerAgain();
    }
    if (ending == Ending::destroyed)
        return;
    refresh();
    emit recordingChanged(false);
}

void HotkeyRecorder::clear()
{
    edit(std::nullopt);
}

HotkeyRecorder *HotkeyRecorder::current()
{
    return currentRecorder;
}

void HotkeyRecorder::setBeep(std::function<void()> beep)
{
    m_beep = std::move(beep);
}

QString HotkeyRecorder::shownText(const Hotkey &hotkey) const
{
    return m_center.displayText(hotkey);
}

void HotkeyRecorder::hideEvent(QHideEvent *event)
{
    // A hidden recorder would go on taking the key presses of the whole application.
    stopRecording();
    QWidget::hideEvent(event);
}

void HotkeyRecorder::handleKeyPress(const QKeyEvent &event)
{
    // The owner's conflict check and its slots may delete the recorder.
    const QPointer<HotkeyRecorder> self(this);
    const HotkeyRecording::Step step = HotkeyRecording::step(event, m_conflict);
    if (!self)
        return;
    using Kind = HotkeyRecording::Step::Kind;
    // A refused key leaves the recording on for another try, while a conflict ends it. Neither
    // touches m_hotkey, and nor does cancel.
    switch (step.kind) {
    case Kind::keepWaiting:
        return;
    case Kind::cancel:
        stopRecording();
        return;
    case Kind::clear:
        edit(std::nullopt);
        if (self)
            stopRecording();
        return;
    case Kind::refuse:
        if (m_beep)
            m_beep();
        setMessage(HotkeyRecording::refusalMessage());
        return;
    case Kind::conflict:
        if (m_beep)
            m_beep();
        setMessage(HotkeyRecording::conflictMessage(shownText(*step.hotkey), step.conflictName));
        // Stopping leaves m_message alone, so the warning stays visible until the next
        // startRecording().
        stopRecording();
        return;
    case Kind::accept:
        // The owner gets the new value while the centre is still suspended. Only then does
        // stopRecording() call m_registerAgain(), which can thus work from the stored value.
        edit(step.hotkey);
        if (!self)
            return;
        // Drops the refusal an earlier press of this recording may have left.
        setMessage(std::nullopt);
        stopRecording();
        return;
    }
}

void HotkeyRecorder::edit(const std::optional<Hotkey> &hotkey)
{
    // Stored and shown before the signal, so a slot that reads hotkey() gets the new value.
    // Nothing of the recorder is used after the signal, since a slot may delete it.
    m_hotkey = hotkey;
    refresh();
    emit hotkeyEdited(hotkey);
}

void HotkeyRecorder::setMessage(const std::optional<QString> &message)
{
    m_message = message;
    refresh();
}

void HotkeyRecorder::refresh()
{
    m_main->setProminent(m_recording);
    m_main->setMonospaced(!m_recording && m_hotkey);
    QString title;
    if (m_recording)
        title = HotkeyRecording::recordingTitle();
    else if (m_hotkey)
        title = shownText(*m_hotkey);
    else
        title = HotkeyRecording::emptyTitle();
    m_main->setText(PlainText::mnemonicSafe(title));
    // The accessible name takes the plain title, because only the button's text gives & a meaning
    // as a mnemonic mark.
    m_main->setAccessibleName(title);
    m_main->setToolTip(
        PlainText::toolTip(m_recording ? HotkeyRecording::recordingHelp() : HotkeyRecording::idleHelp()));
    m_clear->setVisible(m_hotkey && !m_recording);
    m_messageLabel->setText(m_message.value_or(QString()));
    m_messageLabel->setVisible(m_message.has_value());
}

} // namespace quorvel
