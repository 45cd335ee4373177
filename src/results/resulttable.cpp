#include "results/resulttable.h"

namespace {
template <typename Key> void release(QHash<Key, int> &counts, const Key &key) {
    auto it = counts.find(key);
    if (it == counts.end())
        return;
    if (--it.value() == 0)
        counts.erase(it);
}
} // namespace

ResultTable::ResultTable(QObject *parent) : QAbstractTableModel(parent) {
    setLayout(Layout::StartUp);
}

void ResultTable::setLayout(Layout layout) {
    beginResetModel();
    m_layout = layout;
    switch (layout) {
    case Layout::StartUp:
        m_columns = {{QStringLiteral("Results"), 6700}};
        break;
    case Layout::OneColumn:
        m_columns = {{QStringLiteral("Results"), 7000}};
        break;
    case Layout::TwoColumns:
        m_columns = {{QStringLiteral("Source Filename"), 3000},
                     {QStringLiteral("Extraction Results"), 4400}};
        break;
    }
    endResetModel();
    Q_EMIT layoutChangedTo(layout);
}

void ResultTable::appendRow(const QString &text) {
    appendRows({ResultRow{text, QString()}});
}

void ResultTable::appendRow(const QString &text, const QString &second) {
    appendRows({ResultRow{text, second}});
}

void ResultTable::appendRows(std::vector<ResultRow> rows) {
    if (rows.empty())
        return;
    beginInsertRows({}, count(), count() + int(rows.size()) - 1);
    for (ResultRow &row : rows) {
        index(row);
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
}

void ResultTable::removeRowAt(int index) {
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    unindex(m_rows[size_t(index)]);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
}

void ResultTable::clear() {
    if (m_rows.empty())
        return;
    // Removing rather than resetting keeps the views' column widths as the user left them.
    beginRemoveRows({}, 0, count() - 1);
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_firstCells.clear();
    m_pairs.clear();
    endRemoveRows();
}

void ResultTable::index(const ResultRow &row) {
    ++m_firstCells[row.first];
    ++m_pairs[std::make_pair(row.first, row.second)];
}

void ResultTable::unindex(const ResultRow &row) {
    release(m_firstCells, row.first);
    release(m_pairs, std::make_pair(row.first, row.second));
}

int ResultTable::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

int ResultTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : columnCount();
}

QVariant ResultTable::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole)
        return {};
    const ResultRow &row = m_rows[size_t(index.row())];
    return index.column() == 0 ? row.first : row.second;
}

QVariant ResultTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return m_columns[size_t(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}
