#pragma once

#include "base/textmatching.h"
#include "engine/extractionmode.h"

#include <functional>

// "Extract Between X and Y (Repeatedly)": every piece between X and Y, searched in the text's
// chunks rather than line by line, so a piece keeps the line breaks it spans.
class BetweenMode final : public ExtractionMode {
public:
    struct Inputs {
        QString start;
        QString end;
        bool includeStart = true;
        bool includeEnd = true;
        // "Match case" and "Ignore accents and ligatures"; the other options do not apply.
        MatchOptions matching;
    };

    explicit BetweenMode(Inputs inputs) : m_inputs(std::move(inputs)) {}

    QString location() const override;
    RunShape shape() const override;
    QString missingInput() const override;
    // X and Y, as the piece holds them (with the include options) or borders on them.
    std::vector<TextMatcher> highlights() const override;
    std::optional<ReadError> extract(const TextSource &text, const Emit &emit,
                                     const StopFlag *stop = nullptr) const override;

    // The pieces of one text given in chunks, with the include options applied; empty pieces
    // are left out.
    void search(const QStringList &chunks, const Emit &emit) const;
    // Searches chunks as a source hands them over, one at a time.
    using ChunkSource = std::function<void(const std::function<void(const QString &)> &feed)>;
    void search(const ChunkSource &chunks, const Emit &emit) const;

private:
    Inputs m_inputs;
};
