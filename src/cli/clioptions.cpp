/*
 * Turns the program's arguments into CliOptions for the command-line run, or into an exit status
 * when the run must not go ahead. A CommandLine object owns a QCommandLineParser and declares
 * every option. readCommandLine parses the arguments and answers --help, --help-all and --version
 * itself. It then runs a chain of readers, each of which copies one group of options into
 * CliOptions and checks it. Later readers depend on fields that earlier ones set: readList
 * consults the previewPath that readOutput stores and the pageImage that readPageImage stores, and
 * both readPageImage and readList build TextMatchers from the matching flags that readMode stores.
 */
#include "cli/clioptions.h"

#include "base/installpaths.h"
#include "cli/cliapp.h"
#include "cli/shardoptions.h"
#include "conversion/ocrlanguages.h"
#include "conversion/workerpool.h"
#include "filelist/folderscan.h"

#include <QCommandLineParser>
#include <QFile>

namespace {

// The parser and its options, in the order the help lists them.
class CommandLine {
public:
    CommandLine();
    Q_DISABLE_COPY_MOVE(CommandLine)

    QCommandLineParser parser;
    // Initialized from parser.addHelpOption() in the constructor, so it must stay declared after
    // parser, because members are initialized in declaration order.
    const QCommandLineOption help;
    // Default-constructed settings whose values fill in the help texts and default values of the
    // options below, so it must stay declared before them.
    const ConversionSettings defaults;

    const QCommandLineOption version{QStringLiteral("version"),
                                     QStringLiteral("Print the version and exit.")};
    const QCommandLineOption sourceColumn{QStringLiteral("source-column"),
                                          QStringLiteral("Put each PDF's path beside its lines.")};
    const QCommandLineOption pageColumn{
        QStringLiteral("page-column"),
        QStringLiteral("Put the page on which each row begins beside it (in --preview, a marker "
                       "line before each page in place of its form feed).")};
    const QCommandLineOption keepDuplicates{
        QStringLiteral("keep-duplicates"),
        QStringLiteral("Keep lines that are already in the results.")};
    const QCommandLineOption passwordFile{
        QStringLiteral("password-file"),
        QStringLiteral("Answer every password prompt with the first line of FILE."),
        QStringLiteral("FILE")};

    const QCommandLineOption jobs{
        QStringLiteral("jobs"),
        QStringLiteral("Convert N files at once, 1 to 64 (default: the number of cores)."),
        QStringLiteral("N")};
    // Has a default value, so value() gives "workers" when the option is absent while isSet()
    // stays false; readConversion uses both answers.
    const QCommandLineOption converter{
        QStringLiteral("converter"),
        QStringLiteral("workers (poppler in long-lived worker processes, the default) or "
                       "pdftotext (one pdftotext process per file). Workers that cannot run are "
                       "replaced by pdftotext processes, unless workers are named here."),
        QStringLiteral("NAME"), QStringLiteral("workers")};
    const QCommandLineOption converterProgram{
        QStringLiteral("converter-program"),
        QStringLiteral("Convert with PROGRAM in place of pdftotext (implies --converter "
                       "pdftotext). It is called as pdftotext is, with pdftotext's options (-f "
                       "and -l for a range of pages), then FILE and -, and writes the text to "
                       "standard output."),
        QStringLiteral("PROGRAM")};
    const QCommandLineOption cache{
        QStringLiteral("cache"),
        QStringLiteral("Keep converted texts between runs in the user's cache folder (%1), as the "
                       "window does (never those of files that needed a password). Not with "
                       "--cache-dir.")
            .arg(defaults.cacheFolder)};
    // An option with a default value always yields a value, so its reader parses it on every run,
    // from the default text when the option is not given.
    const QCommandLineOption cacheLimit{
        QStringLiteral("cache-limit"),
        QStringLiteral("With --cache or --cache-dir: the folder holds at most MEGABYTES (default "
                       "%1; 0: no limit); the texts used longest ago go first.")
            .arg(defaults.cacheLimitMegabytes),
        QStringLiteral("MEGABYTES"), QString::number(defaults.cacheLimitMegabytes)};
    const QCommandLineOption cacheDir{
        QStringLiteral("cache-dir"),
        QStringLiteral("Keep converted texts in DIR between runs (never those of files that "
                       "needed a password). Not with --cache."),
        QStringLiteral("DIR")};
    const QCommandLineOption memoryLimit{
        QStringLiteral("memory-limit"),
        QStringLiteral("Give each converter process at most MEGABYTES of address space, 128 to "
                       "1048576 (default %1; 0: no limit). A file that needs more is named and "
                       "skipped.")
            .arg(defaults.memoryLimitMegabytes),
        QStringLiteral("MEGABYTES"), QString::number(defaults.memoryLimitMegabytes)};
    const QCommandLineOption timeout{
        QStringLiteral("timeout"),
        QStringLiteral("End a conversion that runs longer than SECONDS, 0 to 86400 (default %1; 0: "
                       "no limit).")
            .arg(defaults.timeLimitSeconds),
        QStringLiteral("SECONDS"), QString::number(defaults.timeLimitSeconds)};
    const QCommandLineOption ocr{
        QStringLiteral("ocr"),
        QStringLiteral("Read scanned pages (those with fewer than six printable characters of "
                       "text of their own) with Tesseract OCR, in the built-in workers.")};
    const QCommandLineOption ocrLanguage{
        QStringLiteral("ocr-lang"),
        QStringLiteral("Read scanned pages in LANG, Tesseract's name of an installed language "
                       "such as eng or deu (several joined by +); implies --ocr. Default: the "
                       "user's language where installed, else English."),
        QStringLiteral("LANG")};
    const QCommandLineOption layout{
        QStringLiteral("layout"),
        QStringLiteral("Keep the page layout (columns side by side): convert as pdftotext "
                       "-layout does, so that a table's row, a label and its value, stay on one "
                       "line.")};

