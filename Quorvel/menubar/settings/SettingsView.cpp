#include "Quorvel/menubar/settings/SettingsView.h"

#include "Quorvel/app/GeneralSettings.h"
#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/app/OutputControl.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/ViewDemand.h"
#include "Quorvel/menubar/settings/CameraSection.h"
#include "Quorvel/menubar/settings/SettingsMetrics.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"
#include "Quorvel/menubar/settings/SettingsToggle.h"
#include "Quorvel/menubar/settings/ShortcutsSection.h"
#include "Quorvel/menubar/settings/VirtualCameraSection.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>

namespace quorvel {

SettingsView::SettingsView(OutputControl &output, HotkeyControl &hotkeys, GeneralSettings &general, QWidget *parent)
    : MaterialSurface(UiMaterial::window, parent),
      // Each time it comes in front it has the camera extension looked at again.
      m_demand(new ViewDemand(this, output, ViewDemand::Kind::settings,
                              [manager = QPointer<ExtensionManager>(&output.extensionManager())] {
                                  if (manager)
                                      manager->checkProperties(false);
                              })),
      m_scroll(new QScrollArea)
{
    using M = SettingsMetrics;
    setWindowTitle(SettingsTexts::windowTitle());
    // Buttons inside are normal-sized glass unless they say otherwise.
    GlassStyle::setCompactDefault(this, false);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_scroll);
    m_scroll->setFixedSize(M::windowSize);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes straight to the controls; the form scrolls to the one focused.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(M::pagePadding, M::pagePadding, M::pagePadding, M::pagePadding);
    column->setSpacing(M::sectionSpacing);

    m_virtualCameraGroup = new SettingsGroup(SettingsTexts::virtualCameraSection());
    m_virtualCamera = new VirtualCameraSection(output);
    m_virtualCameraGroup->addWideRow(m_virtualCamera);
    m_virtualCameraGroup->setFooter(SettingsTexts::virtualCameraFooter());
    column->addWidget(m_virtualCameraGroup);
    m_camera = new CameraSection(output);
    column->addWidget(m_camera);
    m_shortcuts = new ShortcutsSection(hotkeys);
    column->addWidget(m_shortcuts);
    m_general = makeGeneralSection(general);
    column->addWidget(m_general);
    column->addStretch(1);
    m_scroll->setWidget(page);

    setFixedSize(M::windowSize);

    // The desktop's ways to close a settings window: Esc and Ctrl+W. A
    // recorder that records takes Esc first, and a pop-up that is open.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] { window()->close(); });
    }
}

SettingsGroup *SettingsView::makeGeneralSection(GeneralSettings &general)
{
    auto *group = new SettingsGroup(SettingsTexts::generalSection());
    m_login = new SettingsToggle(SettingsTexts::openAtLogin(), SettingsTexts::openAtLoginHelp());
    group->addWideRow(m_login);
    connect(m_login, &QAbstractButton::clicked, &general, &GeneralSettings::setLaunchAtLogin);
    const auto refresh = [this, &general] { m_login->setChecked(general.launchAtLogin()); };
    connect(&general, &GeneralSettings::launchAtLoginChanged, this, refresh);
    refresh();
    return group;
}

QList<SettingsGroup *> SettingsView::sections() const
{
    return {m_virtualCameraGroup, m_camera, m_shortcuts, m_general};
}

void SettingsView::setQuitAction(std::function<void()> quit)
{
    m_virtualCamera->setQuitAction(std::move(quit));
}

QSize SettingsView::sizeHint() const
{
    return SettingsMetrics::windowSize;
}

void SettingsView::showEvent(QShowEvent *event)
{
    MaterialSurface::showEvent(event);
    // The window itself holds the focus until the user tabs to a control,
    // so no control is focused when it opens.
    if (!window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}

} // namespace quorvel
