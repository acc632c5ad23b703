#pragma once

#include "platform/ILoginItem.h"

#include <QStringList>

namespace quorvel {

// The application as an XDG autostart entry: `<folder>/quorvel.desktop`
// starting the program. It counts as enabled while the file is there, is a
// desktop entry that starts this program, and the desktop has not switched it
// off (Hidden=true, or X-GNOME-Autostart-enabled=false). A file that starts
// something else is never removed.
class XdgLoginItem final : public ILoginItem {
public:
    static constexpr const char *fileName = "quorvel.desktop";

    XdgLoginItem(const QString &autostartFolder, const QString &programPath);

    // $XDG_CONFIG_HOME/autostart, read when called.
    static QString defaultFolder();

    QString filePath() const;

    bool isEnabled() const override;
    // Writes the entry (atomically, replacing whatever file had the name).
    bool registerItem(QString *error) override;
    // Removes the entry when it is ours.
    bool unregisterItem(QString *error) override;

    // The text of the entry for a program.
    static QByteArray entryText(const QString &programPath);
    // The program an Exec value starts (its first argument, unquoted and
    // unescaped); empty when there is none.
    static QString programOfExec(const QString &execValue);
    // An Exec value that starts exactly this program, whatever characters its
    // path holds.
    static QString execValue(const QString &programPath);

private:
    QString m_folder;
    QString m_program;
};

} // namespace quorvel