    // Repeatable: the readers use values(), which keeps every occurrence in order.
    const QCommandLineOption filesFrom{
        QStringLiteral("files-from"),
        QStringLiteral("Read more PATHs from FILE (- for standard input), one a line. May be "
                       "repeated."),
        QStringLiteral("FILE")};
    // Two names, -0 and --null; isSet answers for either one.
    const QCommandLineOption null{
        QStringList{QStringLiteral("0"), QStringLiteral("null")},
        QStringLiteral("The PATHs of --files-from end with a NUL byte, not a line end (as find "
                       "-print0 writes them), and so do those --list prints.")};
    const QCommandLineOption scan{
        QStringLiteral("scan"),
        QStringLiteral("Add the files of DIR and all its sub-folders that have the extension "
                       "given by --extension. May be repeated."),
        QStringLiteral("DIR")};
    const QCommandLineOption extension{
        QStringLiteral("extension"),
        QStringLiteral("Extension of the files --scan takes, with or without its dot (pdf or "
                       ".pdf); * for every file (default: pdf)."),
        QStringLiteral("EXT"), QStringLiteral("pdf")};
    const QCommandLineOption removeContaining{
        QStringLiteral("remove-containing"),
        QStringLiteral("Remove the entries whose path contains TEXT, letter case ignored. May be "
                       "repeated."),
        QStringLiteral("TEXT")};
    const QCommandLineOption removeNotContaining{
        QStringLiteral("remove-not-containing"),
        QStringLiteral("Remove the entries whose path does not contain TEXT, letter case "
                       "ignored. May be repeated."),
        QStringLiteral("TEXT")};
    const QCommandLineOption list{QStringLiteral("list"),
                                  QStringLiteral("Print the finished list of files, one a line, "
                                                 "and stop without extracting.")};

    // The value must be one of ModeNames; readMode maps it to ModeOptions::Mode by its position in
    // that list.
    const QCommandLineOption mode{
        QStringLiteral("mode"),
        QStringLiteral("The extraction: all, containing, not-containing, numbers, between or "
                       "text-set (default all)."),
        QStringLiteral("MODE"), QStringLiteral("all")};
    const QCommandLineOption text{
        QStringLiteral("text"),
        QStringLiteral("The text that lines must contain (containing) or must not contain "
                       "(not-containing)."),
        QStringLiteral("TEXT")};
    const QCommandLineOption numbers{
        QStringLiteral("numbers"),
        QStringLiteral("The line numbers to take from every file, separated by commas "
                       "(numbers)."),
        QStringLiteral("LIST")};
    const QCommandLineOption start{QStringLiteral("start"),
                                   QStringLiteral("The text each piece starts after (between)."),
                                   QStringLiteral("X")};
    const QCommandLineOption end{QStringLiteral("end"),
                                 QStringLiteral("The text each piece ends before (between)."),
                                 QStringLiteral("Y")};
    const QCommandLineOption noIncludeStart{
        QStringLiteral("no-include-start"),
        QStringLiteral("Leave the start text out of each piece (between).")};
    const QCommandLineOption noIncludeEnd{
        QStringLiteral("no-include-end"),
        QStringLiteral("Leave the end text out of each piece (between).")};
    const QCommandLineOption set{
        QStringLiteral("set"),
        QStringLiteral("A text of the set; lines holding any of them are kept (text-set). Give "
                       "it once per text."),
        QStringLiteral("TEXT")};
    const QCommandLineOption matchCase{
        QStringLiteral("match-case"),
        QStringLiteral("Upper and lower case letters differ (containing, not-containing, "
                       "text-set, between and the filename filters).")};
    const QCommandLineOption wholeWords{
        QStringLiteral("whole-words"),
        QStringLiteral(
            "The text may not run on into a letter, digit, mark or underscore on "
            "either side (containing, not-containing, text-set and the filename filters).")};
    const QCommandLineOption regex{
        QStringLiteral("regex"),
        QStringLiteral("The texts are regular expressions (Perl syntax; containing, "
                       "not-containing, text-set and the filename filters; refused with "
                       "between).")};
    const QCommandLineOption fold{
        QStringLiteral("fold"),
        QStringLiteral("Ignore accents and ligatures: \"e\" finds \"é\", \"fi\" finds \"ﬁ\", "
                       "\"ss\" finds \"ß\" (containing, not-containing, text-set, between and the "
                       "filename filters).")};

