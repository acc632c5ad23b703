#include "Quorvel/menubar/settings/ShortcutsSection.h"

#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"
#include "Quorvel/menubar/settings/WarningLabel.h"

namespace quorvel {

namespace {
constexpr int explanationLines = 20;
} // namespace

ShortcutsSection::ShortcutsSection(AppModel &model, QWidget *parent)
    : SettingsGroup(SettingsTexts::shortcutsSection(), parent),
      m_model(model),
      m_unavailable(new WarningLabel),
      m_failures(new WarningLabel)
{
    m_unavailableRow = addWideRow(m_unavailable);
    for (const ShortcutSettings::RowSpec &spec : ShortcutSettings::rows()) {
        QWidget *recorder = makeRecorder(spec.row);
        m_recorders.insert(spec.row, recorder);
        addRow(spec.label, recorder, spec.help);
    }
    auto *explanation = new ElidedLabel(SettingsTexts::shortcutsExplanation());
    explanation->setTextStyle(UiTextStyle::caption);
    explanation->setRole(UiColorRole::secondaryLabel);
    explanation->setMaximumLines(explanationLines);
    addWideRow(explanation);
    m_failuresRow = addWideRow(m_failures);

    connect(&model, &AppModel::failedHotkeysChanged, this, &ShortcutsSection::refreshWarnings);
    connect(&model, &AppModel::hotkeysUnavailableReasonChanged, this, &ShortcutsSection::refreshWarnings);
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

QWidget *ShortcutsSection::makeRecorder(ShortcutSettings::Row row)
{
    // Stands in for the shortcut recorder: shows the shortcut, records nothing.
    auto *button = new GlassButton;
    button->setEnabled(false);
    m_recorders.insert(row, button);
    connect(&m_model, ShortcutSettings::changedSignal(row), this, [this, row] { refreshRecorder(row); });
    connect(&m_model.hotkeyCenter(), &HotkeyCenter::keymapChanged, this, [this, row] { refreshRecorder(row); });
    refreshRecorder(row);
    return button;
}

void ShortcutsSection::refreshRecorder(ShortcutSettings::Row row)
{
    auto *button = static_cast<GlassButton *>(m_recorders.value(row));
    if (!button)
        return;
    const std::optional<Hotkey> hotkey = ShortcutSettings::value(m_model, row);
    button->setText(hotkey ? m_model.hotkeyCenter().displayText(*hotkey) : QStringLiteral("Record Shortcut"));
}

void ShortcutsSection::refreshWarnings()
{
    const QString reason = m_model.hotkeysUnavailableReason();
    m_unavailable->setText(reason);
    setRowVisible(m_unavailableRow, !reason.isEmpty());
    const std::optional<QString> warning = ShortcutSettings::failureWarning(m_model);
    m_failures->setText(warning.value_or(QString()));
    setRowVisible(m_failuresRow, warning.has_value());
}

} // namespace quorvel
