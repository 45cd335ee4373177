/*
 * Reads the lines at given positions from each file. missingInput rejects a list with any piece
 * that is not a number, and prepare converts the list once per run. NumberWalk then counts lines
 * from 1 and emits a line only when its count equals the next wanted number. extract runs this
 * walk over a TextSource through forEachLine, and select runs it over lines already split.
 */
#include "engine/linenumbermode.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/textfiles.h"

QString LineNumberMode::location() const {
    return ErrorReport::location(ObjectNames::MainForm,
                                 ErrorLocations::clickOf(ObjectNames::LineNumbersButton));
}

RunShape LineNumberMode::shape() const {
    RunShape shape;
    shape.checks = RunShape::Checks::InputOnly;
    shape.busyBeforeLayout = true;
    return shape;
}

QString LineNumberMode::missingInput() const {
    if (m_text.isEmpty())
        return QStringLiteral("Fill out text to use to extract lines.");
    // Every piece is checked before the run: a run over a list it cannot read would end as
    // "Done." with nothing found.
    QStringList bad;
    // Example: "1,,x" gives pieces 1, an empty piece and "x". The last two have no number, so the
    // message ends "Not a line number: (nothing), "x"".
    for (const LineNumberPiece &piece : parseLineNumbers(m_text)) {
        if (!piece.number)
            bad << (piece.text.trimmed().isEmpty()
                        ? QStringLiteral("(nothing)")
                        : QLatin1Char('"') + piece.text + QLatin1Char('"'));
    }
    if (!bad.isEmpty())
        return QStringLiteral("Type line numbers as whole numbers separated by commas (1,5,7). "
                              "Not a line number: ") +
               bad.join(QStringLiteral(", "));
    return {};
}

void LineNumberMode::prepare() {
    m_numbers = parseLineNumbers(m_text);
}

namespace {
// The walk over one file's lines: it moves to the next wanted number only after a match.
class NumberWalk final {
public:
    explicit NumberWalk(const std::vector<LineNumberPiece> &numbers) : m_numbers(numbers) {}

    // False once no further line can be taken.
    bool take(const QString &line, const ExtractionMode::Emit &emit) {
        // The count and the page are both advanced before the early return, so every line read is
        // counted and the page follows each form feed.
        ++m_lineNumber;
        const int page = m_pages.pageOf(line);
        if (m_next >= m_numbers.size())
            return false;
        const std::optional<int> &wanted = m_numbers[m_next].number;
        if (wanted && qsizetype(*wanted) == m_lineNumber) {
            emit(line, page);
            ++m_next;
        }
        // Returning false once every number is taken stops the reading early.
        return m_next < m_numbers.size();
    }

private:
    const std::vector<LineNumberPiece> &m_numbers;
    size_t m_next = 0;
    qsizetype m_lineNumber = 0;
    PageCounter m_pages;
};
} // namespace

std::optional<ReadError> LineNumberMode::extract(const TextSource &text, const Emit &emit,
                                                 const StopFlag *stop) const {
    NumberWalk walk(m_numbers);
    return forEachLine(
        text, [&](const QString &line) { return walk.take(line, emit); }, stop);
}

void LineNumberMode::select(const QStringList &lines, const std::vector<LineNumberPiece> &numbers,
                            const Emit &emit) {
    NumberWalk walk(numbers);
    for (const QString &line : lines) {
        if (!walk.take(line, emit))
            return;
    }
}
