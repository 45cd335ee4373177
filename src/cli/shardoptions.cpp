/*
 * Checks the --shard and --merge options a command-line parser holds and fills ShardOptions from
 * them, returning the reason for a usage error or std::nullopt. readShardOptions picks one path.
 * readShard parses K/N and refuses the outputs that need the whole list. readMerge accepts only
 * output options and needs at least one input.
 */
#include "cli/shardoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// A one-letter name becomes a short option and a longer one a long option: "x" gives -x, "merge"
// gives --merge.
QString optionName(const QString &name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

std::optional<QString> readShard(const QCommandLineParser &parser, ShardOptions &options) {
    const QString value = parser.value(QStringLiteral("shard"));
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch parts = form.match(value);
    // Each side has one to nine digits, so toInt cannot overflow an int. A value that does not
    // match leaves both at 0, which fails index < 1. For example, "3/2" fails 3 > 2, "0/4" fails 0
    // < 1, and "2/4" passes.
    const int index = parts.hasMatch() ? parts.captured(1).toInt() : 0;
    const int count = parts.hasMatch() ? parts.captured(2).toInt() : 0;
    if (index < 1 || index > count)
        return QStringLiteral("--shard takes K/N, whole numbers with 1 <= K <= N (not \"%1\")")
            .arg(value);
    options.index = index;
    options.count = count;
    // The merge reads the rows as a shard prints them, with their positions: --jsonl, and
    // nothing written beside it that only the whole list's rows would fill.
    for (const char *other : {"json", "clipboard-text", "save-spaced", "save-comma", "preview"}) {
        const QString name = QLatin1String(other);
        if (parser.isSet(name))
            return QStringLiteral("--%1 does not go with --shard: give it to --merge").arg(name);
    }
    if (!parser.isSet(QStringLiteral("jsonl")) && !parser.isSet(QStringLiteral("list")))
        return QStringLiteral("--shard prints --jsonl for --merge: give --jsonl");
    return std::nullopt;
}

std::optional<QString> readMerge(const QCommandLineParser &parser, ShardOptions &options) {
    options.merge = true;
    // The rows' options and the list are the shards': a merge takes only how to print.
    const QStringList printing{QStringLiteral("merge"),       QStringLiteral("json"),
                               QStringLiteral("jsonl"),       QStringLiteral("clipboard-text"),
                               QStringLiteral("save-spaced"), QStringLiteral("save-comma"),
                               QStringLiteral("quiet")};
    // Every option set on the line is checked, and positional arguments are left aside. Names come
    // without dashes, so optionName adds them for the message.
    for (const QString &name : parser.optionNames()) {
        if (!printing.contains(name))
            return QStringLiteral("%1 does not go with --merge: the shards' outputs hold the "
                                  "list and the options of their rows")
                .arg(optionName(name));
    }
    options.mergeInputs = parser.positionalArguments();
    if (options.mergeInputs.isEmpty())
        return QStringLiteral("--merge needs the shards' outputs: FILE... or - for standard "
                              "input");
    // Standard input can be read only once, so "-" may appear at most once among the inputs.
    if (options.mergeInputs.count(QStringLiteral("-")) > 1)
        return QStringLiteral("--merge reads standard input once");
    return std::nullopt;
}

} // namespace

std::optional<QString> readShardOptions(const QCommandLineParser &parser, ShardOptions &options) {
    // --merge is looked at first. With both options set, the shard checks never run, and readMerge
    // refuses shard because it is not in its printing list.
    if (parser.isSet(QStringLiteral("merge")))
        return readMerge(parser, options);
    if (parser.isSet(QStringLiteral("shard")))
        return readShard(parser, options);
    return std::nullopt;
}