    const QCommandLineOption json{
        QStringLiteral("json"),
        QStringLiteral("Print columns, rows, failures and the final message as one JSON object.")};
    const QCommandLineOption jsonLines{
        QStringLiteral("jsonl"),
        QStringLiteral("Print one JSON object a line as the run goes: the columns, each row, "
                       "each failure, and last the final message.")};
    const QCommandLineOption saveSpaced{
        QStringLiteral("save-spaced"),
        QStringLiteral("Also write the results to FILE as column-aligned text (replacing FILE)."),
        QStringLiteral("FILE")};
    const QCommandLineOption saveComma{
        QStringLiteral("save-comma"),
        QStringLiteral("Also write the results' first cells to FILE as one comma-delimited line "
                       "(replacing FILE)."),
        QStringLiteral("FILE")};
    const QCommandLineOption clipboardText{
        QStringLiteral("clipboard-text"),
        QStringLiteral("Print the results as the clipboard copy holds them: TAB-separated, "
                       "aligned, CR LF line ends.")};
    const QCommandLineOption preview{
        QStringLiteral("preview"),
        QStringLiteral("Print the first 100 lines of PDF's text as the preview shows them, or "
                       "the message in their place, and exit without a run. No PATH, list option "
                       "(--scan, --files-from, --list) or output option (--json, --jsonl, "
                       "--clipboard-text, --save-spaced, --save-comma) goes with it."),
        QStringLiteral("PDF")};
    const QCommandLineOption pageImage{
        QStringLiteral("page-image"),
        QStringLiteral("Write page PAGE of the one PDF given as a PNG picture to the file of "
                       "--output, and exit without a run."),
        QStringLiteral("PAGE")};
    const QCommandLineOption highlight{
        QStringLiteral("highlight"),
        QStringLiteral("With --page-image: highlight every occurrence of TEXT on the page, "
                       "matched as --match-case, --whole-words, --regex and --fold say."),
        QStringLiteral("TEXT")};
    const QCommandLineOption dpi{
        QStringLiteral("dpi"),
        QStringLiteral("With --page-image: the picture's resolution, in pixels per inch "
                       "(default %1).")
            .arg(PageImageOptions::DefaultDpi),
        QStringLiteral("N")};
    // Named -o and --output; messages name it by its last name, output.
    const QCommandLineOption output{
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("With --page-image: the PNG file to write (replacing FILE)."),
        QStringLiteral("FILE")};
    const QCommandLineOption quiet{
        QStringLiteral("quiet"),
        QStringLiteral("Show no progress line, also when standard error is a terminal.")};
    // Read through the parser by readShardOptions, not by one of the readers in this file.
    const QCommandLineOption shard{
        QStringLiteral("shard"),
        QStringLiteral("Read only part K of N of the finished list: the files at positions p "
                       "(from 0) with p mod N = K-1. Prints --jsonl with each file's position, "
                       "between a head and an end line, for --merge."),
        QStringLiteral("K/N")};
    const QCommandLineOption merge{
        QStringLiteral("merge"),
        QStringLiteral("Put together the outputs of --shard 1/N to N/N of one list, given as "
                       "the PATHs (- for standard input), and print what one run over the "
                       "whole list prints, in any output form.")};

    // Adds the options QCoreApplication reads itself, which Qt's own --help-all lists after the
    // program's.
    void addQtOptions() {
        // Added only after parsing and only for --help-all, so it is listed in that help but plays
        // no part in reading the arguments here.
        parser.addOption(QCommandLineOption(
            QStringLiteral("qmljsdebugger"),
            QStringLiteral("Activates the QML/JS debugger with a specified port. The value must "
                           "be of format port:1234[,block]. \"block\" makes the application wait "
                           "for a connection."),
            QStringLiteral("value")));
    }

