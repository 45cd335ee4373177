#pragma once

#include "cli/clioptions.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

class ExtractionJob;
class RowPrinter;
struct RunReport;

// The options that shape a run's rows, as arguments in an order of their own: the mode and its
// inputs, how texts match, the columns, duplicates, a password given, OCR. Two runs whose rows
// may differ for any other reason than their list differ here.
QStringList rowOptionsOf(const CliOptions &options);

// One shard of a run (--shard K/N): the files of the finished list at the positions p (from 0)
// with p mod N = K-1, in the list's order, and the lines that let --merge check that the shards
// it is given belong together.
class ShardPlan {
public:
    // listComplete: nothing was left out of the list while it was built.
    ShardPlan(const CliOptions &options, const QStringList &wholeList, bool listComplete);

    const QStringList &files() const { return m_files; }
    qint64 wholeCount() const { return m_wholeCount; }
    // The position in the whole list (from 0) of the shard's file at position (from 1) in its
    // own.
    qint64 positionOf(int position) const {
        return qint64(m_index - 1) + qint64(position - 1) * m_count;
    }

    // The first line of the shard's output: K, N, the whole list's size and SHA-256, whether it
    // is complete, and the rows' options.
    QString headLine() const;
    // The last line, once the run has finished and its message is printed: how many rows and
    // failures came before, so a file cut short at a line's end is known too.
    QString endLine(qint64 rows, qint64 failures) const;

private:
    int m_index;
    int m_count;
    qint64 m_wholeCount;
    QString m_listDigest;
    bool m_listComplete;
    QStringList m_rowOptions;
    QStringList m_files;
};

// Writes the head line, and has each row and failure the printer prints carry its file's
// position in the whole list.
void followShard(const ShardPlan &shard, ExtractionJob &run, RowPrinter &printer, QTextStream &out);
// Writes the end line after a finished run's output; false, said on err, when it could not be
// written.
bool writeShardEnd(const ShardPlan &shard, const RowPrinter &printer, const RunReport &report,
                   QTextStream &out, QTextStream &err);
// A shard left without a file by a list shorter than N: the output of a run that read nothing,
// so that the merge finds every shard. The exit status.
int printEmptyShard(const CliOptions &options, const ShardPlan &shard, bool listComplete,
                    QTextStream &out, QTextStream &err);
