/*
 * Catches termination signals through a self-pipe: the handler records the signal number and
 * writes a byte, and a notifier on the read end drains the pipe and emits received() from the
 * event loop. The pipe lives for the whole process; each catcher saves the actions it replaced and
 * restores them when destroyed.
 */
#include "base/terminationsignals.h"

#include <QSocketNotifier>

#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t lastSignal = 0;

void onTerminationSignal(int signal) {
    lastSignal = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

constexpr int caught[] = {SIGTERM, SIGINT, SIGHUP};

// Bytes of signals a former catcher no longer took.
void drainPipe() {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace

TerminationSignals::TerminationSignals(BlockingCalls calls, QObject *parent) : QObject(parent) {
    // m_previous holds one saved action per entry of caught, in the same order.
    static_assert(std::size(caught) == sizeof m_previous / sizeof m_previous[0]);
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Leftover bytes would otherwise wake the new notifier at once with a stale received().
    drainPipe();
    lastSignal = 0;
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        drainPipe();
        Q_EMIT received();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a blocking call fails with EINTR.
    action.sa_flags = calls == BlockingCalls::Resume ? SA_RESTART : 0;
    for (size_t i = 0; i < std::size(caught); ++i)
        ::sigaction(caught[i], &action, &m_previous[i]);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    m_notifier.reset();
    for (size_t i = 0; i < std::size(caught); ++i)
        ::sigaction(caught[i], &m_previous[i], nullptr);
}

int TerminationSignals::caughtSignal() {
    return lastSignal;
}
