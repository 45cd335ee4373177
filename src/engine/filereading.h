#pragma once

#include "engine/extractionmode.h"
#include "engine/textfiles.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

// A text a mode stored, and the page (from 1) on which it begins.
struct ReadRow {
    QString text;
    int page = 0;
};

// The threads that read converted texts, as many as the machine has cores.
QThreadPool &readingThreads();

// The reading tasks of one owner that have not ended, so that the owner can wait for them before
// it goes.
class ReadingTasks final {
public:
    // onIdle is called, from the thread of the task that ended last, each time none is left.
    explicit ReadingTasks(std::function<void()> onIdle = nullptr) : m_onIdle(std::move(onIdle)) {}

    void begin();
    void end();
    bool isIdle();
    // Returns once every task begun has ended.
    void waitForAll();

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_running = 0;
    std::function<void()> m_onIdle;
};

// One converted text read by a mode on the reading threads: whole, or, when it is large and the
// mode takes each line alone, in pieces cut at line ends that are read at the same time. The
// rows come back in the text's order, in batches, to whoever takes them; whether the text is
// readable is known before its first rows.
class FileReading final {
    Q_DISABLE_COPY_MOVE(FileReading)

public:
    // Called from a reading thread when rows, the outcome or the end can be taken; it may only
    // hand work to the taker's thread.
    using Notify = std::function<void()>;

    // The reading of text by mode; a set stop ends it at its next block, what was read so far
    // still given. Pieces are of about pieceBytes.
    FileReading(std::shared_ptr<const ExtractionMode> mode, TextSource text,
                std::shared_ptr<const StopFlag> stop, Notify notify,
                std::shared_ptr<ReadingTasks> tasks = nullptr,
                qint64 pieceBytes = DefaultPieceBytes);
    ~FileReading();

    // Starts the reading: a few pieces at first, and one more each time the taker is done with a
    // piece, so what waits to be taken stays small however fast the text is read.
    void start(QThreadPool &pool = readingThreads());

    // Whether the text is readable, once that is known.
    std::optional<TextOutcome> outcome() const;
    // The next rows in the text's order, pages counted from the text's start; empty when none
    // are ready.
    std::vector<ReadRow> takeRows();
    // True once the reading has ended and every row has been taken.
    bool isFinished() const;
    // The errors met, in the text's order (the check for readability first); complete once
    // finished.
    std::vector<ReadError> errors() const;

    static constexpr qint64 DefaultPieceBytes = qint64(2) << 20;

private:
    struct State;
    // Starts the pieces that may run ahead of the one being taken; called with the lock held.
    void startPieces();

    std::shared_ptr<State> m_state;
    QThreadPool *m_pool = nullptr;
    size_t m_started = 0; // the pieces started
};
