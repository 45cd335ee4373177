#include "filelist/filenamefilters.h"

#include "filelist/sourcefilelist.h"

#include <QList>

namespace {

void removeWhere(SourceFileList &list, const QString &text, bool removeWhenContained) {
    const QString wanted = text.toLower();
    const int count = list.count();
    QList<int> removals;
    for (int position = 1; position <= count; ++position) {
        const bool contained = list.entry(position).toLower().contains(wanted);
        if (contained == removeWhenContained)
            removals.append(position);
    }
    // From the highest down, so each position still names the entry it was collected for.
    for (auto it = removals.crbegin(); it != removals.crend(); ++it)
        list.removeAt(*it);
}

} // namespace

void removeEntriesContaining(SourceFileList &list, const QString &text) {
    removeWhere(list, text, true);
}

void removeEntriesNotContaining(SourceFileList &list, const QString &text) {
    removeWhere(list, text, false);
}