    // A value given once; the option's last value when given more than once.
    QString lastValue(const QCommandLineOption &option) const {
        // values() lists the occurrences in order, so the last one wins. For the options read this
        // way, none of which has a default value, an option not given yields an empty string.
        const QStringList values = parser.values(option);
        return values.isEmpty() ? QString() : values.last();
    }
};

// Registers the options in the order the help shows them: the general and conversion options, the
// PATH argument, the list options, the mode options, the output options, sharding, and page
// images.
CommandLine::CommandLine() : help(parser.addHelpOption()) {
    parser.setApplicationDescription(
        QStringLiteral("Extracts text lines from PDF files, as Tessaline does."));
    parser.addOption(version);
    parser.addOptions({sourceColumn, pageColumn, keepDuplicates, passwordFile, jobs, converter,
                       converterProgram, cache, cacheDir, cacheLimit, timeout, memoryLimit, ocr,
                       ocrLanguage, layout});
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("PDF files to read; a folder adds every file in "
                                                "it and its sub-folders. Optional with --scan, "
                                                "--files-from or --preview."),
                                 QStringLiteral("[PATH...]"));
    parser.addOptions(
        {filesFrom, null, scan, extension, removeContaining, removeNotContaining, list});
    parser.addOptions({mode, text, numbers, start, end, noIncludeStart, noIncludeEnd, set,
                       matchCase, wholeWords, regex, fold});
    parser.addOptions({json, jsonLines, saveSpaced, saveComma, clipboardText, preview, quiet});
    parser.addOptions({shard, merge});
    parser.addOptions({pageImage, highlight, dpi, output});
}

// Each reader below says a usage error on err and gives its exit status, or std::nullopt when
// the options it reads are fine. readCommandLine runs them in this order, and the first problem
// found is the one said.

// The names --mode takes, in the order of ModeOptions::Mode.
const QStringList ModeNames{
    QStringLiteral("all"),     QStringLiteral("containing"), QStringLiteral("not-containing"),
    QStringLiteral("numbers"), QStringLiteral("between"),    QStringLiteral("text-set")};

// Reads --mode, the inputs the mode uses and the matching flags into options.mode and
// options.matching. It refuses an unknown name, an input that belongs to another mode, and a mode
// that lacks its input, though that last check is skipped for a preview or list run. Example:
// --mode between --start A without --end gives "--mode between needs --start X and --end Y".
std::optional<int> readMode(const CommandLine &line, CliOptions &options, QTextStream &err) {
    const QCommandLineParser &parser = line.parser;
    const QString name = parser.value(line.mode);
    // indexOf gives -1 for a name not in the list, and the comparison is case-sensitive, so --mode
    // All is refused.
    const auto index = ModeNames.indexOf(name);
    if (index < 0)
        return usageError(QStringLiteral("unknown mode \"%1\" (choose one of: %2)")
                              .arg(name, ModeNames.join(QStringLiteral(", "))),
                          err);
    ModeOptions &mode = options.mode;
    // The cast is right only while ModeNames keeps the enum's order.
    mode.mode = ModeOptions::Mode(index);
    if (mode.mode == ModeOptions::Mode::Between &&
        (parser.isSet(line.regex) || parser.isSet(line.wholeWords)))
        return usageError(QStringLiteral("--regex and --whole-words do not apply to --mode "
                                         "between (--match-case and --fold do)"),
                          err);
    using Mode = ModeOptions::Mode;
    // An input the chosen mode does not read would be ignored without a word.
    const std::pair<const QCommandLineOption *, QList<Mode>> inputs[] = {
        {&line.text, {Mode::Containing, Mode::NotContaining}},
        {&line.numbers, {Mode::Numbers}},
        {&line.start, {Mode::Between}},
        {&line.end, {Mode::Between}},
        {&line.noIncludeStart, {Mode::Between}},
        {&line.noIncludeEnd, {Mode::Between}},
        {&line.set, {Mode::TextSet}}};
    // Each entry pairs an option with the modes that read it. An option set for another mode stops
    // the run, e.g. --text with --mode numbers gives "--text goes with --mode containing or
    // not-containing".
    for (const auto &[option, modes] : inputs) {
        if (!parser.isSet(*option) || modes.contains(mode.mode))
            continue;
        QStringList names;
        for (const Mode owner : modes)
            names << ModeNames[int(owner)];
        return usageError(
            QStringLiteral("--%1 goes with --mode %2")
                .arg(option->names().constFirst(), names.join(QStringLiteral(" or "))),
            err);
    }
    // Filled whatever the mode: the loop above has already refused inputs the chosen mode would
    // not use, so the fields of other modes stay empty, and includeStart and includeEnd stay true.
    mode.text = line.lastValue(line.text);
    mode.numbers = line.lastValue(line.numbers);
    mode.start = line.lastValue(line.start);
    mode.end = line.lastValue(line.end);
    mode.includeStart = !parser.isSet(line.noIncludeStart);
    mode.includeEnd = !parser.isSet(line.noIncludeEnd);
    // The set takes no empty text, as its dialog takes none.
    mode.set = parser.values(line.set);
    // removeAll drops every empty text, so --set "" --set a keeps only a; a set made only of empty
    // texts then counts as empty in the needed check below.
    mode.set.removeAll(QString());
    // Stored before the preview/list return, so those runs and the later readers that build
    // TextMatchers still see these flags.
    options.matching.matchCase = parser.isSet(line.matchCase);
    options.matching.wholeWords = parser.isSet(line.wholeWords);
    options.matching.regularExpression = parser.isSet(line.regex);
    options.matching.ignoreAccents = parser.isSet(line.fold);

    // The modes' own checks name the window's fields; here the option to give is named instead.
    // A preview or a list reads no mode.
    if (parser.isSet(line.preview) || parser.isSet(line.list))
        return std::nullopt;
    // Only the branch for the chosen mode can apply, and Mode::All needs nothing, so needed stays
    // empty for it.
    QString needed;
    if ((mode.mode == Mode::Containing || mode.mode == Mode::NotContaining) && mode.text.isEmpty())
        needed = QStringLiteral("--text TEXT");
    else if (mode.mode == Mode::Numbers && mode.numbers.isEmpty())
        needed = QStringLiteral("--numbers LIST");
    else if (mode.mode == Mode::Between && (mode.start.isEmpty() || mode.end.isEmpty()))
        needed = QStringLiteral("--start X and --end Y");
    else if (mode.mode == Mode::TextSet && mode.set.isEmpty())
        needed = QStringLiteral("--set TEXT (one or more)");
    if (!needed.isEmpty())
        return usageError(QStringLiteral("--mode %1 needs %2").arg(name, needed), err);
    return std::nullopt;
}

