#include "filelist/filenamefilters.h"

#include "filelist/sourcefilelist.h"

#include <QList>

namespace {

// Beyond this many removals the list is rebuilt rather than cut entry by entry.
constexpr qsizetype ManyRemovals = 256;

void removeWhere(SourceFileList &list, const QString &text, MatchOptions options,
                 bool removeWhenContained) {
    const TextMatcher matcher(text, options);
    if (!matcher.problem().isEmpty())
        return;
    const int count = list.count();
    QList<int> removals;
    for (int position = 1; position <= count; ++position) {
        const bool contained = matcher.matches(list.entry(position));
        if (contained == removeWhenContained)
            removals.append(position);
    }
    if (removals.size() <= ManyRemovals) {
        // From the highest down, so each position still names the entry it was collected for.
        for (auto it = removals.crbegin(); it != removals.crend(); ++it)
            list.removeAt(*it);
        return;
    }
    // One by one, a large cut would move the rest of the list once per entry: the same result
    // is built in one pass and put in place at once.
    QStringList kept;
    kept.reserve(count - removals.size());
    qsizetype next = 0;
    for (int position = 1; position <= count; ++position) {
        if (next < removals.size() && removals.at(next) == position)
            ++next;
        else
            kept.append(list.entry(position));
    }
    list.clear();
    list.append(kept);
}

} // namespace

void removeEntriesContaining(SourceFileList &list, const QString &text, MatchOptions options) {
    removeWhere(list, text, options, true);
}

void removeEntriesNotContaining(SourceFileList &list, const QString &text, MatchOptions options) {
    removeWhere(list, text, options, false);
}
