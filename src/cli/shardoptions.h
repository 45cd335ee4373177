#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// --shard K/N and --merge: one list split among machines, and their outputs put back together.
struct ShardOptions {
    int index = 0; // K, from 1; 0 when the run is no shard
    int count = 0; // N
    bool merge = false;
    QStringList mergeInputs; // --merge: the shards' outputs, - for standard input

    bool isShard() const { return count > 0; }
};

// Reads --shard and --merge from a parser that holds options of those names, and checks what
// goes with them: a shard prints --jsonl and writes nothing else; a merge takes its rows' options
// from the shards' outputs and only output options of its own. std::nullopt when fine, else the
// reason for a usage error.
std::optional<QString> readShardOptions(const QCommandLineParser &parser, ShardOptions &options);
