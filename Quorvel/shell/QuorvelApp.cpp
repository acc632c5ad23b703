/*
 * Builds the application around one model: windows made on request by factories, a panel, and a
 * tray icon whose symbol follows the virtual camera's client count. The constructor only wires the
 * window factories; start() then runs the model, makes the panel and, where there is a tray,
 * connects the model's and the icon's signals to the two private handlers. shutdown() hides the
 * views before flushing the model, and the destructor runs it before taking the objects apart.
 */
#include "Quorvel/shell/QuorvelApp.h"

#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/shell/AppViews.h"
#include "Quorvel/shell/PanelHost.h"
#include "Quorvel/shell/UnreadableTemplatesAlert.h"
#include "Quorvel/shell/WindowRouter.h"
#include "platform/Logger.h"
#include "platform/session/ActivationToken.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {
// The tray's colour is the desktop's and unknown here: a light symbol on a
// dark halo reads on light and dark panels alike.
QIcon drawTrayIcon(const QString &symbol)
{
    QIcon icon;
    for (int edge : {16, 22, 24, 32, 48, 64}) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // A tenth of the edge stays free on each side for the halo: at 16 pixels the symbol gets
        // 12.8 and the pen is 1.5 wide, at 48 it gets 38.4 and the pen is 4.
        const double inset = edge * 0.1;
        const QPainterPath path = SymbolIcon::path(symbol, edge - 2 * inset).translated(inset, inset);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(
            path, QPen(QColor(0, 0, 0, 150), std::max(1.5, edge / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Filled after the stroke, so the light fill covers the stroke's inner half and only the
        // outer half remains as the halo.
        painter.fillPath(path, QColor(250, 250, 250));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
} // namespace

QuorvelApp::QuorvelApp(const AppServices &services, QObject *parent)
    : QObject(parent), m_model(std::make_unique<AppModel>(services)), m_windows(std::make_unique<WindowRouter>())
{
    // A tray program: closing its last window leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);
    // The factories keep these references after the constructor returns, so the model and the
    // settings must outlive every window request.
    AppModel &model = *m_model;
    ISettings &settings = services.settings;
    m_windows->setFactory(WindowRouter::editor, [&model, &settings] { return AppViews::editor(model, settings); });
    m_windows->setFactory(WindowRouter::settings, [&model] { return AppViews::settings(model); });
}

QuorvelApp::~QuorvelApp()
{
    shutdown();
    // The tray icon has no parent and is deleted by hand. The panel goes before the windows and
    // the model, because its view holds references to both.
    delete m_tray;
    m_unreadableAlert.reset();
    m_panel.reset();
    m_windows.reset();
    m_model.reset();
}

QString QuorvelApp::menuBarLabel(const std::optional<qint64> &virtualCameraClients)
{
    // No count and a count of 0 both give the plain symbol.
    return virtualCameraClients && *virtualCameraClients > 0 ? QStringLiteral("video.fill") : QStringLiteral("video");
}

void QuorvelApp::start(bool trayAvailable)
{
    if (m_started)
        return;
    m_started = true;
    m_model->start();
    if (const std::optional<UnreadableTemplates> &unreadable = m_model->unreadableTemplates()) {
        m_unreadableAlert = UnreadableTemplatesAlert::make(*unreadable);
        m_unreadableAlert->show();
    }

    AppModel &model = *m_model;
    WindowRouter &windows = *m_windows;
    const PanelHost::Mode mode = trayAvailable ? PanelHost::Mode::popup : PanelHost::Mode::window;
    m_panel = std::make_unique<PanelHost>(mode, [&model, &windows] { return AppViews::panel(model, windows); });
    if (!trayAvailable) {
        Logger::log(QStringLiteral("no system tray: the panel opens as a window"));
        m_panel->present();
        return;
    }
    m_tray = new QSystemTrayIcon;
    m_tray->setToolTip(QStringLiteral("Quorvel"));
    updateTrayIcon();
    connect(m_model.get(), &AppModel::virtualCameraClientsChanged, this, &QuorvelApp::updateTrayIcon);
    connect(m_tray, &QSystemTrayIcon::activated, this, &QuorvelApp::trayActivated);
    m_tray->show();
}

void QuorvelApp::shutdown()
{
    if (m_shutDown)
        return;
    // Set before the work, so the destructor's call does nothing after an explicit shutdown.
    m_shutDown = true;
    if (m_tray)
        m_tray->hide();
    // The views give back their previews and window counts.
    if (m_panel)
        m_panel->hide();
    m_windows->closeAll();
    if (m_unreadableAlert)
        m_unreadableAlert->close();
    // The waiting save is handed over at once and written before leaving.
    m_model->flush();
}

void QuorvelApp::activationRequested(const QString &activationToken)
{
    if (!m_panel || m_panel->mode() != PanelHost::Mode::window)
        return;
    // A named local, so the token lives until present() has returned.
    const ActivationToken token(activationToken);
    m_panel->present();
}

void QuorvelApp::updateTrayIcon()
{
    if (!m_tray)
        return;
    const QString symbol = menuBarLabel(m_model->virtualCameraClients());
    // A count going from 1 to 3 keeps the same symbol, and the six images are not drawn again.
    if (symbol == m_traySymbol)
        return;
    m_traySymbol = symbol;
    m_tray->setIcon(drawTrayIcon(symbol));
}

void QuorvelApp::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Other activations, such as a middle click, leave the panel as it is.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
        return;
    if (m_panel)
        m_panel->toggleAt(m_tray->geometry(), QCursor::pos());
}

} // namespace quorvel
