/*
 * Merges the outputs of --shard runs back into the single output one run over the whole list would
 * have printed. Each input is scanned for its shard segments; standard input is first copied to a
 * temporary file so it can be read more than once. Each segment's head and end lines are checked
 * against what lies between them, and the segments together must be all N shards of one list with
 * the same options. One SegmentReader per segment then feeds a min-heap keyed by list position, so
 * rows and failures reach the RowPrinter in list order. The final message and written results
 * decide the exit status.
 */
#include "cli/mergeinput.h"

#include "cli/cliapp.h"
#include "cli/clioptions.h"
#include "cli/consoleprompts.h"
#include "cli/outputwatch.h"
#include "cli/rowprinter.h"
#include "cli/terminaltext.h"
#include "engine/extractionjob.h"
#include "results/resultsfile.h"
#include "results/resulttable.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <queue>
#include <vector>

#include <unistd.h>

namespace {

// Rows are handed to the printer this many at a time at most.
constexpr size_t BatchRows = 4096;

// One shard's output: where it is, and what its head and end lines say.
struct Segment {
    QString input;    // as named on the command line
    QString file;     // the file it is read from: the input, or standard input's copy
    qint64 begin = 0; // where its head line starts
    qint64 line = 0;  // its head line's number in the input
    // k is this shard's number, from 1 to n, and n is how many shards the list was split into,
    // both from the head line.
    int k = 0;
    int n = 0;
    // The length of the whole list as the head line gives it; every position a row names must be
    // below it.
    qint64 files = 0;
    QString list;
    // The head's own word on whether its list was complete; the merge counts as complete only when
    // every segment says so.
    bool complete = true;
    // The options the shard was run with, as strings; they must be equal across shards and decide
    // the rows' columns and duplicate handling.
    QJsonArray options;
    // Set from the counts only after the end line has agreed with the lines actually seen.
    qint64 rows = 0;
    qint64 failures = 0;

    // For example "shard 2/3 (a.out)", used in every refusal that names a segment.
    QString name() const { return QStringLiteral("shard %1/%2 (%3)").arg(k).arg(n).arg(input); }
};

// Why the inputs cannot be merged.
struct Refusal {
    QString reason;
};

// A non-negative whole JSON number of at most 1e15, clipped to 2e9 so it fits an int: 3.5 and -1
// are refused, while 3e12 becomes 2000000000. Anything that is not a number reads as -1 and is
// refused too.
std::optional<int> wholeNumber(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > 1e15 || number != double(qint64(number)))
        return std::nullopt;
    return int(qMin(number, 2e9));
}

