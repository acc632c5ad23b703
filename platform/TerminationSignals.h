#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvel {

// Turns the stop requests a process gets from outside (SIGTERM from the
// session or the service manager, SIGINT from a terminal, SIGHUP when the
// terminal or the session goes) into one signal on the main loop, through a
// pipe written by the handler. A second request, or an orderly stop still
// running after the deadline, ends the process at once: a stop request always
// ends it. One object per process at a time, made on the main thread after
// the application object.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(unsigned deadlineSeconds, QObject *parent = nullptr);
    // Puts the default handlers back and cancels a pending deadline.
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up (or another
    // object already holds them); the process then stops the default way.
    bool isInstalled() const { return m_installed; }

    // Writing to a peer that has gone fails with an error instead of ending
    // the process.
    static void ignoreBrokenPipes();

signals:
    // Once per request that reaches the main loop.
    void requested(int signalNumber);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace quorvel
