#include "engine/filereading.h"

#include "base/errorreport.h"
#include "base/legacynames.h"

#include <QThread>
#include <QThreadPool>

#include <deque>
#include <mutex>

namespace {

// Rows handed over at a time: enough to make handing over cheap, few enough to show soon.
constexpr size_t BatchRows = 4096;
// What a piece reads at a time, and past its end while it looks for the end of its last line.
constexpr qint64 ReadBlockBytes = qint64(1) << 20;
constexpr qint64 LineEndSearchBytes = ReadBlockBytes;
// The readers call no deep recursion (regular expressions keep their own stacks): a small stack
// leaves the address space to the texts.
constexpr uint ReaderStackBytes = 2u << 20;

} // namespace

QThreadPool &readingThreads() {
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        threads->setObjectName(QStringLiteral("text readers"));
        threads->setStackSize(ReaderStackBytes);
        return threads;
    }();
    return *pool;
}

void ReadingTasks::begin() {
    const std::lock_guard lock(m_mutex);
    ++m_running;
}

void ReadingTasks::end() {
    bool idle = false;
    {
        const std::lock_guard lock(m_mutex);
        idle = --m_running == 0;
    }
    m_ended.notify_all();
    if (idle && m_onIdle)
        m_onIdle();
}

bool ReadingTasks::isIdle() {
    const std::lock_guard lock(m_mutex);
    return m_running == 0;
}

void ReadingTasks::waitForAll() {
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_running == 0; });
}

struct FileReading::State {
    struct Piece {
        qint64 from = 0; // the piece holds the lines that begin from here
        qint64 to = -1;  // to here (the text's end when negative)
        std::deque<std::vector<ReadRow>> batches;
        qint64 feeds = 0; // the form feeds in the piece's lines
        std::optional<ReadError> error;
        bool done = false;
    };

    std::shared_ptr<const ExtractionMode> mode;
    TextSource text;
    std::shared_ptr<const StopFlag> stop;
    Notify notify;
    std::shared_ptr<ReadingTasks> tasks;

    mutable std::mutex mutex;
    std::vector<Piece> pieces;
    bool whole = true; // one piece read by the mode's own extract
    std::optional<TextOutcome> outcome;
    std::optional<ReadError> checkError;
    // What the taker has had: the pieces before next, and their form feeds.
    size_t next = 0;
    qint64 feedsBefore = 0;
    std::vector<ReadError> takenErrors;

    State(std::shared_ptr<const ExtractionMode> readingMode, TextSource source,
          std::shared_ptr<const StopFlag> stopFlag, Notify notified)
        : mode(std::move(readingMode)), text(std::move(source)), stop(std::move(stopFlag)),
          notify(std::move(notified)) {}

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }

    void check() {
        std::optional<ReadError> error;
        const TextOutcome found = isUnreadableTextFile(text, &error) ? TextOutcome::TextUnreadable
                                                                     : TextOutcome::TextReadable;
        {
            const std::lock_guard lock(mutex);
            outcome = found;
            checkError = std::move(error);
        }
        notify();
    }

    void hand(size_t piece, std::vector<ReadRow> &rows) {
        if (rows.empty())
            return;
        {
            const std::lock_guard lock(mutex);
            pieces[piece].batches.push_back(std::move(rows));
        }
        rows = {};
        notify();
    }

    void end(size_t piece, qint64 feeds, std::optional<ReadError> error) {
        {
            const std::lock_guard lock(mutex);
            pieces[piece].feeds = feeds;
            pieces[piece].error = std::move(error);
            pieces[piece].done = true;
        }
        notify();
    }

    // The mode's error for something its reading threw.
    ReadError thrown(const QString &description) const {
        return ReadError{description, mode->location(), 4};
    }

    void readWhole() {
        check();
        std::vector<ReadRow> rows;
        std::optional<ReadError> error;
        try {
            error = mode->extract(
                text,
                [&](const QString &stored, int page) {
                    rows.push_back({stored, page});
                    if (rows.size() >= BatchRows)
                        hand(0, rows);
                },
                stop.get());
        } catch (const std::exception &thrownError) {
            error = thrown(QString::fromLocal8Bit(thrownError.what()));
        }
        hand(0, rows);
        end(0, 0, std::move(error));
    }

    void readPiece(size_t index) {
        if (index == 0)
            check();
        const Piece &piece = pieces[index]; // its range does not change
        std::vector<ReadRow> rows;
        ExtractionMode::LinePosition position{piece.from == 0, 0};
        std::optional<ReadError> error;
        try {
            if (!stopped())
                error = readLinesOf(piece, position, rows, index);
        } catch (const std::exception &thrownError) {
            error = thrown(QString::fromLocal8Bit(thrownError.what()));
        }
        hand(index, rows);
        end(index, position.feeds, std::move(error));
    }

    // Reads the lines that begin in the piece and hands on their rows. A read that fails gives
    // the rows of what was read before it, as a plain reading does, and its error.
    std::optional<ReadError> readLinesOf(const Piece &piece, ExtractionMode::LinePosition &position,
                                         std::vector<ReadRow> &rows, size_t index) {
        std::optional<ReadError> error;
        const auto read = [&](qint64 from, qint64 to, qint64 blockBytes,
                              const std::function<bool(QByteArrayView)> &block) {
            try {
                readTextBytes(text, from, to, blockBytes, block);
            } catch (const StepError &failed) {
                error = ReadError{
                    failed.description(),
                    ErrorReport::location(ErrorLocations::SharedModule, ErrorLocations::ReadLines),
                    1};
            }
        };
        // One byte before the piece tells whether a line begins at its first byte.
        const qint64 from = piece.from > 0 ? piece.from - 1 : 0;
        QByteArray bytes;
        bytes.reserve(qsizetype(piece.to - from + 1));
        read(from, piece.to, ReadBlockBytes, [&](QByteArrayView block) {
            bytes.append(block);
            return true;
        });
        qsizetype owned = 0;
        if (piece.from > 0) {
            const qsizetype lineEnd = bytes.indexOf('\n');
            // A line that begins before the piece and runs through it is its piece's.
            if (lineEnd < 0)
                return error;
            owned = lineEnd + 1;
        }
        if (owned >= bytes.size())
            return error;
        // The last line is read to its end, in the pieces after this one if it must.
        if (!error && !bytes.endsWith('\n')) {
            read(piece.to, -1, LineEndSearchBytes, [&](QByteArrayView block) {
                const qsizetype lineEnd = block.indexOf('\n');
                if (lineEnd >= 0) {
                    bytes.append(block.first(lineEnd + 1));
                    return false;
                }
                bytes.append(block);
                return !stopped();
            });
        }
        if (stopped())
            return error;
        mode->extractLines(QByteArrayView(bytes).sliced(owned), position,
                           [&](const QString &stored, int page) {
                               rows.push_back({stored, page});
                               if (rows.size() >= BatchRows)
                                   hand(index, rows);
                           });
        return error;
    }
};

