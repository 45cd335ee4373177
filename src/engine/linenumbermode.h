#pragma once

#include "engine/extractionmode.h"
#include "engine/linenumbers.h"

#include <functional>
#include <vector>

// "Extract Lines By Number:": the same line positions from every file. The list is converted
// once per run; in each file the walk moves on to the next number only after a match, so the
// numbers are taken in the order given. Lines are stored as read, form feeds and all.
class LineNumberMode final : public ExtractionMode {
public:
    explicit LineNumberMode(QString text) : m_text(std::move(text)) {}

    QString location() const override;
    RunShape shape() const override;
    // Also checks the list's pieces: one that is not a whole number ends the run before it
    // starts, with a message naming it.
    QString missingInput() const override;
    void prepare() override;
    std::optional<ReadError> extract(const TextSource &text, const Emit &emit,
                                     const StopFlag *stop = nullptr) const override;

    const std::vector<LineNumberPiece> &numbers() const { return m_numbers; }

    // The lines the walk selects from one file's lines.
    static void select(const QStringList &lines, const std::vector<LineNumberPiece> &numbers,
                       const Emit &emit);

private:
    QString m_text;
    std::vector<LineNumberPiece> m_numbers;
};