// Writes value even when the text is not a number, in which case toInt gives 0. Every caller stops
// with a usage error on false, so that 0 is never used. The bounds come from range.contains.
bool readWholeNumber(const QString &text, const SettingRange &range, int &value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && range.contains(value);
}

std::optional<int> readConversion(const CommandLine &line, CliOptions &options, QTextStream &err) {
    const QCommandLineParser &parser = line.parser;
    ConversionSettings &settings = options.conversion;
    const SettingRange jobs = ConversionSettings::JobsRange;
    // --jobs has no default value, so it is parsed only when given; otherwise settings.jobs keeps
    // the value it already has.
    if (parser.isSet(line.jobs) && !readWholeNumber(parser.value(line.jobs), jobs, settings.jobs))
        return usageError(QStringLiteral("--jobs takes a whole number from %1 to %2")
                              .arg(jobs.minimum)
                              .arg(jobs.maximum),
                          err);
    const SettingRange time = ConversionSettings::TimeLimitRange;
    // --timeout, --memory-limit and --cache-limit carry default values taken from defaults, so
    // each is parsed on every run, from its default text when not given.
    if (!readWholeNumber(parser.value(line.timeout), time, settings.timeLimitSeconds))
        return usageError(QStringLiteral("--timeout takes a whole number of seconds from %1 to %2")
                              .arg(time.minimum)
                              .arg(time.maximum),
                          err);
    const SettingRange memory = ConversionSettings::MemoryLimitRange;
    if (!readWholeNumber(parser.value(line.memoryLimit), memory, settings.memoryLimitMegabytes))
        return usageError(QStringLiteral("--memory-limit takes 0 or a whole number of megabytes "
                                         "from %1 to %2")
                              .arg(memory.minimum)
                              .arg(memory.maximum),
                          err);
    const SettingRange cacheLimit = ConversionSettings::CacheLimitRange;
    if (!readWholeNumber(parser.value(line.cacheLimit), cacheLimit, settings.cacheLimitMegabytes))
        return usageError(QStringLiteral("--cache-limit takes 0 or a whole number of megabytes "
                                         "from %1 to %2")
                              .arg(cacheLimit.minimum)
                              .arg(cacheLimit.maximum),
                          err);
    // Two folders named, or a limit for no folder, would each leave an option unheard.
    if (parser.isSet(line.cache) && parser.isSet(line.cacheDir))
        return usageError(QStringLiteral("--cache keeps the texts in the user's cache folder and "
                                         "--cache-dir in DIR; choose one"),
                          err);
    // isSet is false for a default value, so only a --cache-limit actually given trips this check.
    if (parser.isSet(line.cacheLimit) && !parser.isSet(line.cache) && !parser.isSet(line.cacheDir))
        return usageError(QStringLiteral("--cache-limit goes with --cache or --cache-dir"), err);
    // Only these two names are accepted, compared exactly; "workers" leaves settings.converter at
    // the value it already has.
    const QString converter = parser.value(line.converter);
    if (converter == QStringLiteral("pdftotext"))
        settings.converter = ConversionSettings::Converter::Pdftotext;
    else if (converter != QStringLiteral("workers"))
        return usageError(QStringLiteral("--converter is workers or pdftotext"), err);
    // Records whether --converter was given at all, as opposed to only its default value.
    options.converterNamed = parser.isSet(line.converter);
    // Stored as given; nothing here checks that PROGRAM exists or runs.
    if (parser.isSet(line.converterProgram))
        settings.converterProgram = parser.value(line.converterProgram);
    // Either cache option turns on keeping texts. With --cache the folder stays as settings
    // already has it; with --cache-dir it is replaced by DIR.
    settings.keepText = parser.isSet(line.cacheDir) || parser.isSet(line.cache);
    settings.layout = parser.isSet(line.layout);
    if (parser.isSet(line.cacheDir))
        settings.cacheFolder = parser.value(line.cacheDir);

    // OCR is the workers': it needs them, Tesseract and the language.
    if (!parser.isSet(line.ocr) && !parser.isSet(line.ocrLanguage))
        return std::nullopt;
    // usesWorkers decides from the converter and program stored just above, so this check must
    // follow them.
    if (!settings.usesWorkers())
        return usageError(QStringLiteral("--ocr needs the built-in workers (--converter "
                                         "workers, no --converter-program)"),
                          err);
    // Asks the installed worker which Tesseract languages exist. This is reached only when OCR was
    // asked for, so a run without OCR never makes the query.
    const OcrLanguages languages = findOcrLanguages(WorkerPool::installedWorker());
    // This failure and the language failure below print their own line without the --help hint
    // that usageError adds, but still return the usage status.
    if (!languages.available()) {
        err << QStringLiteral("tessaline-cli: --ocr cannot be used: ") << languages.problem
            << Qt::endl;
        return ExitStatus::Usage;
    }
    // Reached with --ocr-lang alone as well as with --ocr. Without --ocr-lang, the language comes
    // from defaultLanguage().
    settings.ocrLanguage = parser.isSet(line.ocrLanguage) ? parser.value(line.ocrLanguage)
                                                          : languages.defaultLanguage();
    // The value is passed to offers() whole, so a plus-joined list such as eng+deu is judged by
    // that call.
    if (!languages.offers(settings.ocrLanguage)) {
        err << QStringLiteral("tessaline-cli: the OCR language \"") << settings.ocrLanguage
            << QStringLiteral("\" is not installed; installed: ")
            << languages.installed.join(QStringLiteral(", ")) << Qt::endl;
        return ExitStatus::Usage;
    }
    return std::nullopt;
}