// The same checks as wholeNumber, but the value is kept whole as a qint64 rather than clipped.
std::optional<qint64> count(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > 1e15 || number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

// Reads the head line of a segment; false when it is none.
bool readHead(const ResultsLine &line, Segment &segment) {
    const QJsonObject &head = line.shard;
    const std::optional<int> k = wholeNumber(head, "k");
    const std::optional<int> n = wholeNumber(head, "n");
    const std::optional<qint64> files = count(head, "files");
    const QJsonValue list = head.value(QLatin1String("list"));
    const QJsonValue complete = head.value(QLatin1String("complete"));
    const QJsonValue options = head.value(QLatin1String("options"));
    // Requiring 1 <= k <= n also makes n at least 1, which checkTogether relies on when it sizes
    // its table by n. The segment is left untouched when any check fails.
    if (!k || !n || !files || *k < 1 || *k > *n || !list.isString() || !complete.isBool() ||
        !options.isArray())
        return false;
    segment.k = *k;
    segment.n = *n;
    segment.files = *files;
    segment.list = list.toString();
    segment.complete = complete.toBool();
    segment.options = options.toArray();
    return true;
}

// Options that are not strings show as empty words.
QString shownOptions(const QJsonArray &options) {
    QStringList shown;
    for (const QJsonValue option : options)
        shown << option.toString();
    return shown.join(QLatin1Char(' '));
}

// Finds the shards' outputs in one input and checks each has its lines whole: its head, rows
// and failures as many as its end line says, its message, its end line. Only the head and end
// lines are read as JSON here; the rest once, when merged.
std::optional<Refusal> findSegments(const QString &input, const QString &path,
                                    std::vector<Segment> &segments) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refusal{QStringLiteral("cannot read %1: %2").arg(input, file.errorString())};
    // Only one segment can be open at a time: a new head is looked for only once the previous
    // segment's end line has come.
    std::optional<Segment> open; // the segment whose end has not come yet
    qint64 rows = 0;
    qint64 failures = 0;
    bool message = false;
    qint64 number = 0;
    // Segments from earlier inputs are already in the vector, so this count is how the check at
    // the end tells whether this input added any.
    const qsizetype before = qsizetype(segments.size());
    while (!file.atEnd()) {
        // The offset before the head line is read; SegmentReader seeks back to it later.
        const qint64 at = file.pos();
        const QByteArray line = file.readLine();
        ++number;
        const QString where = QStringLiteral("%1 line %2").arg(input).arg(number);
        // A last line without its line end means the file was cut short, whichever segment it
        // falls in.
        if (!line.endsWith('\n'))
            return Refusal{QStringLiteral("%1 is cut short: its last line has no end")
                               .arg(open ? open->name() : input)};
        // Outside a segment, only a shard head line is accepted.
        if (!open) {
            const std::optional<ResultsLine> head = readResultsLine(line);
            Segment segment;
            if (!head || head->kind != ResultsLine::Kind::ShardHead || !readHead(*head, segment))
                return Refusal{
                    QStringLiteral("%1 is not the head line of a --shard output").arg(where)};
            segment.input = input;
            segment.file = path;
            segment.begin = at;
            segment.line = number;
            open = segment;
            rows = failures = 0;
            message = false;
            continue;
        }
        // Between a head and an end, lines are only counted by their prefix and not parsed; they
        // are parsed once, when merged.
        if (line.startsWith("{\"row\":")) {
            ++rows;
        } else if (line.startsWith("{\"failure\":")) {
            ++failures;
        } else if (line.startsWith("{\"message\":")) {
            message = true;
        } else if (line.startsWith("{\"end\":")) {
            const std::optional<ResultsLine> end = readResultsLine(line);
            const std::optional<int> k = end ? wholeNumber(end->shard, "k") : std::nullopt;
            const std::optional<int> n = end ? wholeNumber(end->shard, "n") : std::nullopt;
            const std::optional<qint64> endRows = end ? count(end->shard, "rows") : std::nullopt;
            const std::optional<qint64> endFailures =
                end ? count(end->shard, "failures") : std::nullopt;
            // The end line must belong to the open segment: same k and n as its head.
            if (!end || end->kind != ResultsLine::Kind::ShardEnd || !k || !n || !endRows ||
                !endFailures || *k != open->k || *n != open->n)
                return Refusal{
                    QStringLiteral("%1 is not the end line of %2").arg(where, open->name())};
            // For example, an end line counting 10 rows when 9 row lines were seen, or a segment
            // with no message line, is refused as cut short.
            if (!message || *endRows != rows || *endFailures != failures)
                return Refusal{
                    QStringLiteral("%1 is cut short: its end line counts %3 rows and "
                                   "%4 failures, it holds %5 and %6%2")
                        .arg(open->name(), message ? QString() : QStringLiteral(" and no message"))
                        .arg(*endRows)
                        .arg(*endFailures)
                        .arg(rows)
                        .arg(failures)};
            open->rows = rows;
            open->failures = failures;
            segments.push_back(*open);
            open.reset();
        } else if (!line.startsWith("{\"columns\":")) {
            // Another head before this one's end: a shard's output cut short and another after.
            return Refusal{line.startsWith("{\"shard\":")
                               ? QStringLiteral("%1 is cut short: %2 begins before its end line")
                                     .arg(open->name(), where)
                               : QStringLiteral("%1 is not a line of a --shard output").arg(where)};
        }
    }
    // The file ended inside a segment.
    if (open)
        return Refusal{QStringLiteral("%1 is cut short: it has no end line (its run did not "
                                      "finish, or the file was not copied whole)")
                           .arg(open->name())};
    if (qsizetype(segments.size()) == before)
        return Refusal{QStringLiteral("%1 holds no --shard output").arg(input)};
    return std::nullopt;
}

