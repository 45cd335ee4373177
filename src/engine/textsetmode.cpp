/*
 * Offers every line that holds any text of a set, once per text it holds, with its page number.
 * Lines come through extract from a whole text, through select from lines already in memory, or
 * through extractLines from raw pieces prefiltered by the united sieve; all three end in
 * selectLine.
 */
#include "engine/textsetmode.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/textfiles.h"

TextSetMode::TextSetMode(QStringList texts, MatchOptions options,
                         std::function<void(const QString &path)> onFile)
    : m_texts(std::move(texts)), m_sieve(LineSieve::none()), m_onFile(std::move(onFile)) {
    m_matchers.reserve(size_t(m_texts.size()));
    for (const QString &text : std::as_const(m_texts)) {
        m_matchers.emplace_back(text, options);
        m_sieve.unite(LineSieve(m_matchers.back(), false));
    }
}

QString TextSetMode::location() const {
    return ErrorReport::location(ObjectNames::TextSetForm,
                                 ErrorLocations::clickOf(ObjectNames::TextSetStartButton));
}

RunShape TextSetMode::shape() const {
    RunShape shape;
    shape.checks = RunShape::Checks::FilesThenInput;
    shape.busyBeforeLayout = true;
    // No progress in the window: beginFile's onFile call is the progress shown.
    shape.windowProgress = false;
    shape.idleBeforeFinalMessage = false;
    return shape;
}

QString TextSetMode::missingInput() const {
    if (m_texts.isEmpty())
        return QStringLiteral("Fill out combobox text to use to extract lines.");
    for (const TextMatcher &matcher : m_matchers) {
        // The first text whose matcher reports a problem gives the message.
        if (!matcher.problem().isEmpty())
            return matcher.problem();
    }
    return {};
}

void TextSetMode::beginFile(const QString &path) {
    if (m_onFile)
        m_onFile(path);
}

std::optional<ReadError> TextSetMode::extract(const TextSource &text, const Emit &emit,
                                              const StopFlag *stop) const {
    // One page counter per call, fed every line in order, gives each line its page.
    PageCounter pages;
    return forEachLine(
        text,
        [&](const QString &line) {
            selectLine(line, pages.pageOf(line), emit);
            return true;
        },
        stop);
}

void TextSetMode::extractLines(QByteArrayView piece, LinePosition &position,
                               const Emit &emit) const {
    scanLines(piece, position, m_sieve,
              [&](const QString &line, int page) { selectLine(line, page, emit); });
}

void TextSetMode::select(const QStringList &lines, const Emit &emit) const {
    PageCounter pages;
    for (const QString &line : lines)
        selectLine(line, pages.pageOf(line), emit);
}

void TextSetMode::selectLine(const QString &line, int page, const Emit &emit) const {
    if (m_matchers.empty())
        return;
    // Every text of the set has the same options, so the line is prepared once for all.
    const QString prepared = m_matchers.front().prepared(line);
    for (const TextMatcher &matcher : m_matchers) {
        // No break after a match: a line holding two texts of the set is emitted twice.
        if (matcher.matchesPrepared(prepared))
            emit(line, page);
    }
}
