#pragma once

#include <QTextStream>

struct CliOptions;

// --merge: reads the outputs of --shard 1/N to N/N of one list (files, or - for standard input,
// where they may come one after the other, as from cat) and prints what one run over the whole
// list with the shards' options prints, in the output form options ask for: the rows in list
// order, a row whose compared cells came earlier in the list left out as the run leaves it out,
// the failures in list order, the final message on err, and the run's exit status.
//
// Every input is checked before anything is printed: shards of different lists or options, of
// different N, a shard given twice or missing, one without its end line or whose counts do not
// match its lines (cut short), or a line no shard prints, are refused with a message on err and
// status 2. What is kept meanwhile is the rows' digests, as a run keeps them (or every row, for
// the clipboard text and the export files), and one read position per shard.
int mergeShardOutputs(const CliOptions &options, QTextStream &out, QTextStream &err);