// The shards must be all N of one list, each once, with the same rows' options.
std::optional<Refusal> checkTogether(const std::vector<Segment> &segments) {
    // Needs at least one segment; findSegments refuses any input that adds none.
    const Segment &first = segments.front();
    for (const Segment &segment : segments) {
        if (segment.n != first.n)
            return Refusal{QStringLiteral("%1 and %2 split the list in different numbers of "
                                          "parts")
                               .arg(first.name(), segment.name())};
        if (segment.list != first.list || segment.files != first.files)
            return Refusal{QStringLiteral("%1 and %2 are of different lists of files")
                               .arg(first.name(), segment.name())};
        if (segment.options != first.options)
            return Refusal{QStringLiteral("%1 and %2 were run with different options: \"%3\" "
                                          "and \"%4\"")
                               .arg(first.name(), segment.name(), shownOptions(first.options),
                                    shownOptions(segment.options))};
    }
    // One slot per shard, at k-1. Every k is within 1..n and every n has just been checked equal
    // to this one, so the index always fits.
    std::vector<const Segment *> byIndex(size_t(first.n), nullptr);
    for (const Segment &segment : segments) {
        const Segment *&taken = byIndex[size_t(segment.k - 1)];
        if (taken)
            return Refusal{QStringLiteral("shard %1/%2 is given twice: %3 and %4")
                               .arg(segment.k)
                               .arg(segment.n)
                               .arg(taken->name(), segment.name())};
        taken = &segment;
    }
    QStringList missing;
    // For example, with n = 4 and shards 2 and 4 absent, the message reads "shards 2/4, 4/4 are
    // missing".
    for (int k = 1; k <= first.n; ++k) {
        if (!byIndex[size_t(k - 1)])
            missing << QStringLiteral("%1/%2").arg(k).arg(first.n);
    }
    if (!missing.isEmpty())
        return Refusal{(missing.size() == 1 ? QStringLiteral("shard %1 is missing")
                                            : QStringLiteral("shards %1 are missing"))
                           .arg(missing.join(QStringLiteral(", ")))};
    return std::nullopt;
}

// Reads one segment's rows and failures in order.
class SegmentReader {
public:
    // Keeps a reference to the segment, so the segments vector must not change while readers live.
    // Each reader opens its own QFile, so several segments in one file keep separate positions.
    explicit SegmentReader(const Segment &segment) : m_segment(segment), m_file(segment.file) {}

