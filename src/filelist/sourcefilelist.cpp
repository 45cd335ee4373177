/*
 * Holds the paths as a flat Qt list model. Every change is announced through the model's begin/end
 * calls or dataChanged, so attached views stay in step. Public positions are 1-based, while model
 * rows are 0-based.
 */
#include "filelist/sourcefilelist.h"

#include <QDir>
#include <QSet>

void SourceFileList::append(const QString &path) {
    append(QStringList{path});
}

void SourceFileList::append(const QStringList &paths) {
    // An empty batch must stop here, because beginInsertRows with its last row below its first
    // would be an invalid range.
    if (paths.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(paths.size()) - 1);
    m_paths.append(paths);
    endInsertRows();
}

int SourceFileList::appendNew(const QStringList &paths) {
    // The set is built per call: a few thousand paths take a moment, and the list needs no
    // second copy of itself between calls.
    QSet<QString> listed;
    listed.reserve(m_paths.size() + paths.size());
    for (const QString &path : std::as_const(m_paths))
        listed.insert(QDir::cleanPath(path));
    QStringList fresh;
    for (const QString &path : paths) {
        // Paths from the batch also go into the set, so a path given twice in one call, or given
        // as "a/./b.pdf" and "a//b.pdf", is appended once, in its first spelling.
        const QString key = QDir::cleanPath(path);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        fresh.append(path);
    }
    append(fresh);
    return int(fresh.size());
}

void SourceFileList::removeAt(int position) {
    // Position 1 is model row 0.
    beginRemoveRows({}, position - 1, position - 1);
    m_paths.removeAt(position - 1);
    endRemoveRows();
}

void SourceFileList::clear() {
    beginResetModel();
    m_paths.clear();
    endResetModel();
}

void SourceFileList::swap(int first, int second) {
    m_paths.swapItemsAt(first - 1, second - 1);
    // A swap changes only the text of two rows, so it is announced as two data changes instead of
    // a row move.
    Q_EMIT dataChanged(index(first - 1), index(first - 1));
    Q_EMIT dataChanged(index(second - 1), index(second - 1));
}

int SourceFileList::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SourceFileList::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_paths.at(index.row());
    return {};
}

QVariant SourceFileList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return columnTitle();
    return QAbstractListModel::headerData(section, orientation, role);
}
