#pragma once

#include <QString>

namespace quorvel {

// One systemd user service that runs an extension copy: restarted when it
// fails, started at login. All calls run "systemctl --user" and wait for it.
class SystemdUserUnit {
public:
    SystemdUserUnit(const QString &unitFolder, const QString &name) : m_folder(unitFolder), m_name(name) { }

    // Whether this session has a systemd user manager that answers.
    static bool available();
    // The unit file's text for a program.
    static QString unitText(const QString &program, const QString &description);

    const QString &name() const { return m_name; }
    QString filePath() const { return m_folder + u'/' + m_name; }

    // Writes the unit, reloads, enables it for login and starts it.
    bool install(const QString &program, const QString &description, QString *error);
    bool start(QString *error);
    bool isActive() const;
    // Disables and stops it, removes the file and reloads. False when the
    // service is still active afterwards.
    bool remove(QString *error);

private:
    QString m_folder;
    QString m_name;
};

} // namespace quorvel
