/*
 * Carries a stop signal from the handler into the Qt event loop: onSignal writes the signal's
 * number as one byte into a pipe, a notifier sees the read end become readable, and drain emits
 * requested for each byte. The pipe and the deadline sit at file level because a signal handler
 * receives no object pointer, which is why the taken flag admits one object at a time.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

namespace {
constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

int pipeFds[2] = {-1, -1};
std::atomic<bool> taken{false};
// Read by the handler: set before the handlers go in.
volatile sig_atomic_t deadline = 0;

void onSignal(int signalNumber)
{
    // write may change errno while the interrupted code is about to read it, so the value is put
    // back before returning.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = write(pipeFds[1], &byte, 1);
    // The next request finds the default action, and so does a stop that
    // outlives the deadline (SIGALRM's default ends the process).
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    if (deadline > 0)
        alarm(unsigned(deadline));
    errno = savedErrno;
}

void setHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}
} // namespace

TerminationSignals::TerminationSignals(unsigned deadlineSeconds, QObject *parent) : QObject(parent)
{
    if (taken.exchange(true))
        return;
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and drain's read loop
    // ends once the pipe is empty.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        taken = false;
        return;
    }
    deadline = sig_atomic_t(deadlineSeconds);
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    for (int signalNumber : handled)
        setHandler(signalNumber, onSignal);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    // The handlers go before the pipe closes, so a later signal does not write to a closed or
    // reused descriptor.
    for (int signalNumber : handled)
        setHandler(signalNumber, SIG_DFL);
    alarm(0);
    delete m_notifier;
    close(pipeFds[0]);
    close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
    taken = false;
}

void TerminationSignals::ignoreBrokenPipes()
{
    setHandler(SIGPIPE, SIG_IGN);
}

void TerminationSignals::drain()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = read(pipeFds[0], bytes, sizeof bytes);
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            emit requested(int(bytes[i]));
    }
}

} // namespace quorvel
