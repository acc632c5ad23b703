/*
 * Builds the shortcut rows once and keeps them in step with the model through signals. A key
 * edited in a recorder goes to the model through ShortcutSettings, and the model's change signal
 * brings the stored value back to the recorder. The two warning rows are made up front, and
 * refreshWarnings then fills them and shows or hides them.
 */
#include "Quorvel/menubar/settings/ShortcutsSection.h"

#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/HotkeyRecorder.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"
#include "Quorvel/menubar/settings/WarningLabel.h"

namespace quorvel {

namespace {
constexpr int explanationLines = 20;
} // namespace

ShortcutsSection::ShortcutsSection(HotkeyControl &model, QWidget *parent)
    : SettingsGroup(SettingsTexts::shortcutsSection(), parent),
      m_model(model),
      m_unavailable(new WarningLabel),
      m_failures(new WarningLabel)
{
    // The returned row number is kept because the row is later shown, hidden and queried by it.
    m_unavailableRow = addWideRow(m_unavailable);
    for (const ShortcutSettings::RowInfo &content : ShortcutSettings::rows()) {
        HotkeyRecorder *recorder = makeRecorder(content.row);
        m_recorders.insert(content.row, recorder);
        addRow(content.label, recorder, content.help);
    }
    auto *explanation = new ElidedLabel(SettingsTexts::shortcutsExplanation());
    explanation->setTextStyle(UiTextStyle::caption);
    explanation->setRole(UiColorRole::secondaryLabel);
    explanation->setMaximumLines(explanationLines);
    addWideRow(explanation);
    m_failuresRow = addWideRow(m_failures);

    connect(&model, &HotkeyControl::failedHotkeysChanged, this, &ShortcutsSection::refreshWarnings);
    connect(&model, &HotkeyControl::hotkeysUnavailableReasonChanged, this, &ShortcutsSection::refreshWarnings);
    // The warning names keys as the keyboard shows them, so a new keymap can change its text while
    // the failures stay the same.
    connect(&model.hotkeyCenter(), &HotkeyCenter::keymapChanged, this, &ShortcutsSection::refreshWarnings);
    refreshWarnings();
}

bool ShortcutsSection::showsFailureWarning() const
{
    return isRowVisible(m_failuresRow);
}

bool ShortcutsSection::showsUnavailableReason() const
{
    return isRowVisible(m_unavailableRow);
}

HotkeyRecorder *ShortcutsSection::makeRecorder(ShortcutSettings::Row row)
{
    // The lambdas below capture the model itself through this reference, not the section, so the
    // model must outlive the recorder.
    HotkeyControl &model = m_model;
    auto *recorder = new HotkeyRecorder(model.hotkeyCenter(), [&model] { model.registerHotkeys(); });
    recorder->setHotkey(ShortcutSettings::value(model, row));
    recorder->setConflictCheck(
        [&model, row](const Hotkey &candidate) { return ShortcutSettings::conflict(model, row, candidate); });
    connect(recorder, &HotkeyRecorder::hotkeyEdited, &model,
            [&model, row](const std::optional<Hotkey> &hotkey) { ShortcutSettings::setValue(model, row, hotkey); });
    // With the recorder as context, the connection ends when it is destroyed and the captured
    // pointer cannot dangle.
    connect(&model, ShortcutSettings::changedSignal(row), recorder,
            [&model, recorder, row] { recorder->setHotkey(ShortcutSettings::value(model, row)); });
    return recorder;
}

void ShortcutsSection::refreshWarnings()
{
    // An empty reason means shortcuts can work here, and hides the row.
    const QString reason = m_model.hotkeysUnavailableReason();
    m_unavailable->setText(reason);
    setRowVisible(m_unavailableRow, !reason.isEmpty());
    const std::optional<QString> warning = ShortcutSettings::failureWarning(m_model);
    m_failures->setText(warning.value_or(QString()));
    setRowVisible(m_failuresRow, warning.has_value());
}

} // namespace quorvel
