/*
 * Starts programs with posix_spawn and later checks on them by pid. start() notes each child in a
 * set guarded by childrenMutex; isRunning() first reaps the pid if it is in that set, then
 * compares the executable link in /proc with the program's path. stop() sends signals and polls
 * isRunning(), so it also works on a process this one did not start. Comparing the program as well
 * as the pid keeps a reused pid from being taken for the old process.
 */
#include "platform/sysext/DetachedProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace quorvel {

namespace {
std::mutex childrenMutex;
// Call with childrenMutex held.
std::set<pid_t> &children()
{
    static std::set<pid_t> started;
    return started;
}

// Collects the exit of a child we started; others are left to their parent.
void reap(pid_t pid)
{
    std::lock_guard lock(childrenMutex);
    if (!children().count(pid))
        return;
    int status = 0;
    // Returns 0 while the child still runs, which keeps it in the set. ECHILD means its exit was
    // already collected elsewhere.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD))
        children().erase(pid);
}

QString strerrorText(int code)
{
    return QString::fromLocal8Bit(strerror(code));
}

// What /proc shows as the executable of a process running `program`.
bool sameProgram(const QString &linkTarget, const QString &program)
{
    // /proc shows a path with links resolved, so the folder is resolved too: if /opt/app links to
    // /opt/app-2, /opt/app/helper becomes /opt/app-2/helper. The file name is kept as given,
    // because a deleted file can no longer be resolved; `program` must therefore not be a link
    // itself.
    const QFileInfo info(program);
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = info.absolutePath();
    const QString expected = folder + u'/' + info.fileName();
    return linkTarget == expected || linkTarget == expected + QStringLiteral(" (deleted)");
}

bool waitUntilGone(pid_t pid, const QString &program, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Checked before the deadline, so a wait of 0 seconds still looks once.
        if (!DetachedProcess::isRunning(pid, program))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QThread::msleep(20);
    }
}
} // namespace

std::optional<qint64> DetachedProcess::start(const QString &program, const QString &logPath,
                                             const QStringList &environment, QString *error)
{
    auto fail = [&](const QString &text) -> std::optional<qint64> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // Opening the log creates the file but not its folder.
    QDir().mkpath(QFileInfo(logPath).path());
    const QByteArray programBytes = QFile::encodeName(program);
    const QByteArray logBytes = QFile::encodeName(logPath);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in order. The log is opened before the change to "/", so a
    // relative log path still counts from this process's folder, while a relative program path
    // would be looked up from "/".
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logBytes.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addchdir_np(&actions, "/");

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    // Blocked and ignored signals survive an exec. Without the empty mask and the defaults, a
    // child could inherit a blocked SIGTERM and stop() would have to wait for SIGKILL.
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // This process's environment with the given entries in place of theirs.
    std::vector<QByteArray> entries;
    for (const QString &entry : environment)
        entries.push_back(QFile::encodeName(entry));
    std::vector<char *> envp;
    for (char **variable = environ; *variable; ++variable) {
        const char *equals = std::strchr(*variable, '=');
        const qsizetype nameLength = equals ? qsizetype(equals - *variable) : qsizetype(std::strlen(*variable));
        bool replaced = false;
        // For PATH=/bin the name length is 4. The entry PATH=/x has '=' at index 4 and the same
        // first five characters, so it replaces the variable; PATHS=x has 'S' there and does not.
        for (const QByteArray &entry : entries)
            if (entry.size() > nameLength && entry[nameLength] == '='
                && std::strncmp(entry.constData(), *variable, size_t(nameLength) + 1) == 0)
                replaced = true;
        if (!replaced)
            envp.push_back(*variable);
    }
    // These pointers lead into `entries`, which must stay unchanged until the spawn.
    for (QByteArray &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    char *argv[] = {const_cast<char *>(programBytes.constData()), nullptr};
    pid_t pid = 0;
    int result;
    {
        // Held over both steps, so a reap on another thread cannot miss a child that is started
        // but not yet noted.
        std::lock_guard lock(childrenMutex);
        result = posix_spawn(&pid, programBytes.constData(), &actions, &attributes, argv, envp.data());
        if (result == 0)
            children().insert(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error code itself and need not set errno.
    if (result != 0)
        return fail(QStringLiteral("Cannot start ") + program + QStringLiteral(": ") + strerrorText(result));
    return qint64(pid);
}

bool DetachedProcess::isRunning(qint64 pid, const QString &program)
{
    // To waitpid and kill, zero and negative values mean process groups or all processes.
    if (pid <= 0)
        return false;
    reap(pid_t(pid));
    const QString link = QStringLiteral("/proc/%1/exe").arg(pid);
    QByteArray target(4096, '\0');
    const ssize_t length = readlink(QFile::encodeName(link).constData(), target.data(), size_t(target.size()));
    // readlink cuts a long path without notice, so a full buffer counts as no match.
    if (length <= 0 || length >= target.size())
        return false; // gone, a zombie, or not ours to read
    target.truncate(length);
    return sameProgram(QFile::decodeName(target), program);
}

bool DetachedProcess::stop(qint64 pid, const QString &program, double termSeconds, double killSeconds)
{
    // Also true when the pid now belongs to another program, which then gets no signal.
    if (!isRunning(pid, program))
        return true;
    kill(pid_t(pid), SIGTERM);
    if (waitUntilGone(pid_t(pid), program, termSeconds))
        return true;
    kill(pid_t(pid), SIGKILL);
    return waitUntilGone(pid_t(pid), program, killSeconds);
}

} // namespace quorvel
