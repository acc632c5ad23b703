/*
 * Lays out the status row and the buttons once, then redraws them from a fresh
 * VirtualCameraContent whenever the extension manager or the output model reports a change. Every
 * button that a state can need exists from the start; refresh only shows, hides and restyles them.
 * A click goes through perform to the manager, and its result comes back as a change signal, so
 * perform does not touch the widgets itself.
 */
#include "Quorvel/menubar/settings/VirtualCameraSection.h"

#include "Quorvel/app/OutputControl.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/Spinner.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/menubar/settings/SettingsMetrics.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"

#include <QBoxLayout>
#include <QCoreApplication>

namespace quorvel {

namespace {
// Long enough for any help sentence or failure message: never cut in height.
constexpr int detailLines = 40;
// A long path gets two lines at most and is then cut in the middle, which keeps its start and the
// program's name readable.
constexpr int runningFromLines = 2;

// Every button of every state, each once, in the order the states list them.
QList<VirtualCameraButton> allButtons()
{
    using Kind = ExtensionStatus::Kind;
    // Walking the states gives install; nothing new for notInstalled and installing; try again;
    // reinstall and uninstall; nothing for a reboot; show in file manager and quit; and for
    // failed, try again once more, which is dropped. A state added to the enum must be added to
    // this list too, or its buttons get no widget.
    QList<VirtualCameraButton> all;
    for (Kind kind : {Kind::unknown, Kind::notInstalled, Kind::installing, Kind::needsApproval, Kind::installed,
                      Kind::rebootRequired, Kind::wrongLocation, Kind::failed}) {
        // The failed state carries a message, so it has its own factory. An empty message will do,
        // as only the buttons are read.
        const ExtensionStatus status
            = kind == Kind::failed ? ExtensionStatus::failed(QString()) : ExtensionStatus(kind);
        for (VirtualCameraButton button : virtualCameraContent(status, std::nullopt, std::nullopt, true).buttons) {
            // Prominence belongs to a state, not to the button: try again is prominent after a
            // failure but not while approval is pending. It is cleared here and set by refresh.
            button.prominent = false;
            const bool known = std::any_of(all.cbegin(), all.cend(), [&](const VirtualCameraButton &other) {
                return other.title == button.title;
            });
            if (!known)
                all << button;
        }
    }
    return all;
}
} // namespace

VirtualCameraSection::VirtualCameraSection(OutputControl &model, QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_spinner(new Spinner(16)),
      m_symbol(new SymbolView),
      m_title(new ElidedLabel),
      m_detail(new ElidedLabel),
      m_reach(new ElidedLabel),
      m_reports(new ElidedLabel),
      m_runningFrom(new ElidedLabel),
      m_buttonRow(new QWidget)
{
    using M = SettingsMetrics;
    // The widgets were created without a parent. They get one when their layouts are attached to
    // this widget, which then owns them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, M::statusPaddingY, 0, M::statusPaddingY);
    column->setSpacing(12);

    auto *status = new QHBoxLayout;
    status->setSpacing(M::statusSpacing);
    // Spinner and symbol share one frame of fixed size, and refresh shows one of them at a time,
    // so the texts do not shift when they swap.
    auto *icon = new QWidget;
    icon->setFixedSize(M::statusIconFrame, M::statusIconFrame);
    auto *iconLayout = new QHBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_symbol->setTextSize(M::statusIconTextSize);
    iconLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    status->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(M::statusTextSpacing);
    m_title->setTextStyle(UiTextStyle::headline);
    m_title->setMaximumLines(2);
    texts->addWidget(m_title);
    m_detail->setTextStyle(UiTextStyle::callout);
    m_detail->setRole(UiColorRole::secondaryLabel);
    m_detail->setMaximumLines(detailLines);
    texts->addWidget(m_detail);
    m_reach->setTextStyle(UiTextStyle::callout);
    m_reach->setRole(UiColorRole::secondaryLabel);
    m_reach->setMaximumLines(detailLines);
    texts->addWidget(m_reach);
    m_reports->setTextStyle(UiTextStyle::caption);
    m_reports->setRole(UiColorRole::secondaryLabel);
    m_reports->setMaximumLines(detailLines);
    m_reports->setToolTip(PlainText::toolTip(SettingsTexts::systemReportsHelp()));
    texts->addWidget(m_reports);
    m_runningFrom->setFont(TextStyles::monospaced(UiTextStyle::caption));
    m_runningFrom->setRole(UiColorRole::secondaryLabel);
    m_runningFrom->setMaximumLines(runningFromLines);
    m_runningFrom->setElideMode(Qt::ElideMiddle);
    texts->addWidget(m_runningFrom);
    status->addLayout(texts, 1);
    column->addLayout(status);

    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(M::buttonSpacing);
    // The widgets are added in the order of allButtons, and hidden ones take no room, so the
    // visible ones close up from the left.
    for (const VirtualCameraButton &button : allButtons()) {
        auto *widget = new GlassButton(button.title);
        widget->setAccessibleName(button.title);
        // Copied out because the lambda outlives the loop's list of buttons.
        const VirtualCameraAction action = button.action;
        connect(widget, &QAbstractButton::clicked, this, [this, action] { perform(action); });
        buttons->addWidget(widget);
        m_buttons << ButtonSlot{button, widget};
    }
    // The stretch takes the spare width and keeps the buttons at the left.
    buttons->addStretch(1);
    column->addWidget(m_buttonRow);

    ExtensionManager &manager = model.extensionManager();
    connect(&manager, &ExtensionManager::changed, this, &VirtualCameraSection::refresh);
    // The detail line shows the connection status when installed, so it must follow the sink and
    // its clients as well as the manager.
    connect(&model, &OutputControl::sinkConnectedChanged, this, &VirtualCameraSection::refresh);
    connect(&model, &OutputControl::virtualCameraClientsChanged, this, &VirtualCameraSection::refresh);
    connect(&model, &OutputControl::cameraBridgesChanged, this, &VirtualCameraSection::refresh);
    // Gives the widgets their first content; until a signal arrives nothing else would.
    refresh();
}

void VirtualCameraSection::setQuitAction(std::function<void()> quit)
{
    m_quit = std::move(quit);
}

// Also callable without a click. It does not check whether the current state offers the action.
void VirtualCameraSection::perform(VirtualCameraAction action)
{
    ExtensionManager &manager = m_model.extensionManager();
    switch (action) {
    case VirtualCameraAction::install:
        manager.install();
        break;
    case VirtualCameraAction::uninstall:
        manager.uninstall();
        break;
    case VirtualCameraAction::showInFileManager:
        manager.revealAppInFinder();
        break;
    case VirtualCameraAction::quit:
        // An unset or empty function falls back to quitting the application directly.
        if (m_quit)
            m_quit();
        else
            QCoreApplication::quit();
        break;
    }
}

bool VirtualCameraSection::showsSpinner() const
{
    // isHidden reports the widget's own flag, so the answer is right even before the window is on
    // screen, when isVisible would be false. shownButtons relies on the same.
    return !m_spinner->isHidden();
}

QList<GlassButton *> VirtualCameraSection::shownButtons() const
{
    QList<GlassButton *> shown;
    for (const ButtonSlot &slot : m_buttons)
        if (!slot.widget->isHidden())
            shown << slot.widget;
    return shown;
}

void VirtualCameraSection::refresh()
{
    const ExtensionManager &manager = m_model.extensionManager();
    // The content is stored before drawing, so content() matches what the widgets show.
    m_content = virtualCameraContent(manager.status(), manager.systemInfo(), manager.bundledBuild(),
                                     manager.isInApplicationsFolder(), m_model.cameraBridges());

    m_spinner->setVisible(m_content.showsSpinner);
    m_symbol->setVisible(!m_content.showsSpinner);
    m_symbol->setSymbol(m_content.symbol);
    m_symbol->setRole(m_content.symbolRole);
    m_title->setText(m_content.title);
    // For the ready state the stored detail is empty and the model's live status text takes its
    // place.
    const QString detail = m_content.detailIsConnection ? m_model.statusText() : m_content.detail;
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    // Its lines, and the command on a line of its own, stay as they are.
    m_reach->setText(m_content.reach.value_or(QString()).replace(u'\n', QChar::LineSeparator));
    m_reach->setVisible(m_content.reach.has_value());
    m_reports->setText(m_content.systemReports.value_or(QString()));
    m_reports->setVisible(m_content.systemReports.has_value());
    m_runningFrom->setText(SettingsTexts::runningFrom(manager.programPath()));
    m_runningFrom->setVisible(m_content.showsRunningFrom);

    for (ButtonSlot &slot : m_buttons) {
        // Matched by title, since install, try again and reinstall share one action. The state's
        // own entry is used from here on, as it has the right prominence and help.
        const auto shown = std::find_if(m_content.buttons.cbegin(), m_content.buttons.cend(),
                                        [&](const VirtualCameraButton &b) { return b.title == slot.button.title; });
        slot.widget->setVisible(shown != m_content.buttons.cend());
        // A hidden button keeps its old prominence and tool tip; both are set again when it next
        // appears.
        if (shown == m_content.buttons.cend())
            continue;
        slot.widget->setProminent(shown->prominent);
        slot.widget->setToolTip(PlainText::toolTip(shown->help));
    }
    // Hiding the whole row also removes the column's spacing above it in states without buttons.
    m_buttonRow->setVisible(!m_content.buttons.isEmpty());
}

} // namespace quorvel
