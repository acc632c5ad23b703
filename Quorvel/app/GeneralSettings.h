#pragma once

#include "Quorvel/app/services/AppServices.h"

#include <QObject>

namespace quorvel {

// The general settings of the application: whether it starts at login. A
// part of the application model.
//
// Published fields notify like the model's. Main thread only.
class GeneralSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)

public:
    // Reads the login item's status. The services outlive the settings.
    explicit GeneralSettings(const AppServices &services, QObject *parent = nullptr);

    // The start-up step: on the very first launch the login item is
    // registered; later launches leave the user's choice alone.
    void applyLoginItemOnFirstLaunch();

    bool launchAtLogin() const { return m_launchAtLogin; }
    // Registers or unregisters the login item as well (a failure is logged;
    // the field keeps the value assigned).
    void setLaunchAtLogin(bool launch);

signals:
    void launchAtLoginChanged();
    void changed();

private:
    // Registers (or unregisters) the login item unless its status already
    // matches; a failure is logged.
    void applyLaunchAtLogin(bool launch);

    AppServices m_services;
    bool m_launchAtLogin = false;
};

} // namespace quorvel
