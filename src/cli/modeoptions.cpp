#include "cli/modeoptions.h"

#include "engine/betweenmode.h"
#include "engine/extractionmode.h"
#include "engine/linenumbermode.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"

#include <memory>

namespace {

const QCommandLineOption modeOption{
    QStringLiteral("mode"),
    QStringLiteral("The extraction: all, containing, not-containing, numbers, between or "
                   "text-set (default all)."),
    QStringLiteral("MODE"), QStringLiteral("all")};
const QCommandLineOption textOption{
    QStringLiteral("text"),
    QStringLiteral("The text that lines must contain (containing) or must not contain "
                   "(not-containing)."),
    QStringLiteral("TEXT")};
const QCommandLineOption numbersOption{
    QStringLiteral("numbers"),
    QStringLiteral("The line numbers to take from every file, separated by commas (numbers)."),
    QStringLiteral("LIST")};
const QCommandLineOption startOption{QStringLiteral("start"),
                                     QStringLiteral("The text each piece starts after (between)."),
                                     QStringLiteral("X")};
const QCommandLineOption endOption{QStringLiteral("end"),
                                   QStringLiteral("The text each piece ends before (between)."),
                                   QStringLiteral("Y")};
const QCommandLineOption noIncludeStartOption{
    QStringLiteral("no-include-start"),
    QStringLiteral("Leave the start text out of each piece (between).")};
const QCommandLineOption noIncludeEndOption{
    QStringLiteral("no-include-end"),
    QStringLiteral("Leave the end text out of each piece (between).")};
const QCommandLineOption setOption{
    QStringLiteral("set"),
    QStringLiteral("A text of the set; lines holding any of them are kept (text-set). Give it "
                   "once per text."),
    QStringLiteral("TEXT")};

const QCommandLineOption matchCaseOption{
    QStringLiteral("match-case"),
    QStringLiteral("Upper and lower case letters differ (containing, not-containing, text-set, "
                   "between and the filename filters).")};
const QCommandLineOption wholeWordsOption{
    QStringLiteral("whole-words"),
    QStringLiteral("The text may not run on into a letter, digit or underscore on either side "
                   "(containing, not-containing, text-set and the filename filters).")};
const QCommandLineOption regexOption{
    QStringLiteral("regex"),
    QStringLiteral("The texts are regular expressions (Perl syntax; containing, not-containing, "
                   "text-set and the filename filters).")};
const QCommandLineOption foldOption{
    QStringLiteral("fold"),
    QStringLiteral("Ignore accents and ligatures: \"e\" finds \"é\", \"fi\" finds \"ﬁ\", \"ss\" "
                   "finds \"ß\" (containing, not-containing, text-set, between and the filename "
                   "filters).")};

const QStringList Modes{
    QStringLiteral("all"),     QStringLiteral("containing"), QStringLiteral("not-containing"),
    QStringLiteral("numbers"), QStringLiteral("between"),    QStringLiteral("text-set")};

// A value given once; the option's last value when given more than once.
QString valueOf(const QCommandLineParser &parser, const QCommandLineOption &option) {
    const QStringList values = parser.values(option);
    return values.isEmpty() ? QString() : values.last();
}

} // namespace

void addModeOptions(QCommandLineParser &parser) {
    parser.addOptions({modeOption, textOption, numbersOption, startOption, endOption,
                       noIncludeStartOption, noIncludeEndOption, setOption, matchCaseOption,
                       wholeWordsOption, regexOption, foldOption});
}

bool checkModeOptions(const QCommandLineParser &parser, QString &problem) {
    const QString mode = parser.value(modeOption);
    if (!Modes.contains(mode)) {
        problem = QStringLiteral("unknown mode \"%1\" (choose one of: %2)")
                      .arg(mode, Modes.join(QStringLiteral(", ")));
        return false;
    }
    if (mode == QLatin1String("between") &&
        (parser.isSet(regexOption) || parser.isSet(wholeWordsOption))) {
        problem = QStringLiteral("--regex and --whole-words do not apply to --mode between "
                                 "(--match-case and --fold do)");
        return false;
    }
    return true;
}

MatchOptions matchOptionsFor(const QCommandLineParser &parser) {
    MatchOptions options;
    options.matchCase = parser.isSet(matchCaseOption);
    options.wholeWords = parser.isSet(wholeWordsOption);
    options.regularExpression = parser.isSet(regexOption);
    options.ignoreAccents = parser.isSet(foldOption);
    return options;
}

std::unique_ptr<ExtractionMode> modeFor(const QCommandLineParser &parser) {
    const QString mode = parser.value(modeOption);
    if (mode == QLatin1String("containing") || mode == QLatin1String("not-containing")) {
        const QString text = valueOf(parser, textOption);
        return std::make_unique<TextFilterMode>(mode == QLatin1String("containing")
                                                    ? TextFilterMode::Kind::Containing
                                                    : TextFilterMode::Kind::NotContaining,
                                                text, matchOptionsFor(parser));
    }
    if (mode == QLatin1String("numbers")) {
        const QString list = valueOf(parser, numbersOption);
        return std::make_unique<LineNumberMode>(list);
    }
    if (mode == QLatin1String("between")) {
        BetweenMode::Inputs inputs;
        inputs.start = valueOf(parser, startOption);
        inputs.end = valueOf(parser, endOption);
        inputs.includeStart = !parser.isSet(noIncludeStartOption);
        inputs.includeEnd = !parser.isSet(noIncludeEndOption);
        inputs.matching.matchCase = parser.isSet(matchCaseOption);
        inputs.matching.ignoreAccents = parser.isSet(foldOption);
        return std::make_unique<BetweenMode>(std::move(inputs));
    }
    if (mode == QLatin1String("text-set")) {
        // The set takes no empty text, as its dialog takes none.
        QStringList texts = parser.values(setOption);
        texts.removeAll(QString());
        return std::make_unique<TextSetMode>(std::move(texts), matchOptionsFor(parser));
    }
    return std::make_unique<AllLinesMode>();
}