    // Opens the file at the segment's first line after the head; false with problem.
    bool open(QString &problem) {
        if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(m_segment.begin)) {
            problem =
                QStringLiteral("cannot read %1: %2").arg(m_segment.input, m_file.errorString());
            return false;
        }
        // Skips the head line already read by findSegments; m_number starts at the head's line
        // number, so the counting in advance gives each following line its number in the input.
        m_file.readLine();
        m_number = m_segment.line;
        return advance(problem);
    }
    // The row or failure line to take next; none once the segment's lines are taken.
    const std::optional<ResultsLine> &next() const { return m_next; }
    // Takes the next row or failure line; false with problem when a line cannot be read.
    bool advance(QString &problem) {
        m_next.reset();
        for (;;) {
            const QByteArray line = m_file.readLine();
            ++m_number;
            std::optional<ResultsLine> read = readResultsLine(line);
            if (!read) {
                problem = QStringLiteral("%1 line %2 is not a line of a --shard output")
                              .arg(m_segment.input)
                              .arg(m_number);
                return false;
            }
            switch (read->kind) {
            case ResultsLine::Kind::Row:
            case ResultsLine::Kind::Failure:
                // Each file of the shard has its place in the list, the files in the list's
                // order.
                if (read->at < m_last || read->at >= m_segment.files ||
                    read->at % m_segment.n != m_segment.k - 1) {
                    problem = QStringLiteral("%1 line %2 names position %3, which is not "
                                             "%4's or is out of order")
                                  .arg(m_segment.input)
                                  .arg(m_number)
                                  .arg(read->at)
                                  .arg(m_segment.name());
                    return false;
                }
                m_last = read->at;
                m_next = std::move(read);
                return true;
            // Column and message lines carry nothing to merge; the merge prints its own message.
            case ResultsLine::Kind::Columns:
            case ResultsLine::Kind::Message:
                continue;
            // The end line leaves m_next empty, which tells the caller the segment is finished.
            case ResultsLine::Kind::ShardEnd:
                return true;
            case ResultsLine::Kind::ShardHead:
                problem = QStringLiteral("%1 line %2 is not a line of a --shard output")
                              .arg(m_segment.input)
                              .arg(m_number);
                return false;
            }
        }
    }

private:
    const Segment &m_segment;
    QFile m_file;
    qint64 m_number = 0;
    qint64 m_last = 0;
    std::optional<ResultsLine> m_next;
};

// Standard input copied to a file, which the merge reads at each shard's place.
std::unique_ptr<QTemporaryFile> keepStandardInput(QString &problem) {
    // The temporary file is removed when the returned pointer is destroyed, so the caller must
    // keep it until the merge ends.
    auto copy = std::make_unique<QTemporaryFile>();
    if (!copy->open()) {
        problem = QStringLiteral("cannot keep standard input in a temporary file: ") +
                  copy->errorString();
        return nullptr;
    }
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = QStringLiteral("cannot read standard input: ") +
                      QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        if (got == 0)
            break;
        if (copy->write(block, got) != got) {
            problem = QStringLiteral("cannot keep standard input in a temporary file: ") +
                      copy->errorString();
            return nullptr;
        }
    }
    // Flushed so that readers opening the file by name see every byte written.
    if (!copy->flush()) {
        problem = QStringLiteral("cannot keep standard input in a temporary file: ") +
                  copy->errorString();
        return nullptr;
    }
    return copy;
}

// Every refusal is a usage error.
int refuse(const QString &reason, QTextStream &err) {
    err << QStringLiteral("tessaline-cli: cannot merge: ") << forReader(err, reason) << Qt::endl;
    return ExitStatus::Usage;
}

} // namespace

