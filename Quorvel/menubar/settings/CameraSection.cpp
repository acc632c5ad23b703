/*
 * Builds the rows of camera settings and keeps them in step with the output model. Data runs in a
 * circle: a user's action calls a setter on the model, the model announces the change, and a
 * refresh method reads the value back into the control. The user-side connections use signals that
 * Qt emits for user actions and not for values set by code, so a refresh does not write back. The
 * constructor adds all the rows, then connects the model's signals, and finally runs each refresh
 * once for the starting state.
 */
#include "Quorvel/menubar/settings/CameraSection.h"

#include "Quorvel/app/OutputControl.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/menubar/CameraPicker.h"
#include "Quorvel/menubar/settings/CameraSettingsPicker.h"
#include "Quorvel/menubar/settings/SettingsMetrics.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"
#include "Quorvel/menubar/settings/SettingsToggle.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QSignalBlocker>

namespace quorvel {

namespace {
// An upper limit on wrapped lines, so that long explanations are shown on several lines instead of
// being cut at the first.
constexpr int explanationLines = 20;
constexpr int effectsNoteLines = 3;

ElidedLabel *explanation(const QString &text)
{
    auto *label = new ElidedLabel(text);
    label->setTextStyle(UiTextStyle::caption);
    label->setRole(UiColorRole::secondaryLabel);
    label->setMaximumLines(explanationLines);
    return label;
}
} // namespace

CameraSection::CameraSection(OutputControl &model, QWidget *parent)
    : SettingsGroup(SettingsTexts::cameraSection(), parent),
      m_model(model),
      m_picker(new CameraPicker),
      m_block(new SettingsToggle(SettingsTexts::blockVideoEffects(), SettingsTexts::blockVideoEffectsHelp())),
      m_modeNote(new ElidedLabel),
      m_effectsNote(new ElidedLabel),
      m_effectsButton(new GlassButton(SettingsTexts::videoEffectsButton())),
      m_mirror(new SettingsToggle(SettingsTexts::mirrorCamera(), SettingsTexts::mirrorCameraHelp())),
      m_runs(new QComboBox)
{
    namespace T = SettingsTexts;
    // The pop-up is as wide as its entries, up to a point, then cuts them.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Caps the width that AdjustToContents would otherwise let a long camera name stretch.
    m_picker->setMaximumWidth(SettingsMetrics::pickerMaximumWidth);
    m_picker->setAccessibleName(T::sourceCamera());
    m_picker->setToolTip(PlainText::toolTip(T::sourceCameraHelp()));
    addRow(T::sourceCamera(), m_picker, T::sourceCameraHelp());
    connect(m_picker, &CameraPicker::cameraChosen, &model, &OutputControl::setSelectedCameraID);

    // The row's index is kept so that the row can be hidden further down.
    const int blockRow = addWideRow(m_block);
    // clicked and not toggled: setChecked in refreshSwitches emits toggled, which would send the
    // model's own value back to it.
    connect(m_block, &QAbstractButton::clicked, &model, &OutputControl::setBlockVideoEffects);

    m_modeNote->setTextStyle(UiTextStyle::caption);
    m_modeNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Kept in a member, unlike the other row indexes, because this row appears and disappears as
    // the note changes.
    m_modeRow = addRow(T::cameraMode(), m_modeNote, T::cameraModeHelp());

    auto *effects = new QWidget;
    auto *effectsRow = new QHBoxLayout(effects);
    effectsRow->setContentsMargins(0, 0, 0, 0);
    m_effectsNote->setTextStyle(UiTextStyle::caption);
    m_effectsNote->setRole(UiColorRole::orange);
    // Wraps rather than cuts when the button leaves it too little room.
    m_effectsNote->setMaximumLines(effectsNoteLines);
    m_effectsNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    effectsRow->addWidget(m_effectsNote, 1, Qt::AlignVCenter);
    m_effectsButton->setToolTip(PlainText::toolTip(T::videoEffectsButtonHelp()));
    m_effectsButton->setAccessibleName(T::videoEffectsButton());
    effectsRow->addWidget(m_effectsButton, 0, Qt::AlignVCenter);
    const int effectsRowIndex = addRow(T::videoEffects(), effects, T::videoEffectsHelp());
    // The lambda drops the checked flag that clicked carries, which would otherwise arrive as the
    // argument of openVideoEffects.
    connect(m_effectsButton, &QAbstractButton::clicked, &model, [&model] { model.openVideoEffects(0); });
    const int explanationRow = addWideRow(explanation(T::videoEffectsExplanation()));
    // All three are about the system's effects: where it has no effects
    // panel, a switch that changes nothing, a button that opens nothing and
    // directions to it would only mislead.
    setRowVisible(blockRow, model.hasVideoEffectsPanel());
    // Asked once while the section is built; no signal connected below shows or hides these rows
    // later.
    setRowVisible(effectsRowIndex, model.hasVideoEffectsPanel());
    setRowVisible(explanationRow, model.hasVideoEffectsPanel());
    addWideRow(m_mirror);
    connect(m_mirror, &QAbstractButton::clicked, &model, &OutputControl::setMirrorCamera);
    addWideRow(explanation(T::mirrorExplanation()));

    for (const CameraModeItem &item : cameraModeItems())
        m_runs->addItem(item.text, QVariant::fromValue(int(item.mode)));
    m_runs->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_runs->setMaximumWidth(SettingsMetrics::pickerMaximumWidth);
    addRow(T::webcamRuns(), m_runs, T::webcamRunsHelp());
    // activated comes only from the user's choice, even when the same entry is chosen again. The
    // index is looked up in a fresh list, so cameraModeItems must return the same order as when
    // the box was filled.
    connect(m_runs, &QComboBox::activated, this, [this](int index) {
        const QList<CameraModeItem> items = cameraModeItems();
        if (index >= 0 && index < items.size())
            m_model.setCameraMode(items[index].mode);
    });

    connect(&model, &OutputControl::camerasChanged, this, &CameraSection::refreshPicker);
    connect(&model, &OutputControl::selectedCameraIDChanged, this, &CameraSection::refreshPicker);
    connect(&model, &OutputControl::cameraModeNoteChanged, this, &CameraSection::refreshModeNote);
    // The mode note is worked out from two values of the model, so a change in either one
    // refreshes it.
    connect(&model, &OutputControl::effectsPossibleOnCameraChanged, this, &CameraSection::refreshModeNote);
    connect(&model, &OutputControl::videoEffectsChanged, this, &CameraSection::refreshEffects);
    connect(&model, &OutputControl::blockVideoEffectsChanged, this, &CameraSection::refreshSwitches);
    connect(&model, &OutputControl::mirrorCameraChanged, this, &CameraSection::refreshSwitches);
    connect(&model, &OutputControl::cameraModeChanged, this, &CameraSection::refreshSwitches);
    // The signals tell only of later changes, so the first values are read here. This has to
    // follow the rows above, since refreshModeNote needs a valid m_modeRow.
    refreshPicker();
    refreshModeNote();
    refreshEffects();
    refreshSwitches();
}

bool CameraSection::showsCameraModeRow() const
{
    return isRowVisible(m_modeRow);
}

// Cameras and selection are passed on together, so the list is rebuilt whichever of the two
// changed.
void CameraSection::refreshPicker()
{
    m_picker->setList(settingsCameraPicker(m_model.cameras(), m_model.selectedCameraID()));
}

// Without a note the old text and colour stay in the label, which does not show because the whole
// row is hidden.
void CameraSection::refreshModeNote()
{
    const std::optional<CameraModeNote> note
        = cameraModeNote(m_model.cameraModeNote(), m_model.effectsPossibleOnCamera());
    if (note) {
        m_modeNote->setText(note->text);
        m_modeNote->setRole(note->role);
    }
    setRowVisible(m_modeRow, note.has_value());
}

// Only the note is hidden when there is nothing to say; the button beside it stays, and the layout
// gives it the row.
void CameraSection::refreshEffects()
{
    const std::optional<QString> note = m_model.videoEffectsNote();
    m_effectsNote->setText(note.value_or(QString()));
    m_effectsNote->setVisible(note.has_value());
}

// Serves three signals and sets all three controls each time; setting a control to the value it
// already has changes nothing.
void CameraSection::refreshSwitches()
{
    m_block->setChecked(m_model.blockVideoEffects());
    m_mirror->setChecked(m_model.mirrorCamera());
    const QList<CameraModeItem> items = cameraModeItems();
    for (int i = 0; i < items.size(); ++i) {
        // If no entry has the model's mode, the box keeps its current choice.
        if (items[i].mode == m_model.cameraMode()) {
            // setCurrentIndex emits currentIndexChanged, and the blocker keeps that from anyone
            // listening to the box while it is filled by code.
            const QSignalBlocker blocker(m_runs);
            m_runs->setCurrentIndex(i);
        }
    }
}

} // namespace quorvel
