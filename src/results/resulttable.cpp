#include "results/resulttable.h"

#include <algorithm>

namespace {
constexpr size_t HashSeed = 0x7e55a11e;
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
        indexRow(row, count());
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
}

void ResultTable::removeRowAt(int index) {
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    m_rows.erase(m_rows.begin() + index);
    dropIndexes(); // the rows after it moved up
    endRemoveRows();
}

void ResultTable::clear() {
    if (m_rows.empty())
        return;
    // Removing rather than resetting keeps the views' column widths as the user left them.
    beginRemoveRows({}, 0, count() - 1);
    m_rows.clear();
    m_rows.shrink_to_fit();
    dropIndexes();
    endRemoveRows();
}

size_t ResultTable::textKey(const QString &text) {
    return qHash(text, HashSeed);
}

size_t ResultTable::pairKey(const QString &first, const QString &second) {
    return qHashMulti(HashSeed, first, second);
}

void ResultTable::indexRow(const ResultRow &row, int position) {
    if (m_firstCellsValid)
        m_firstCells.insert(textKey(row.first), position);
    if (m_pairsValid)
        m_pairs.insert(pairKey(row.first, row.second), position);
}

void ResultTable::ensureTextIndex() const {
    if (m_firstCellsValid)
        return;
    m_firstCells.reserve(qsizetype(m_rows.size()));
    for (size_t position = 0; position < m_rows.size(); ++position)
        m_firstCells.insert(textKey(m_rows[position].first), int(position));
    m_firstCellsValid = true;
}

void ResultTable::ensurePairIndex() const {
    if (m_pairsValid)
        return;
    m_pairs.reserve(qsizetype(m_rows.size()));
    for (size_t position = 0; position < m_rows.size(); ++position)
        m_pairs.insert(pairKey(m_rows[position].first, m_rows[position].second), int(position));
    m_pairsValid = true;
}

void ResultTable::dropIndexes() {
    m_firstCells.clear();
    m_pairs.clear();
    m_firstCellsValid = false;
    m_pairsValid = false;
}

bool ResultTable::containsText(const QString &text) const {
    ensureTextIndex();
    const auto found = m_firstCells.constFind(textKey(text));
    if (found == m_firstCells.cend())
        return false;
    if (m_rows[size_t(found.value())].first == text)
        return true;
    // Two texts with one hash: look at every row.
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [&](const ResultRow &row) { return row.first == text; });
}

bool ResultTable::containsPair(const QString &first, const QString &second) const {
    ensurePairIndex();
    const auto found = m_pairs.constFind(pairKey(first, second));
    if (found == m_pairs.cend())
        return false;
    const ResultRow &row = m_rows[size_t(found.value())];
    if (row.first == first && row.second == second)
        return true;
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const ResultRow &candidate) {
        return candidate.first == first && candidate.second == second;
    });
}

int ResultTable::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

int ResultTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : columnCount();
}

QVariant ResultTable::data(const QModelIndex &index, int role) const {
    // The tooltip holds the whole text, also of a piece that spans lines.
    if (!index.isValid() || index.row() >= count() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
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
