#include "filelist/sourcefilelist.h"

void SourceFileList::append(const QString &path) {
    append(QStringList{path});
}

void SourceFileList::append(const QStringList &paths) {
    if (paths.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(paths.size()) - 1);
    m_paths.append(paths);
    endInsertRows();
}

void SourceFileList::removeAt(int position) {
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