// Puts the first line of path, without its line end and decoded as UTF-8, into password. On
// failure it sets problem, returns false and leaves password untouched.
bool readPassword(const QString &path, QString &password, QString &problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem =
            QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
        return false;
    }
    // One line, read no further than a password can be long: a device or an endless pipe given
    // by mistake ends here too.
    constexpr qint64 MostBytes = 4096;
    QByteArray line = file.readLine(MostBytes + 1);
    // A read error after a successful open is reported with the same message as a failed open.
    if (file.error() != QFileDevice::NoError) {
        problem =
            QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
        return false;
    }
    // A line of at least MostBytes bytes with no line end is taken as cut off and refused. A
    // shorter last line without a line end passes, so a file that holds just the password with no
    // newline works.
    if (line.size() >= MostBytes && !line.endsWith('\n')) {
        problem = QStringLiteral("the first line of the password file %1 is longer than %2 bytes")
                      .arg(path)
                      .arg(MostBytes);
        return false;
    }
    // Loops so that both characters of a CR LF end go, e.g. "pw\r\n" becomes "pw".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromUtf8(line);
    return true;
}

std::optional<int> readPasswordFile(const CommandLine &line, CliOptions &options,
                                    QTextStream &err) {
    if (!line.parser.isSet(line.passwordFile))
        return std::nullopt;
    // The path is stored even when reading it then fails; the run stops with the usage status in
    // that case.
    options.passwordFile = line.parser.value(line.passwordFile);
    QString password;
    QString problem;
    if (!readPassword(options.passwordFile, password, problem))
        return usageError(problem, err);
    options.password = password;
    return std::nullopt;
}

std::optional<int> readOutput(const CommandLine &line, CliOptions &options, QTextStream &err) {
    const QCommandLineParser &parser = line.parser;
    QStringList replacing;
    // Only these three change the row format; the save options write files in addition to
    // whichever format is printed.
    for (const QCommandLineOption *option : {&line.json, &line.jsonLines, &line.clipboardText}) {
        if (parser.isSet(*option))
            replacing << QStringLiteral("--") + option->names().constFirst();
    }
    // When two or more are set, the first two in this list's order are named, e.g. --json with
    // --clipboard-text gives "--json and --clipboard-text each replace the rows; choose one".
    if (replacing.size() > 1)
        return usageError(QStringLiteral("%1 and %2 each replace the rows; choose one")
                              .arg(replacing[0], replacing[1]),
                          err);
    OutputOptions &output = options.output;
    // With none of the three set, output.format keeps the value it already has.
    if (parser.isSet(line.json))
        output.format = RowFormat::Json;
    else if (parser.isSet(line.jsonLines))
        output.format = RowFormat::JsonLines;
    else if (parser.isSet(line.clipboardText))
        output.format = RowFormat::Clipboard;
    if (parser.isSet(line.saveSpaced))
        output.saveSpaced = parser.value(line.saveSpaced);
    if (parser.isSet(line.saveComma))
        output.saveComma = parser.value(line.saveComma);
    output.quiet = parser.isSet(line.quiet);
    // previewPath is stored here and read by readList, which is why readOutput must run before
    // readList.
    if (parser.isSet(line.preview))
        options.previewPath = parser.value(line.preview);
    return std::nullopt;
}

