#pragma once

#include "Quorvel/app/services/AppServices.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

class QMessageBox;

namespace quorvel {

class AppModel;
class PanelHost;
class WindowRouter;

// The application: the one model for the life of the process, and the places
// where the user reaches it: the tray icon with its panel (or the panel as a
// window where there is no tray) and the "editor" and "settings" windows,
// opened by the panel. Holds no logic beyond choosing the tray icon. Make it
// after the QApplication; it must not outlive the services.
class QuorvelApp final : public QObject {
    Q_OBJECT
public:
    explicit QuorvelApp(const AppServices &services, QObject *parent = nullptr);
    ~QuorvelApp() override;

    // The model's start-up, then the tray icon, or the panel's window shown
    // when `trayAvailable` is false; a window tells of saved templates that
    // could not be read. Once.
    void start(bool trayAvailable);
    // On the way out: the windows and the panel close (their previews end),
    // then the pending save is written and waited for. The output's stop
    // and the sink's disconnection follow when the services go.
    void shutdown();

    // The tray icon's symbol: "video.fill" while a call application reads
    // the virtual camera, else "video".
    static QString menuBarLabel(const std::optional<qint64> &virtualCameraClients);

    AppModel &model() { return *m_model; }
    WindowRouter &windows() { return *m_windows; }
    // Null before start().
    PanelHost *panel() const { return m_panel.get(); }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // Shown when start() found saved templates it could not read.
    QMessageBox *unreadableTemplatesAlert() const { return m_unreadableAlert.get(); }

public slots:
    // A later start of the program asked this one to come forward: external
    // events open no window, but the panel's window (without a tray) is
    // brought to the front, with the desktop's activation token of that
    // start where it had one (without one a Wayland desktop may only mark
    // the window).
    void activationRequested(const QString &activationToken = QString());

private:
    void updateTrayIcon();
    void trayActivated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<WindowRouter> m_windows;
    std::unique_ptr<PanelHost> m_panel;
    std::unique_ptr<QMessageBox> m_unreadableAlert;
    QSystemTrayIcon *m_tray = nullptr;
    QString m_traySymbol;
    bool m_started = false;
    bool m_shutDown = false;
};

} // namespace quorvel
