#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// How a search text is compared with a line. With every option off, letter case is ignored by
// simple case folding and the text is looked for as it is typed.
struct MatchOptions {
    bool matchCase = false;
    // The match may not touch a letter, digit, mark or underscore on either side.
    bool wholeWords = false;
    // The search text is a regular expression (PCRE2, Unicode properties on).
    bool regularExpression = false;
    // Compatibility decomposition, combining marks dropped and, unless case matters, full case
    // folding: "ﬁ" is "fi", "É" is "e", "ß" is "ss".
    bool ignoreAccents = false;

    bool operator==(const MatchOptions &other) const {
        return matchCase == other.matchCase && wholeWords == other.wholeWords &&
               regularExpression == other.regularExpression && ignoreAccents == other.ignoreAccents;
    }
    bool operator!=(const MatchOptions &other) const { return !(*this == other); }
};

// The text case-folded one character for one (simple case folding: "Σ", "σ" and "ς" all
// become "σ"; the capital dotted "İ" becomes "i"), so that a position found in the folded text is
// the same position in the text.
QString simpleFolded(const QString &text);

// One character folded as simpleFolded() folds it.
char32_t simpleFoldedCharacter(char32_t code);

// The text decomposed for compatibility with its combining marks dropped and, when caseFold is
// set, fully case-folded. When origins is given, it receives for every unit of the result the
// position in text of the character that unit came from.
QString accentFolded(QStringView text, bool caseFold, std::vector<qsizetype> *origins = nullptr);

// One search text with its options, tested against many lines.
class TextMatcher {
public:
    TextMatcher() = default;
    TextMatcher(const QString &text, MatchOptions options);

    const QString &text() const { return m_text; }
    const MatchOptions &options() const { return m_options; }
    // The plain search text prepared as lines are (empty with a regular expression): a line
    // matches when its prepared form holds it (as a whole word with that option).
    const QString &needle() const { return m_needle; }
    // Empty when the search text can be used; otherwise the message that says why not (a
    // regular expression that does not compile, with its error and position).
    const QString &problem() const { return m_problem; }

    // The line as matchesPrepared() takes it. Matchers with the same options prepare a line
    // alike, so a line tested against a set of texts is prepared once.
    QString prepared(const QString &line) const;
    bool matchesPrepared(const QString &preparedLine) const;
    bool matches(const QString &line) const { return matchesPrepared(prepared(line)); }
    // Where the text is in a prepared line: each match's start and end (past its last unit),
    // in order and apart, as matchesPrepared() finds them. An empty match counts for none.
    std::vector<std::pair<qsizetype, qsizetype>> matchSpans(const QString &preparedLine) const;
    // Where the text is found in the line, as (position, length) pairs in the line's own units,
    // in order and not overlapping; what a view marks as the match.
    std::vector<std::pair<qsizetype, qsizetype>> spansIn(const QString &line) const;

private:
    bool containsWholeWord(const QString &preparedLine) const;

    QString m_text;
    MatchOptions m_options;
    QString m_needle; // the plain search text, prepared as lines are
    QRegularExpression m_expression;
    bool m_useExpression = false;
    QString m_problem;
};
