/*
 * Writes a user unit file and drives the service through systemctl. install() puts the file in
 * place, reloads the manager, then enables and starts the unit; start() and isActive() afterwards
 * address it by name alone, and remove() undoes the installation. No state is kept between calls
 * beyond the folder and the name, so the answers come from systemd each time.
 */
#include "platform/sysext/SystemdUserUnit.h"

#include "platform/sysext/SystemCommand.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace quorvel {

namespace {
SystemCommand::Result systemctl(const QStringList &arguments, int timeoutMs = 15000)
{
    return SystemCommand::run(QStringList{QStringLiteral("systemctl"), QStringLiteral("--user")} + arguments,
                              timeoutMs);
}

bool check(const SystemCommand::Result &result, const QString &what, QString *error)
{
    if (result.succeeded())
        return true;
    if (error)
        *error = result.message(QStringLiteral("systemctl --user ") + what);
    return false;
}

// A path as one quoted word of a unit file: quotes and backslashes escaped,
// "%" and "$" doubled so no specifier or variable expands.
QString quotedWord(const QString &text)
{
    QString escaped = text;
    // Backslashes go first, or the ones added before quotes would be doubled in turn. The path
    // /a"b$c becomes "/a\"b$$c".
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    escaped.replace(u'%', QStringLiteral("%%"));
    escaped.replace(u'$', QStringLiteral("$$"));
    return u'"' + escaped + u'"';
}
} // namespace

bool SystemdUserUnit::available()
{
    return systemctl({QStringLiteral("show-environment")}, 3000).succeeded();
}

QString SystemdUserUnit::unitText(const QString &program, const QString &description)
{
    QString oneLine = description;
    // A line break would end the Description value and let the rest be read as another directive.
    oneLine.replace(u'\n', u' ');
    oneLine.replace(u'%', QStringLiteral("%%"));
    return QStringLiteral("[Unit]\nDescription=") + oneLine + QStringLiteral("\n\n[Service]\nExecStart=")
        + quotedWord(program)
        + QStringLiteral("\nEnvironment=QT_QPA_PLATFORM=offscreen\nRestart=on-failure\nRestartSec=2\n\n"
                         "[Install]\nWantedBy=default.target\n");
}

bool SystemdUserUnit::install(const QString &program, const QString &description, QString *error)
{
    QDir().mkpath(m_folder);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(unitText(program, description).toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write ") + filePath() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // The manager must reload before it can enable and start the unit from the new text. A failure
    // here leaves the written file in place.
    return check(systemctl({QStringLiteral("daemon-reload")}), QStringLiteral("daemon-reload"), error)
        && check(systemctl({QStringLiteral("enable"), QStringLiteral("--now"), m_name}),
                 QStringLiteral("enable --now ") + m_name, error);
}

bool SystemdUserUnit::start(QString *error)
{
    return check(systemctl({QStringLiteral("start"), m_name}), QStringLiteral("start ") + m_name, error);
}

bool SystemdUserUnit::isActive() const
{
    // False stands for any unsuccessful systemctl call, not just for a stopped service.
    return systemctl({QStringLiteral("is-active"), QStringLiteral("--quiet"), m_name}, 5000).succeeded();
}

bool SystemdUserUnit::remove(QString *error)
{
    // The outcome is kept for the message only: disabling a unit that was never installed fails,
    // yet remove() succeeds as long as the service is not active.
    const SystemCommand::Result disabled = systemctl({QStringLiteral("disable"), QStringLiteral("--now"), m_name});
    QFile::remove(filePath());
    systemctl({QStringLiteral("daemon-reload")});
    if (isActive()) {
        if (error)
            *error = disabled.message(QStringLiteral("systemctl --user disable --now ") + m_name);
        return false;
    }
    return true;
}

} // namespace quorvel
