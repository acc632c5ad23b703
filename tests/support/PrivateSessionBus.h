#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::testing {

// A D-Bus session daemon of its own for one test, at its own address in a
// temporary folder. It knows no service files, so nothing the machine has
// installed (a real desktop portal) is started on demand. Connections made
// here are closed with it.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty when the daemon did not start; `error` says why.
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    // A new connection of its own under `name`.
    QDBusConnection connect(const QString &name);

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};

} // namespace quorvel::testing

// Ends the test when `bus` (a PrivateSessionBus) has no daemon.
#define QUORVEL_REQUIRE_SESSION_BUS(bus)                                                                               \
    do {                                                                                                               \
        if ((bus).address().isEmpty())                                                                                 \
            QFAIL(qPrintable(QStringLiteral("no private session bus: ") + (bus).error()));                             \
    } while (false)
