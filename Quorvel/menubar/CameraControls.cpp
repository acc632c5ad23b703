/*
 * Connects the camera widgets of the panel to its model. User actions go straight to the model's
 * slots, and the widgets change only when the model signals back, so the model stays the single
 * source of what is shown. refreshPicker() and refreshButtons() each read the model afresh rather
 * than taking values from the signal.
 */
#include "Quorvel/menubar/CameraControls.h"

#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/menubar/CameraPicker.h"
#include "Quorvel/menubar/MenuPanelModel.h"
#include "Quorvel/menubar/PanelMetrics.h"
#include "Quorvel/menubar/PanelTexts.h"
#include "Quorvel/menubar/PlainLinkButton.h"

#include <QBoxLayout>

namespace quorvel {

namespace {
constexpr int padding = 8;
constexpr int iconFrameWidth = 22;
} // namespace

CameraControls::CameraControls(MenuPanelModel &panel, QWidget *parent)
    : GlassFrame(Shape::roundedRect, PanelMetrics::rowCornerRadius, parent),
      m_panel(panel),
      m_picker(new CameraPicker),
      m_effects(new IconButton(QStringLiteral("camera.filters"), PanelTexts::videoEffectsToolTip())),
      m_mirror(new IconButton(QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"))),
      m_warning(new PlainLinkButton(QStringLiteral("exclamationmark.circle.fill"), UiColorRole::orange))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *camera = new SymbolView(QStringLiteral("web.camera"), UiColorRole::secondaryLabel);
    camera->setFrameWidth(iconFrameWidth);
    row->addWidget(camera, 0, Qt::AlignVCenter);
    row->addWidget(m_picker, 1, Qt::AlignVCenter);
    row->addWidget(m_effects, 0, Qt::AlignVCenter);
    // Read once here; refreshButtons() changes the button's colour but not whether it is shown.
    m_effects->setVisible(panel.showsVideoEffectsButton());
    row->addWidget(m_mirror, 0, Qt::AlignVCenter);
    column->addLayout(row);
    m_warning->setToolTip(PlainText::toolTip(PanelTexts::videoEffectsWarningToolTip()));
    column->addWidget(m_warning);

    // The picker reports only choices of the user, so filling it in refreshPicker() does not call
    // chooseCamera() again.
    connect(m_picker, &CameraPicker::cameraChosen, &panel, &MenuPanelModel::chooseCamera);
    connect(m_effects, &QAbstractButton::clicked, &panel, &MenuPanelModel::openVideoEffects);
    // The warning leads to the same place as the effects button.
    connect(m_warning, &QAbstractButton::clicked, &panel, &MenuPanelModel::openVideoEffects);
    connect(m_mirror, &QAbstractButton::clicked, &panel, &MenuPanelModel::toggleMirror);
    connect(&panel, &MenuPanelModel::cameraPickerChanged, this, &CameraControls::refreshPicker);
    connect(&panel, &MenuPanelModel::cameraButtonsChanged, this, &CameraControls::refreshButtons);
    // The signals tell of changes only, so the first state has to be fetched here.
    refreshPicker();
    refreshButtons();
}

void CameraControls::refreshPicker()
{
    m_picker->setList(m_panel.cameraPicker());
}

void CameraControls::refreshButtons()
{
    m_effects->setSymbolRole(m_panel.videoEffectsOn() ? UiColorRole::orange : UiColorRole::secondaryLabel);
    const bool mirroring = m_panel.mirroring();
    m_mirror->setSymbolRole(mirroring ? UiColorRole::accent : UiColorRole::secondaryLabel);
    // The help text depends on the state, so it is set again together with the colour.
    m_mirror->setHelp(PanelTexts::mirrorToolTip(mirroring));
    const std::optional<QString> warning = m_panel.videoEffectsWarning();
    // Without a warning the label is emptied as well as hidden, so no old text stays behind.
    m_warning->setLabel(warning.value_or(QString()));
    m_warning->setHidden(!warning.has_value());
}

} // namespace quorvel
