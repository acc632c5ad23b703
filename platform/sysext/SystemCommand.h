#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Runs a helper program (systemctl) to its end, with a time limit, and
// collects what it printed. Safe on any thread; needs no event loop.
class SystemCommand {
public:
    struct Result {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1; // -1 unless it exited normally
        QString output; // stdout and stderr together, trimmed

        bool succeeded() const { return started && !timedOut && exitCode == 0; }
        // The printed text, else why it did not run or finish.
        QString message(const QString &command) const;
    };

    // argv[0] is looked up in PATH.
    static Result run(const QStringList &argv, int timeoutMs = 10000);
};

} // namespace quorvel
