#pragma once

#include "base/textmatching.h"
#include "cli/listoptions.h"
#include "cli/modeoptions.h"
#include "cli/outputoptions.h"
#include "cli/pageimagecommand.h"
#include "cli/shardoptions.h"
#include "conversion/conversionsettings.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// What the command line asks for, read and checked at once: nothing after the reading looks at
// the arguments again.
struct CliOptions {
    ListOptions list;
    ModeOptions mode;
    // How --text, --set and the filename filters match (--match-case, --whole-words, --regex,
    // --fold).
    MatchOptions matching;
    OutputOptions output;
    ConversionSettings conversion;
    // --converter was given: workers that cannot run are an error rather than replaced.
    bool converterNamed = false;
    QString passwordFile;
    // The first line of the password file, which answers every password prompt; none without
    // one.
    std::optional<QString> password;
    QString previewPath; // --preview: the PDF whose preview replaces the run; empty for a run
    // --page-image: the page written as a picture in place of a run.
    std::optional<PageImageOptions> pageImage;
    bool sourceColumn = false;
    bool pageColumn = false;
    bool keepDuplicates = false;
    ShardOptions shard; // --shard K/N, --merge
};

// Reads arguments (the program's name first) into options, with every check of their values.
// Answers --help and --version, and says a usage error on err; std::nullopt when the options are
// to be acted on, else the exit status.
std::optional<int> readCommandLine(const QStringList &arguments, CliOptions &options,
                                   QTextStream &out, QTextStream &err);
// Says a usage error on err, one line with the reason and one pointing to --help; its exit
// status.
int usageError(const QString &reason, QTextStream &err);