// --page-image and its options; the page's PDF is the one PATH.
std::optional<int> readPageImage(const CommandLine &line, CliOptions &options, QTextStream &err) {
    const QCommandLineParser &parser = line.parser;
    if (!parser.isSet(line.pageImage)) {
        // The PNG options are refused without --page-image. Each is named by its last name, so -o
        // is reported as --output.
        for (const QCommandLineOption *option : {&line.highlight, &line.dpi, &line.output}) {
            if (parser.isSet(*option))
                return usageError(
                    QStringLiteral("--%1 goes with --page-image").arg(option->names().constLast()),
                    err);
        }
        return std::nullopt;
    }
    PageImageOptions page;
    bool ok = false;
    // A repeated --page-image takes its last page. toInt refuses anything that is not a whole
    // number, and pages count from 1, so --page-image 0 is refused.
    page.page = line.lastValue(line.pageImage).toInt(&ok);
    if (!ok || page.page < 1)
        return usageError(QStringLiteral("--page-image takes a page number from 1"), err);
    if (parser.isSet(line.dpi)) {
        // Without --dpi, page.dpi keeps PageImageOptions' own value.
        page.dpi = line.lastValue(line.dpi).toInt(&ok);
        if (!ok || page.dpi < WorkerPool::MinPageDpi || page.dpi > WorkerPool::MaxPageDpi)
            return usageError(QStringLiteral("--dpi takes a whole number from %1 to %2")
                                  .arg(WorkerPool::MinPageDpi)
                                  .arg(WorkerPool::MaxPageDpi),
                              err);
    }
    page.outputPath = line.lastValue(line.output);
    if (page.outputPath.isEmpty())
        return usageError(QStringLiteral("--page-image needs --output FILE"), err);
    // The PDF is the one positional PATH, which is why readList skips its PATH checks when a page
    // image was asked for.
    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 1)
        return usageError(QStringLiteral("--page-image takes one PDF"), err);
    page.pdfPath = paths.constFirst();
    page.highlight = line.lastValue(line.highlight);
    if (!page.highlight.isEmpty()) {
        // Uses options.matching from readMode, so with --regex a bad pattern is refused here with
        // TextMatcher's own message.
        const QString wrong = TextMatcher(page.highlight, options.matching).problem();
        if (!wrong.isEmpty())
            return usageError(QStringLiteral("--highlight: ") + wrong, err);
    }
    options.pageImage = page;
    return std::nullopt;
}

