/*
 * Folds text for searching and finds a search text in lines. Simple folding keeps one unit for one
 * unit. Accent folding decomposes each character for compatibility, drops its combining marks and,
 * when asked, case-folds it fully; it can also record, for every unit it produces, where in the
 * source that unit came from. A TextMatcher builds either a prepared plain needle or a compiled
 * regular expression, and stores a problem message when the expression does not compile.
 * prepared() folds a line the way the needle was folded, matchesPrepared() and matchSpans() search
 * that prepared form, and spansIn() maps the spans back to the line through the recorded origins.
 */
#include "base/textmatching.h"

#include <QHash>

namespace {

// Only non-spacing and enclosing marks count here; spacing combining marks are kept as text.
bool isMark(char32_t code) {
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// One character's folded form, computed once per character and kept.
const QString &foldedCharacter(char32_t code, bool caseFold) {
    // There is one table per thread and per fold mode (index 1 when case is folded), so no lock is
    // needed; entries are never removed.
    thread_local QHash<char32_t, QString> cache[2];
    QHash<char32_t, QString> &known = cache[caseFold ? 1 : 0];
    const auto found = known.constFind(code);
    if (found != known.cend())
        return *found;
    // Compatibility decomposition splits "É" into "E" plus a combining accent, and "ﬁ" into "f"
    // and "i"; the accent is then dropped, giving "E", or "e" when case is folded.
    const QString decomposed =
        QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_KD);
    QString kept;
    for (const char32_t part : decomposed.toUcs4()) {
        if (!isMark(part))
            kept += QString::fromUcs4(&part, 1);
    }
    if (caseFold) {
        // Simple folding, then the one full folding that decomposition leaves to do.
        kept = kept.toCaseFolded();
        kept.replace(QChar(0x00DF), QStringLiteral("ss"));
    }
    return *known.insert(code, kept);
}

// Joins a surrogate pair that ends at position. At the start of the text it gives 0, which
// isWordCharacter() treats as no word, so the line's start counts as a boundary.
char32_t codeBefore(QStringView text, qsizetype position) {
    if (position <= 0)
        return 0;
    const QChar last = text[position - 1];
    if (last.isLowSurrogate() && position >= 2 && text[position - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[position - 2], last);
    return last.unicode();
}

// Past the end it gives 0, so the line's end is a word boundary as well.
char32_t codeAt(QStringView text, qsizetype position) {
    if (position >= text.size())
        return 0;
    const QChar first = text[position];
    if (first.isHighSurrogate() && position + 1 < text.size() &&
        text[position + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[position + 1]);
    return first.unicode();
}

// Kept in step with the classes that the constructor puts around a regular expression for whole
// words.
bool isWordCharacter(char32_t code) {
    if (code == 0)
        return false;
    return code == U'_' || QChar::isLetterOrNumber(code) || isMark(code);
}

// The search text of a regular expression with its accents folded as the lines are: only
// characters beyond ASCII change, so the expression's own syntax stays as it was written.
QString accentFoldedPattern(const QString &pattern, bool caseFold) {
    QString folded;
    folded.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size();) {
        const char32_t code = codeAt(pattern, i);
        // A supplementary character takes two units; a lone surrogate comes back as itself and
        // advances one unit.
        const qsizetype width = QChar::requiresSurrogates(code) ? 2 : 1;
        // ASCII is copied unchanged, so backslashes, brackets and quantifiers survive, and ASCII
        // letters keep their case; CaseInsensitiveOption handles their case instead.
        if (code < 0x80)
            folded += pattern[i];
        else
            folded += foldedCharacter(code, caseFold);
        i += width;
    }
    return folded;
}

} // namespace

// Simple case folding leaves "İ" as it is, its folding being two characters ("i" and a
// combining dot); lower-casing it gives "i", which is what people who type "i" look for.
constexpr char16_t CapitalDottedI = 0x0130;

QString simpleFolded(const QString &text) {
    QString folded = text.toCaseFolded();
    folded.replace(QChar(CapitalDottedI), QLatin1Char('i'));
    return folded;
}

char32_t simpleFoldedCharacter(char32_t code) {
    return code == CapitalDottedI ? U'i' : QChar::toCaseFolded(code);
}

// origins is appended to, not cleared. For example, with caseFold set, "ß!" gives "ss!" with
// origins [0,0,1].
QString accentFolded(QStringView text, bool caseFold, std::vector<qsizetype> *origins) {
    QString folded;
    folded.reserve(text.size());
    if (origins)
        origins->reserve(origins->size() + size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            // Adding 32 maps 'A' (0x41) to 'a' (0x61), which is the same result folding would
            // give, and this fast path avoids the cache.
            folded += QChar(caseFold && unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
            if (origins)
                origins->push_back(i);
            ++i;
            continue;
        }
        const char32_t code = codeAt(text, i);
        const QString &part = foldedCharacter(code, caseFold);
        folded += part;
        if (origins)
            origins->insert(origins->end(), size_t(part.size()), i);
        i += QChar::requiresSurrogates(code) ? 2 : 1;
    }
    return folded;
}

TextMatcher::TextMatcher(const QString &text, MatchOptions options)
    : m_text(text), m_options(options) {
    const bool caseFold = !options.matchCase;
    if (!options.regularExpression) {
        // The needle is folded exactly as lines are, so both sides are compared in the same form.
        m_needle = prepared(text);
        return;
    }
    // Only the pattern's non-ASCII characters are folded; case folding is left to the pattern
    // option.
    QString pattern = options.ignoreAccents ? accentFoldedPattern(text, caseFold) : text;
    QRegularExpression::PatternOptions patternOptions =
        QRegularExpression::UseUnicodePropertiesOption;
    if (caseFold)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    // Checked as typed, so that the position in the message is the user's own.
    const QRegularExpression typed(text, patternOptions);
    if (!typed.isValid()) {
        // The offset is zero-based, so 1 is added to count characters from one.
        m_problem =
            QStringLiteral("The regular expression \"%1\" is not valid: %2 at character %3.")
                .arg(text, typed.errorString())
                .arg(typed.patternErrorOffset() + 1);
        return;
    }
    // The non-capturing group keeps an alternation such as "a|b" inside both boundary checks.
    if (options.wholeWords)
        pattern = QStringLiteral("(?<![\\w\\p{Mn}\\p{Me}])(?:") + pattern +
                  QStringLiteral(")(?![\\w\\p{Mn}\\p{Me}])");
    m_expression = QRegularExpression(pattern, patternOptions);
    // Folding or wrapping may still make the pattern fail to compile. No position is given because
    // it would refer to the altered pattern, not the typed one.
    if (!m_expression.isValid()) {
        m_problem = QStringLiteral("The regular expression \"%1\" is not valid: %2.")
                        .arg(text, m_expression.errorString());
        return;
    }
    m_expression.optimize();
    // This is set only on success; a matcher with a problem matches nothing.
    m_useExpression = true;
}

QString TextMatcher::prepared(const QString &line) const {
    // Accent folding comes first, even for a regular expression. Otherwise case is folded only for
    // a plain text, because an expression folds case through its own option.
    if (m_options.ignoreAccents)
        return accentFolded(line, !m_options.matchCase);
    if (m_options.matchCase || m_options.regularExpression)
        return line;
    return simpleFolded(line);
}

bool TextMatcher::matchesPrepared(const QString &preparedLine) const {
    if (!m_problem.isEmpty())
        return false;
    if (m_useExpression)
        return m_expression.match(preparedLine).hasMatch();
    if (m_options.wholeWords)
        return containsWholeWord(preparedLine);
    return preparedLine.contains(m_needle);
}

std::vector<std::pair<qsizetype, qsizetype>>
TextMatcher::matchSpans(const QString &preparedLine) const {
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    if (!m_problem.isEmpty())
        return spans;
    if (m_useExpression) {
        for (QRegularExpressionMatchIterator found = m_expression.globalMatch(preparedLine);
             found.hasNext();) {
            const QRegularExpressionMatch match = found.next();
            // Empty matches are dropped: "x*" against "ab" matches empty at every position, and
            // none of those becomes a span.
            if (match.capturedLength() > 0)
                spans.emplace_back(match.capturedStart(), match.capturedEnd());
        }
        return spans;
    }
    // An empty needle would be found again at its own end, so the search would never advance.
    if (m_needle.isEmpty())
        return spans;
    // After a kept match, the search resumes at its end: "aa" in "aaaa" gives (0,2) and (2,4).
    for (qsizetype at = preparedLine.indexOf(m_needle); at >= 0;) {
        const qsizetype end = at + m_needle.size();
        if (!m_options.wholeWords || (!isWordCharacter(codeBefore(preparedLine, at)) &&
                                      !isWordCharacter(codeAt(preparedLine, end)))) {
            spans.emplace_back(at, end);
            at = preparedLine.indexOf(m_needle, end);
        } else {
            // A candidate that touches a word character is retried one unit later. For example,
            // "ab" in "abab ab" is rejected at 0 and 2 and kept at 5.
            at = preparedLine.indexOf(m_needle, at + 1);
        }
    }
    return spans;
}

bool TextMatcher::containsWholeWord(const QString &preparedLine) const {
    if (m_needle.isEmpty())
        return false;
    for (qsizetype at = preparedLine.indexOf(m_needle); at >= 0;
         at = preparedLine.indexOf(m_needle, at + 1)) {
        if (!isWordCharacter(codeBefore(preparedLine, at)) &&
            !isWordCharacter(codeAt(preparedLine, at + m_needle.size())))
            return true;
    }
    return false;
}

std::vector<std::pair<qsizetype, qsizetype>> TextMatcher::spansIn(const QString &line) const {
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    if (!m_problem.isEmpty() || (!m_useExpression && m_needle.isEmpty()))
        return spans;
    // Accent folding may change the length of a character; the origins lead back to the line.
    std::vector<qsizetype> origins;
    // Without accent folding, origins stays empty. Simple folding keeps positions, so the folded
    // spans are already positions in the line.
    const QString folded = m_options.ignoreAccents
                               ? accentFolded(line, !m_options.matchCase, &origins)
                               : prepared(line);
    const auto add = [&](qsizetype start, qsizetype length) {
        if (length <= 0)
            return;
        if (origins.empty()) {
            // Spans change here from start and end to start and length.
            spans.emplace_back(start, length);
            return;
        }
        const qsizetype from = origins[size_t(start)];
        // For "ﬁx" folded to "fix" with origins [0,0,1], a match on "i" gives (0,1), marking the
        // whole ligature.
        qsizetype to = origins[size_t(start + length - 1)] + 1;
        // A match ending on a high surrogate is widened so that it covers the whole character.
        if (to < line.size() && QChar::isLowSurrogate(line.at(to).unicode()))
            ++to;
        // Two folded matches can land in one source character. Searching "s" in "ß" gives folded
        // spans (0,1) and (1,2), which both map to (0,1), so the second is dropped.
        if (!spans.empty() && from < spans.back().first + spans.back().second)
            return;
        spans.emplace_back(from, to - from);
    };
    for (const auto &[start, end] : matchSpans(folded))
        add(start, end - start);
    return spans;
}
