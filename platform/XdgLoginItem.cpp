/*
 * Writes, reads back and removes the autostart entry. An Exec value carries two layers: execValue
 * quotes the path and doubles percent signs, then applies the string escapes, and programOfExec
 * takes the layers off in the opposite order. isEnabled and unregisterItem both rely on readEntry,
 * which parses the file afresh on each call and compares the program it starts with m_program, so
 * changes made by the desktop or the user are seen without any cached state.
 */
#include "platform/XdgLoginItem.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

namespace quorvel {

namespace {

// Anything larger is not an entry this program wrote.
constexpr qint64 maximumEntrySize = 64 * 1024;

// The general escapes of a desktop entry's string values.
QString unescapeValue(const QString &value)
{
    // One pass from left to right, so an escaped backslash is consumed as a pair: two backslashes
    // and an n give a backslash and an n, not a line break.
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has no partner and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            result += u' ';
            break;
        case 'n':
            result += u'\n';
            break;
        case 't':
            result += u'\t';
            break;
        case 'r':
            result += u'\r';
            break;
        case '\\':
            result += u'\\';
            break;
        default:
            // Not a string escape: left for the Exec quoting rules.
            result += c;
            result += next;
        }
    }
    return result;
}

QString escapeValue(const QString &value)
{
    // Spaces are left alone: execValue's text begins and ends with a quote, so the trimming in
    // desktopEntry cannot eat spaces that belong to the path.
    QString result;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            result += QStringLiteral("\\\\");
            break;
        case '\n':
            result += QStringLiteral("\\n");
            break;
        case '\t':
            result += QStringLiteral("\\t");
            break;
        case '\r':
            result += QStringLiteral("\\r");
            break;
        default:
            result += c;
        }
    }
    return result;
}

// The keys of the [Desktop Entry] group, their values as written; the first
// of a repeated key counts. Absent when the file has no such group.
std::optional<QHash<QString, QString>> desktopEntry(const QByteArray &bytes)
{
    std::optional<QHash<QString, QString>> entry;
    bool inGroup = false;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other header ends the group, and a repeated [Desktop Entry] header goes on
            // filling the same map.
            inGroup = line == QLatin1String("[Desktop Entry]");
            if (inGroup && !entry)
                entry.emplace();
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines with no equals sign or nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!entry->contains(key))
            entry->insert(key, line.mid(equals + 1).trimmed());
    }
    return entry;
}

QString withPercentsUnescaped(const QString &argument)
{
    // Pairs are replaced from left to right without overlap, so four percent signs become two; a
    // single one, as in %U, stays.
    QString result = argument;
    return result.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

XdgLoginItem::XdgLoginItem(const QString &autostartFolder, const QString &programPath)
    : m_folder(autostartFolder), m_program(programPath)
{ }

QString XdgLoginItem::defaultFolder()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString XdgLoginItem::filePath() const
{
    return m_folder + u'/' + QLatin1String(fileName);
}

QString XdgLoginItem::execValue(const QString &programPath)
{
    // Quoted, so spaces and shell characters stay part of the path; inside
    // the quotes " ` $ \ take a backslash; % is doubled for the field codes;
    // then the string escapes of every value apply.
    QString quoted = QStringLiteral("\"");
    // The path /opt/a$b gets one backslash before the dollar here, and escapeValue then doubles
    // it, so the file holds two. A backslash in the path ends up as four.
    for (const QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return escapeValue(quoted);
}

QString XdgLoginItem::programOfExec(const QString &execValue)
{
    // The string escapes were applied last, so they come off first; the two backslashes before a
    // dollar become one, which the quoting rules below then remove.
    const QString command = unescapeValue(execValue);
    qsizetype i = 0;
    while (i < command.size() && (command[i] == u' ' || command[i] == u'\t'))
        ++i;
    QString argument;
    if (i < command.size() && command[i] == u'"') {
        for (++i; i < command.size(); ++i) {
            const QChar c = command[i];
            // The first unescaped quote ends the program; arguments after it are ignored.
            if (c == u'"')
                return withPercentsUnescaped(argument);
            // Before any character but these four, a backslash inside the quotes is plain text and
            // is kept.
            if (c == u'\\' && i + 1 < command.size()) {
                const QChar next = command[i + 1];
                if (next == u'"' || next == u'`' || next == u'$' || next == u'\\') {
                    argument += next;
                    ++i;
                    continue;
                }
            }
            argument += c;
        }
        return QString(); // no closing quote
    }
    // An unquoted program runs to the first space or tab, with backslashes taken literally. A
    // blank command gives an empty string.
    for (; i < command.size() && command[i] != u' ' && command[i] != u'\t'; ++i)
        argument += command[i];
    return withPercentsUnescaped(argument);
}

QByteArray XdgLoginItem::entryText(const QString &programPath)
{
    // A single arg call does not rescan what it inserts, so percent signs in the path survive.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quorvel\n"
                                        "Comment=Designed overlays on your webcam picture\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n")
                             .arg(execValue(programPath));
    return text.toUtf8();
}

namespace {

struct EntryState {
    bool ours = false;
    bool switchedOff = false;
};

EntryState readEntry(const QString &path, const QString &program)
{
    QFile file(path);
    // A missing, unreadable or oversized file gives the default state, neither ours nor switched
    // off.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumEntrySize)
        return {};
    const auto entry = desktopEntry(file.read(maximumEntrySize));
    if (!entry || entry->value(QStringLiteral("Type")) != QLatin1String("Application"))
        return {};
    EntryState state;
    // programOfExec returns an empty string for a missing or malformed Exec, so without the first
    // test an empty program path would match such an entry.
    state.ours = !program.isEmpty() && XdgLoginItem::programOfExec(entry->value(QStringLiteral("Exec"))) == program;
    state.switchedOff = entry->value(QStringLiteral("Hidden")) == QLatin1String("true")
        || entry->value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false");
    return state;
}

} // namespace

bool XdgLoginItem::isEnabled() const
{
    const EntryState state = readEntry(filePath(), m_program);
    return state.ours && !state.switchedOff;
}

bool XdgLoginItem::registerItem(QString *error)
{
    // The result is not checked here: if the folder cannot be made, opening the file fails below
    // and supplies the error.
    QDir().mkpath(m_folder);
    QSaveFile file(filePath());
    // Until commit succeeds, an earlier entry stays as it was. Success replaces the whole file, so
    // a Hidden or GNOME switch that had turned the entry off disappears too.
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(m_program)) < 0 || !file.commit()) {
        if (error)
            *error = filePath() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool XdgLoginItem::unregisterItem(QString *error)
{
    // Having nothing of ours to remove counts as success. Only ours is tested, so an entry the
    // desktop has switched off is still deleted.
    if (!readEntry(filePath(), m_program).ours)
        return true;
    QFile file(filePath());
    if (!file.remove()) {
        if (error)
            *error = filePath() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace quorvel
