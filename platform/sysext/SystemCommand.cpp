/*
 * Runs a program with stdout and stderr on one pipe, reads the pipe until it closes or time runs
 * out, then collects the exit status. run() blocks the calling thread throughout. The result
 * starts out as a failure and each stage fills in its part, so an early return shows how far it
 * got; message() turns that into text.
 */
#include "platform/sysext/SystemCommand.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace quorvel {

namespace {
constexpr qsizetype maxOutputBytes = 64 * 1024;
}

QString SystemCommand::Result::message(const QString &command) const
{
    // Printed text comes first, even after a timeout, as it tells more than the general texts
    // below.
    if (!output.isEmpty())
        return output;
    if (!started)
        return command + QStringLiteral(" could not be started");
    if (timedOut)
        return command + QStringLiteral(" did not finish in time");
    return command + QStringLiteral(" failed (exit status ") + QString::number(exitCode) + u')';
}

SystemCommand::Result SystemCommand::run(const QStringList &argv, int timeoutMs)
{
    Result result;
    if (argv.isEmpty())
        return result;
    std::vector<QByteArray> arguments;
    for (const QString &argument : argv)
        arguments.push_back(QFile::encodeName(argument));
    std::vector<char *> pointers;
    for (QByteArray &argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps a program started on another thread from inheriting the write end and
    // holding the pipe open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // A signal mask survives an exec, so signals blocked in this thread would stay blocked in the
    // program.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;

    QByteArray output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                  .count();
        // A timeout of 0 or less kills the program before anything is read.
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd descriptor{pipeFds[0], POLLIN, 0};
        const int ready = poll(&descriptor, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout of poll ends here as well; the check at the top of the loop then does the
        // kill.
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // End of file comes when the last write end closes, which is why this process closed its
        // own copy after the spawn.
        if (count <= 0)
            break;
        // Output past the limit is still read but dropped, or the program would block on a full
        // pipe. The test comes before the append, so up to 65535 + 4096 = 69631 bytes can be kept.
        if (output.size() < maxOutputBytes)
            output.append(buffer, qsizetype(count));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // A program ended by a signal keeps exit code -1.
    if (!result.timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.output = QString::fromLocal8Bit(output).trimmed();
    return result;
}

} // namespace quorvel
