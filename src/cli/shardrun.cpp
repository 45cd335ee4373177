/*
 * Builds what a shard's output carries besides its rows. This covers the options that shape the
 * rows, the files of the whole list the shard takes, and the head and end JSON lines that --merge
 * checks. followShard prints the head line before any row and ties each file's start to the
 * printer's position. writeShardEnd follows the finished run's output. printEmptyShard writes a
 * whole output for a shard with no file.
 */
#include "cli/shardrun.h"

#include "cli/cliapp.h"
#include "cli/consoleprompts.h"
#include "cli/rowprinter.h"
#include "cli/terminaltext.h"
#include "engine/extractionjob.h"

#include <QCryptographicHash>

namespace {

// The names of --mode, in the order of ModeOptions::Mode.
const char *const ModeNames[] = {"all",     "containing", "not-containing",
                                 "numbers", "between",    "text-set"};

// Makes a JSON array of strings: a and b give ["a","b"], and an empty list gives [].
QString jsonArray(const QStringList &texts) {
    QString array = QStringLiteral("[");
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            array += QLatin1Char(',');
        array += jsonString(texts[i]);
    }
    return array + QLatin1Char(']');
}

} // namespace

QStringList rowOptionsOf(const CliOptions &options) {
    using Mode = ModeOptions::Mode;
    const ModeOptions &mode = options.mode;
    // The mode always comes first, followed only by the inputs that mode reads. Two runs that
    // differ only in an input their mode ignores therefore give the same arguments.
    QStringList arguments{QStringLiteral("--mode"), QLatin1String(ModeNames[int(mode.mode)])};
    switch (mode.mode) {
    case Mode::All:
        break;
    case Mode::Containing:
    case Mode::NotContaining:
        arguments << QStringLiteral("--text") << mode.text;
        break;
    case Mode::Numbers:
        arguments << QStringLiteral("--numbers") << mode.numbers;
        break;
    case Mode::Between:
        arguments << QStringLiteral("--start") << mode.start << QStringLiteral("--end") << mode.end;
        if (!mode.includeStart)
            arguments << QStringLiteral("--no-include-start");
        if (!mode.includeEnd)
            arguments << QStringLiteral("--no-include-end");
        break;
    case Mode::TextSet:
        for (const QString &text : mode.set)
            arguments << QStringLiteral("--set") << text;
        break;
    }
    const MatchOptions &matching = options.matching;
    const std::pair<bool, const char *> flags[] = {
        {matching.matchCase, "--match-case"},
        {matching.wholeWords, "--whole-words"},
        {matching.regularExpression, "--regex"},
        {matching.ignoreAccents, "--fold"},
        {options.sourceColumn, "--source-column"},
        {options.pageColumn, "--page-column"},
        {options.keepDuplicates, "--keep-duplicates"},
        // Which files open depends on the password; the password itself is no one's business.
        {options.password.has_value(), "--password-file"}};
    // Flags come in the table's fixed order, each only when set, so equal options always give
    // equal lists.
    for (const auto &[set, name] : flags) {
        if (set)
            arguments << QLatin1String(name);
    }
    if (!options.conversion.ocrLanguage.isEmpty())
        arguments << QStringLiteral("--ocr-lang") << options.conversion.ocrLanguage;
    return arguments;
}

ShardPlan::ShardPlan(const CliOptions &options, const QStringList &wholeList, bool listComplete)
    : m_index(options.shard.index), m_count(options.shard.count), m_wholeCount(wholeList.size()),
      m_listComplete(listComplete), m_rowOptions(rowOptionsOf(options)) {
    // Every shard builds the same list: its digest tells a shard of another list. A path holds
    // no NUL, which ends each.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString &path : wholeList) {
        digest.addData(path.toUtf8());
        // Without the separator, the paths "ab","c" and "a","bc" would feed the digest the same
        // bytes.
        digest.addData(QByteArrayView("\0", 1));
    }
    m_listDigest = QString::fromLatin1(digest.result().toHex());
    // Takes every N-th path from position K-1. With K=2, N=3 and seven paths, it takes positions 1
    // and 4, the second and fifth files.
    for (qsizetype p = m_index - 1; p < wholeList.size(); p += m_count)
        m_files << wholeList[p];
}

QString ShardPlan::headLine() const {
    return QStringLiteral("{\"shard\":{\"k\":%1,\"n\":%2,\"files\":%3,\"list\":\"sha256:%4\","
                          "\"complete\":%5,\"options\":%6}}\n")
        .arg(m_index)
        .arg(m_count)
        .arg(m_wholeCount)
        .arg(m_listDigest, m_listComplete ? QStringLiteral("true") : QStringLiteral("false"),
             jsonArray(m_rowOptions));
}

QString ShardPlan::endLine(qint64 rows, qint64 failures) const {
    return QStringLiteral("{\"end\":{\"k\":%1,\"n\":%2,\"rows\":%3,\"failures\":%4}}\n")
        .arg(m_index)
        .arg(m_count)
        .arg(rows)
        .arg(failures);
}

void followShard(const ShardPlan &shard, ExtractionJob &run, RowPrinter &printer,
                 QTextStream &out) {
    // A list without a file is refused as a run over it is, with nothing printed.
    if (!shard.files().isEmpty()) {
        // Flushed so the head line reaches a pipe before the run's first row.
        out << shard.headLine();
        out.flush();
    }
    // A file's failure and rows come after it begins, and before the next one begins.
    QObject::connect(&run, &ExtractionJob::fileBegun, &run, [&shard, &printer](int position, int) {
        // The signal gives the file's position in the shard's own list, from 1. With K=2 and N=3,
        // position 2 becomes 1 + 1*3 = 4 in the whole list.
        printer.setPosition(shard.positionOf(position));
    });
}

bool writeShardEnd(const ShardPlan &shard, const RowPrinter &printer, const RunReport &report,
                   QTextStream &out, QTextStream &err) {
    out << shard.endLine(printer.printedRows(), qint64(report.failures.size()));
    return outputWritten(out, err);
}

int printEmptyShard(const CliOptions &options, const ShardPlan &shard, bool listComplete,
                    QTextStream &out, QTextStream &err) {
    out << shard.headLine();
    // A --jsonl printer with no table and the run's columns, so this output takes the form of a
    // shard that read files.
    RowPrinter printer(RowFormat::JsonLines, out, options.keepDuplicates, nullptr);
    printer.setForTerminal(writesToTerminal(out));
    printer.useColumns({options.sourceColumn, options.pageColumn});
    RunReport report;
    report.started = true;
    report.message = finalMessage(report.failures);
    ConsolePrompts(err).message(report.message);
    const WrittenResults written = writeResults(options.output, printer, nullptr, report, out, err);
    // If the results fail, the end line is never attempted, and either failure gives OutputFailed.
    if (!written.rows || !writeShardEnd(shard, printer, report, out, err))
        return ExitStatus::OutputFailed;
    // An incomplete list still gives SomeNotRead, even though this shard had nothing to read.
    return listComplete ? ExitStatus::AllRead : ExitStatus::SomeNotRead;
}
