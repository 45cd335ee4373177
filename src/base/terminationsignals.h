#pragma once

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, kill, Ctrl+C in a terminal) into the
// received() signal, delivered by the event loop. The handler itself only records which signal
// came and writes a byte, so the signal can also be looked for where no event loop runs (a list
// read from a pipe before the run). One at a time: the handlers they replaced come back when it
// goes.
class TerminationSignals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)

public:
    // What becomes of a blocking call (a read, a wait) under way when a signal arrives.
    enum class BlockingCalls {
        Resume,    // it goes on where it was, as if nothing had come
        Interrupt, // it fails with EINTR, so that its caller can look at caughtSignal()
    };

    explicit TerminationSignals(BlockingCalls calls = BlockingCalls::Resume,
                                QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the signals could not be caught; they then end the program as they would.
    bool isCatching() const { return m_notifier != nullptr; }
    // The number of the last signal caught since this began catching, 0 before the first. Set by
    // the handler itself: true at once, before received() is delivered.
    static int caughtSignal();

Q_SIGNALS:
    void received();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[3] = {};
};