// The list is checked only for a run: a preview builds none.
std::optional<int> readList(const CommandLine &line, CliOptions &options, QTextStream &err) {
    const QCommandLineParser &parser = line.parser;
    ListOptions &list = options.list;
    // Everything is copied first, even for a preview or a page image, so options.list mirrors the
    // arguments in every case.
    list.paths = parser.positionalArguments();
    list.filesFrom = parser.values(line.filesFrom);
    list.nullEnded = parser.isSet(line.null);
    list.scans = parser.values(line.scan);
    list.extension = parser.value(line.extension);
    list.removeContaining = parser.values(line.removeContaining);
    list.removeNotContaining = parser.values(line.removeNotContaining);
    list.printList = parser.isSet(line.list);
    // A page image needs no list: its one PATH was already taken by readPageImage.
    if (options.pageImage)
        return std::nullopt;
    // "--extension .pdf" names the same files as "--extension pdf".
    if (list.extension.startsWith(QLatin1Char('.')))
        list.extension.remove(0, 1);
    // A preview returns at the end of this block, so none of the list checks below apply to it.
    if (!options.previewPath.isEmpty()) {
        // A preview shows its one PDF as it is: what it would not read is refused, not dropped.
        if (!list.paths.isEmpty())
            return usageError(QStringLiteral("--preview shows one PDF; no PATH goes with it (%1)")
                                  .arg(list.paths.constFirst()),
                              err);
        // Output options are refused as well, since a preview prints only its own text.
        for (const QCommandLineOption *option :
             {&line.scan, &line.filesFrom, &line.list, &line.json, &line.jsonLines,
              &line.clipboardText, &line.saveSpaced, &line.saveComma}) {
            if (parser.isSet(*option))
                return usageError(QStringLiteral("--%1 does not go with --preview")
                                      .arg(option->names().constFirst()),
                                  err);
        }
        return std::nullopt;
    }

    // Any one source of paths is enough; --list given with no source is refused here too.
    if (list.paths.isEmpty() && list.scans.isEmpty() && list.filesFrom.isEmpty())
        return usageError(QStringLiteral("no PATH given"), err);
    // --null only changes how --files-from is read and how --list prints, so without either one it
    // would have no effect.
    if (list.nullEnded && list.filesFrom.isEmpty() && !list.printList)
        return usageError(QStringLiteral("--null goes with --files-from or --list"), err);
    // Standard input can be read through only once; count matches exactly "-".
    if (list.filesFrom.count(QStringLiteral("-")) > 1)
        return usageError(QStringLiteral("--files-from reads standard input once"), err);
    // Only one leading dot is stripped above, so "--extension ." ends up empty and is refused
    // here, as is --extension "".
    if (list.extension.isEmpty())
        return usageError(QStringLiteral("--extension needs a value"), err);
    for (const auto &[name, texts] :
         {std::pair{QStringLiteral("remove-containing"), &list.removeContaining},
          std::pair{QStringLiteral("remove-not-containing"), &list.removeNotContaining}}) {
        // Checked before TextMatcher, so an empty filter text gets its own message.
        if (texts->contains(QString()))
            return usageError(QStringLiteral("--%1 needs a text").arg(name), err);
        for (const QString &text : *texts) {
            // Each text is tried with the shared matching flags, so with --regex a bad pattern is
            // refused before any folder is scanned.
            const QString wrong = TextMatcher(text, options.matching).problem();
            if (!wrong.isEmpty())
                return usageError(QStringLiteral("--%1: ").arg(name) + wrong, err);
        }
    }
    // Folders are checked now, so a mistyped folder stops the run with a usage error rather than
    // adding no files.
    for (const QString &folder : list.scans) {
        if (!FolderScan::isDirectory(folder))
            return usageError(QStringLiteral("no such folder: ") + folder, err);
    }
    // Only PATHs that end in a slash must be folders here; other PATHs are not checked by this
    // reader.
    for (const QString &path : list.paths) {
        if (path.endsWith(QLatin1Char('/')) && !FolderScan::isDirectory(path))
            return usageError(QStringLiteral("no such folder: ") + path, err);
    }
    return std::nullopt;
}

} // namespace

// Prints the reason, prefixed with the program's name, and a hint to --help on err, then returns
// ExitStatus::Usage, so callers can return its result directly.
int usageError(const QString &reason, QTextStream &err) {
    err << QStringLiteral("tessaline-cli: ") << reason << Qt::endl
        << QStringLiteral("Try 'tessaline-cli --help' for more information.") << Qt::endl;
    return ExitStatus::Usage;
}

std::optional<int> readCommandLine(const QStringList &arguments, CliOptions &options,
                                   QTextStream &out, QTextStream &err) {
    // A fresh CommandLine for each call, so its parser holds nothing from an earlier call.
    CommandLine line;
    QCommandLineParser &parser = line.parser;
    // parse() fails on unknown options and missing values, and its own error text becomes the
    // usage message.
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), err);
    // Help is answered before any reader runs, so --help --mode nonsense still prints the help and
    // exits with status 0.
    if (parser.isSet(line.help)) {
        out << parser.helpText();
        return ExitStatus::AllRead;
    }
    // Answered here rather than by QCommandLineParser::process(), which would print to the
    // process's standard output and exit.
    if (parser.isSet(QStringLiteral("help-all"))) {
        // Adding the Qt option only now keeps it out of --help while --help-all lists it.
        line.addQtOptions();
        out << parser.helpText();
        return ExitStatus::AllRead;
    }
    if (parser.isSet(line.version)) {
        out << InstallPaths::versionLine(QStringLiteral("tessaline-cli")) << QLatin1Char('\n');
        // A version line that cannot be written gives OutputFailed rather than success.
        return outputWritten(out, err) ? ExitStatus::AllRead : ExitStatus::OutputFailed;
    }
    options.sourceColumn = parser.isSet(line.sourceColumn);
    options.pageColumn = parser.isSet(line.pageColumn);
    options.keepDuplicates = parser.isSet(line.keepDuplicates);
    // The shard options are read before the readers, and their result decides whether the readers
    // after them run at all.
    if (const std::optional<QString> problem = readShardOptions(parser, options.shard))
        return usageError(*problem, err);
    // The order matters: readMode sets the matching flags that readPageImage and readList use,
    // while readOutput sets previewPath and readPageImage sets pageImage, both of which readList
    // consults. The first reader that returns a status ends the loop.
    for (const auto read :
         {readMode, readConversion, readPasswordFile, readOutput, readPageImage, readList}) {
        // A merge reads its rows' options from the shards' outputs, and only prints.
        if (options.shard.merge && read != readOutput)
            continue;
        // When every reader returns std::nullopt, the run goes ahead with options filled.
        if (const std::optional<int> status = read(line, options, err))
            return status;
    }
    return std::nullopt;
}
