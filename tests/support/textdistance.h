/*
 * Computes the Levenshtein distance, keeping only two rows of to.size() + 1 cells, swapped after
 * each character of from; for example, "kitten" to "sitting" gives 3.
 */
#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// The fewest single-character edits that turn one text into the other.
inline int editDistance(const QString &from, const QString &to) {
    std::vector<int> previous(size_t(to.size()) + 1);
    std::vector<int> current(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= from.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= to.size(); ++j) {
            // A matching character costs nothing on the diagonal; the other two terms are a
            // deletion and an insertion.
            const int replace = previous[size_t(j - 1)] + (from[i - 1] == to[j - 1] ? 0 : 1);
            current[size_t(j)] =
                std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, replace});
        }
        std::swap(previous, current);
    }
    return previous.back();
}