FileReading::FileReading(std::shared_ptr<const ExtractionMode> mode, TextSource text,
                         std::shared_ptr<const StopFlag> stop, Notify notify,
                         std::shared_ptr<ReadingTasks> tasks, qint64 pieceBytes)
    : m_state(std::make_shared<State>(std::move(mode), std::move(text), std::move(stop),
                                      std::move(notify))) {
    State &state = *m_state;
    state.tasks = tasks ? std::move(tasks) : std::make_shared<ReadingTasks>();
    // A mode that takes each line alone reads the text's bytes, and decodes only the lines that
    // can give rows; a text it cannot look at is read the plain way, which names its error.
    const std::optional<qint64> length =
        state.mode->readsLinesAlone() ? textLength(state.text) : std::nullopt;
    if (!length) {
        state.pieces.resize(1);
        return;
    }
    state.whole = false;
    pieceBytes = std::max<qint64>(1, pieceBytes);
    for (qint64 from = 0; from < std::max<qint64>(*length, 1); from += pieceBytes) {
        State::Piece piece;
        piece.from = from;
        piece.to = std::min(*length, from + pieceBytes);
        state.pieces.push_back(std::move(piece));
    }
}

FileReading::~FileReading() = default;

void FileReading::start(QThreadPool &pool) {
    const std::shared_ptr<State> state = m_state;
    m_pool = &pool;
    if (state->whole) {
        state->tasks->begin();
        pool.start([state] {
            state->readWhole();
            state->tasks->end();
        });
        return;
    }
    const std::lock_guard lock(state->mutex);
    startPieces();
}

void FileReading::startPieces() {
    const std::shared_ptr<State> state = m_state;
    const size_t ahead = size_t(std::max(1, m_pool->maxThreadCount())) + 1;
    for (; m_started < state->pieces.size() && m_started < state->next + ahead; ++m_started) {
        const size_t index = m_started;
        state->tasks->begin();
        m_pool->start([state, index] {
            state->readPiece(index);
            state->tasks->end();
        });
    }
}

std::optional<TextOutcome> FileReading::outcome() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->outcome;
}

std::vector<ReadRow> FileReading::takeRows() {
    State &state = *m_state;
    const std::lock_guard lock(state.mutex);
    while (state.next < state.pieces.size()) {
        State::Piece &piece = state.pieces[state.next];
        if (!piece.batches.empty()) {
            std::vector<ReadRow> rows = std::move(piece.batches.front());
            piece.batches.pop_front();
            if (state.feedsBefore != 0) {
                for (ReadRow &row : rows)
                    row.page += int(state.feedsBefore);
            }
            return rows;
        }
        if (!piece.done)
            break;
        if (piece.error)
            state.takenErrors.push_back(*piece.error);
        state.feedsBefore += piece.feeds;
        ++state.next;
        if (m_pool)
            startPieces();
    }
    return {};
}

bool FileReading::isFinished() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->next == m_state->pieces.size();
}

std::vector<ReadError> FileReading::errors() const {
    const std::lock_guard lock(m_state->mutex);
    std::vector<ReadError> all;
    if (m_state->checkError)
        all.push_back(*m_state->checkError);
    all.insert(all.end(), m_state->takenErrors.begin(), m_state->takenErrors.end());
    return all;
}
