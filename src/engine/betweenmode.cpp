/*
 * Runs the between-X-and-Y extraction. extract and the chunk-list search both go through the
 * ChunkSource search, which runs one BetweenSearch over the chunks in order and passes each found
 * piece, with X and Y added as the include options say, to emit. missingInput refuses the run
 * until both X and Y are filled. highlights gives matchers for X and Y with the case and accent
 * options.
 */
#include "engine/betweenmode.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/betweensearch.h"
#include "engine/textfiles.h"

QString BetweenMode::location() const {
    return ErrorReport::location(ObjectNames::BetweenForm,
                                 ErrorLocations::clickOf(ObjectNames::BetweenStartButton));
}

RunShape BetweenMode::shape() const {
    RunShape shape;
    shape.busyBeforeLayout = true;
    shape.windowProgress = false;
    return shape;
}

QString BetweenMode::missingInput() const {
    if (m_inputs.start.isEmpty() || m_inputs.end.isEmpty())
        return QStringLiteral("Fill out starting text (or character) and fill out ending text (or "
                              "character).");
    // An empty string means nothing is missing.
    return {};
}

std::optional<ReadError> BetweenMode::extract(const TextSource &text, const Emit &emit,
                                              const StopFlag *stop) const {
    std::optional<ReadError> error;
    search(
        [&](const std::function<void(const QString &)> &feed) {
            // forEachChunk feeds each chunk of the text into the shared search. Its read error, if
            // any, is what extract returns once the search ends.
            error = forEachChunk(text, feed, stop);
        },
        emit);
    return error;
}

void BetweenMode::search(const QStringList &chunks, const Emit &emit) const {
    search(
        [&](const std::function<void(const QString &)> &feed) {
            for (const QString &chunk : chunks)
                feed(chunk);
        },
        emit);
}

void BetweenMode::search(const ChunkSource &chunks, const Emit &emit) const {
    // X and Y hold for the whole file: the search keeps positions in the text across chunks.
    const QString &start = m_inputs.start;
    const QString &end = m_inputs.end;
    BetweenSearch between(start, end, m_inputs.matching);
    // Called with each text found between X and Y and its page. When both include options are off
    // and Y directly follows X, the piece is empty and is not emitted.
    const auto found = [&](const QString &between, int page) {
        QString piece;
        if (m_inputs.includeStart)
            piece += start;
        piece += between;
        if (m_inputs.includeEnd)
            piece += end;
        if (!piece.isEmpty())
            emit(piece, page);
    };
    // Every chunk goes to the same BetweenSearch, so a piece that starts in one chunk and ends in
    // a later one is still found.
    chunks([&](const QString &chunk) { between.feed(chunk, found); });
}

std::vector<TextMatcher> BetweenMode::highlights() const {
    MatchOptions options;
    options.matchCase = m_inputs.matching.matchCase;
    options.ignoreAccents = m_inputs.matching.ignoreAccents;
    return {TextMatcher(m_inputs.start, options), TextMatcher(m_inputs.end, options)};
}