int mergeShardOutputs(const CliOptions &options, QTextStream &out, QTextStream &err) {
    std::unique_ptr<QTemporaryFile> standardInput;
    std::vector<Segment> segments;
    for (const QString &input : options.shard.mergeInputs) {
        QString path = input;
        if (input == QStringLiteral("-")) {
            QString problem;
            // The copy is kept for the whole merge, since the readers reopen it by name.
            standardInput = keepStandardInput(problem);
            if (!standardInput)
                return refuse(problem, err);
            path = standardInput->fileName();
        }
        const QString named =
            input == QStringLiteral("-") ? QStringLiteral("standard input") : input;
        if (const std::optional<Refusal> refusal = findSegments(named, path, segments))
            return refuse(refusal->reason, err);
    }
    if (const std::optional<Refusal> refusal = checkTogether(segments))
        return refuse(refusal->reason, err);

    // The rows take the shards' options, as the run over the whole list took them.
    const Segment &first = segments.front();
    // The shards' options decide the row columns and duplicate handling, as they did for each
    // shard's run.
    const auto given = [&first](const char *option) {
        return first.options.contains(QJsonValue(QLatin1String(option)));
    };
    const RowColumns columns{given("--source-column"), given("--page-column")};
    const bool keepDuplicates = given("--keep-duplicates");
    const RowMatch match = rowMatchFor(columns);
    // A table only to turn a line's cells back into rows of these columns.
    ResultTable shape;
    shape.useColumns(columns);

    std::unique_ptr<ResultTable> table;
    // Every row is collected only when the output options need them all at the end.
    if (options.output.everyRowNeeded())
        table = std::make_unique<ResultTable>();
    RowPrinter printer(options.output.format, out, keepDuplicates, table.get());
    printer.setForTerminal(writesToTerminal(out));
    bool readerLeft = false;
    // A failed write ends the merge only when the reader of the output has gone away; the merge
    // then stops quietly with the success status below.
    printer.onWriteFailed = [&] {
        if (readerGone(descriptorOf(out))) {
            readerLeft = true;
            printer.stop();
        }
    };
    printer.useColumns(columns);

    std::vector<std::unique_ptr<SegmentReader>> readers;
    // The shard whose next line is of the earliest file in the list comes first.
    using Next = std::pair<qint64, size_t>;
    // A min-heap of (position, reader index): the smallest position comes out first.
    std::priority_queue<Next, std::vector<Next>, std::greater<>> order;
    QString problem;
    for (const Segment &segment : segments) {
        readers.push_back(std::make_unique<SegmentReader>(segment));
        if (!readers.back()->open(problem))
            return refuse(problem, err);
        // A segment with no rows or failures is never queued.
        if (readers.back()->next())
            order.emplace(readers.back()->next()->at, readers.size() - 1);
    }

    RunReport report;
    report.started = true;
    std::vector<ResultRow> batch;
    QString source;
    // Hands the pending rows to the printer, which drops duplicates across everything it has
    // printed unless --keep-duplicates was among the options.
    const auto hand = [&] {
        if (batch.empty())
            return;
        if (keepDuplicates)
            printer.appendRowsFrom(source, std::move(batch));
        else
            printer.appendNewRowsFrom(source, std::move(batch), match);
        batch.clear();
    };
    while (!order.empty() && !readerLeft) {
        const auto [at, index] = order.top();
        order.pop();
        SegmentReader &reader = *readers[index];
        // The file's lines, in the order its run printed them.
        while (reader.next() && reader.next()->at == at && !readerLeft) {
            const ResultsLine &line = *reader.next();
            // Pending rows go out before a failure, so the printed order matches the order the run
            // printed.
            if (line.kind == ResultsLine::Kind::Failure) {
                hand();
                printer.printFailure(line.failure);
                report.failures.push_back(line.failure);
            } else {
                std::optional<ResultRow> row = rowOfCells(line.cells, shape);
                if (!row)
                    return refuse(QStringLiteral("a row of %1 does not fit its columns")
                                      .arg(segments[index].name()),
                                  err);
                const QString rowSource = columns.source ? row->first : QString();
                // A batch holds rows of one source and at most BatchRows of them; a change of
                // source or a full batch hands it on first.
                if (rowSource != source || batch.size() >= BatchRows) {
                    hand();
                    source = rowSource;
                }
                batch.push_back(std::move(*row));
            }
            if (!reader.advance(problem))
                return refuse(problem, err);
        }
        hand();
        // Requeued under its next position, so it waits its turn behind any shard holding an
        // earlier file.
        if (reader.next())
            order.emplace(reader.next()->at, index);
    }
    if (readerLeft)
        return ExitStatus::AllRead;

    // The merged list is complete only when every shard's head said its list was.
    bool complete = true;
    for (const Segment &segment : segments)
        complete = complete && segment.complete;
    report.message = finalMessage(report.failures);
    ConsolePrompts(err).message(report.message);
    const WrittenResults written =
        writeResults(options.output, printer, table.get(), report, out, err);
    err.flush();
    if (!written.rows)
        return ExitStatus::OutputFailed;
    // Rows must have been written; anything else short of full success, whether failures,
    // unwritten files or an incomplete list, gives SomeNotRead.
    return report.failures.empty() && written.files && complete ? ExitStatus::AllRead
                                                                : ExitStatus::SomeNotRead;
}
