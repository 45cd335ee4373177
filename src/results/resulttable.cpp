/*
 * Holds the result rows in a vector and serves them to views as a Qt table model. The columns come
 * from a layout that can change without touching the rows. Duplicate tests go through hashed
 * indexes, one for each RowMatch kind. Each index is built on its first lookup and updated on
 * every append afterwards. Removing rows drops all the indexes, because they store row positions.
 * m_sources numbers the PDFs that appended batches came from.
 */
#include "results/resulttable.h"

#include <algorithm>

namespace {
constexpr size_t HashSeed = 0x7e55a11e;
} // namespace

ResultTable::ResultTable(QObject *parent) : QAbstractTableModel(parent) {
    // The table starts with one wide Results column before any run chooses its columns.
    setLayout(Layout::StartUp);
}

void ResultTable::setLayout(Layout layout) {
    using Cell = ResultColumn::Cell;
    const ResultColumn page{QStringLiteral("Page"), 700, Cell::Page};
    // A reset is needed because the column count and titles change; the rows are kept as they are.
    beginResetModel();
    m_layout = layout;
    switch (layout) {
    case Layout::StartUp:
        m_columns = {{QStringLiteral("Results"), 6700, Cell::First}};
        break;
    case Layout::OneColumn:
        m_columns = {{QStringLiteral("Results"), 7000, Cell::First}};
        break;
    case Layout::TwoColumns:
        m_columns = {{QStringLiteral("Source Filename"), 3000, Cell::First},
                     {QStringLiteral("Extraction Results"), 4400, Cell::Second}};
        break;
    case Layout::OneColumnWithPage:
        m_columns = {page, {QStringLiteral("Results"), 6300, Cell::First}};
        break;
    case Layout::TwoColumnsWithPage:
        m_columns = {{QStringLiteral("Source Filename"), 3000, Cell::First},
                     page,
                     {QStringLiteral("Extraction Results"), 3700, Cell::Second}};
        break;
    }
    endResetModel();
    // The signal comes after the reset, so a listener already sees the new columns.
    Q_EMIT layoutChangedTo(layout);
}

void ResultTable::useColumns(RowColumns columns) {
    // A source column leads to a two-column layout with Source Filename first; page adds the Page
    // column.
    if (columns.source)
        setLayout(columns.page ? Layout::TwoColumnsWithPage : Layout::TwoColumns);
    else
        setLayout(columns.page ? Layout::OneColumnWithPage : Layout::OneColumn);
}

QString ResultTable::cellText(const ResultRow &row, int column) const {
    if (column < 0 || column >= columnCount())
        return {};
    switch (m_columns[size_t(column)].cell) {
    case ResultColumn::Cell::First:
        return row.first;
    case ResultColumn::Cell::Second:
        return row.second;
    case ResultColumn::Cell::Page:
        // A page of 0 or less means it is not known and shows as empty.
        return row.page > 0 ? QString::number(row.page) : QString();
    }
    return {};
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
    // All the rows are announced as one span, count() to count()+n-1.
    beginInsertRows({}, count(), count() + int(rows.size()) - 1);
    for (ResultRow &row : rows) {
        // Indexed before the push, so count() is the row's own position: 3 rows appended to 10 get
        // positions 10, 11 and 12.
        indexRow(row, count());
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
}

void ResultTable::appendRowsFrom(const QString &source, std::vector<ResultRow> rows) {
    if (rows.empty())
        return;
    // A file's rows come in batches, one after the other.
    if (m_sources.empty() || m_sources.back() != source)
        m_sources.push_back(source);
    // Rows name their source by its place in m_sources. Only the last entry is compared, so
    // sources a, b, a make three entries.
    const int number = int(m_sources.size()) - 1;
    for (ResultRow &row : rows)
        row.source = number;
    appendRows(std::move(rows));
}

QString ResultTable::sourceOf(int index) const {
    if (index < 0 || index >= count())
        return {};
    const int source = m_rows[size_t(index)].source;
    // Rows appended without a source, or with a number outside m_sources, show no source.
    return source >= 0 && size_t(source) < m_sources.size() ? m_sources[size_t(source)] : QString();
}

void ResultTable::removeRowAt(int index) {
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    m_rows.erase(m_rows.begin() + index);
    // Positions past the removed row shifted, so every index is dropped and rebuilt on its next
    // lookup.
    dropIndexes(); // the rows after it moved up
    endRemoveRows();
}

void ResultTable::clear() {
    if (m_rows.empty())
        return;
    // Removing rather than resetting keeps the views' column widths as the user left them.
    beginRemoveRows({}, 0, count() - 1);
    m_rows.clear();
    // Releases the vector's memory along with its rows.
    m_rows.shrink_to_fit();
    m_sources.clear();
    dropIndexes();
    endRemoveRows();
}

size_t ResultTable::keyOf(const ResultRow &row, RowMatch match) {
    switch (match) {
    case RowMatch::First:
        // Each key hashes only the cells its match kind compares, so rows equal under that match
        // share a key.
        return qHash(row.first, HashSeed);
    case RowMatch::FirstAndSecond:
        return qHashMulti(HashSeed, row.first, row.second);
    case RowMatch::FirstAndPage:
        return qHashMulti(HashSeed, row.first, row.page);
    case RowMatch::FirstSecondAndPage:
        return qHashMulti(HashSeed, row.first, row.second, row.page);
    }
    return 0;
}

bool ResultTable::sameCells(const ResultRow &a, const ResultRow &b, RowMatch match) {
    switch (match) {
    case RowMatch::First:
        return a.first == b.first;
    case RowMatch::FirstAndSecond:
        return a.first == b.first && a.second == b.second;
    case RowMatch::FirstAndPage:
        // The int page is compared before the strings.
        return a.page == b.page && a.first == b.first;
    case RowMatch::FirstSecondAndPage:
        return a.page == b.page && a.first == b.first && a.second == b.second;
    }
    return false;
}

void ResultTable::indexRow(const ResultRow &row, int position) {
    for (size_t kind = 0; kind < MatchKinds; ++kind) {
        // An index not built yet is skipped; it will be built whole from m_rows when first needed.
        if (m_indexValid[kind])
            m_indexes[kind].insert(keyOf(row, RowMatch(kind)), position);
    }
}

void ResultTable::ensureIndex(RowMatch match) const {
    const auto kind = size_t(match);
    if (m_indexValid[kind])
        return;
    Index &index = m_indexes[kind];
    index.reserve(qsizetype(m_rows.size()));
    // QHash::insert replaces the value for a key already held, so each key keeps the last row that
    // has it.
    for (size_t position = 0; position < m_rows.size(); ++position)
        index.insert(keyOf(m_rows[position], match), int(position));
    m_indexValid[kind] = true;
}

void ResultTable::dropIndexes() {
    for (size_t kind = 0; kind < MatchKinds; ++kind) {
        m_indexes[kind].clear();
        m_indexValid[kind] = false;
    }
}

bool ResultTable::containsRow(const ResultRow &row, RowMatch match) const {
    ensureIndex(match);
    const int found = m_indexes[size_t(match)].find(keyOf(row, match));
    if (found < 0)
        return false;
    // The indexed row can differ either by a hash collision or because it replaced an earlier row
    // with the same key.
    if (sameCells(m_rows[size_t(found)], row, match))
        return true;
    // Two rows with one hash: look at every row.
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const ResultRow &candidate) {
        return sameCells(candidate, row, match);
    });
}

bool ResultTable::containsText(const QString &text) const {
    return containsRow(ResultRow{text, QString()}, RowMatch::First);
}

bool ResultTable::containsPair(const QString &first, const QString &second) const {
    return containsRow(ResultRow{first, second}, RowMatch::FirstAndSecond);
}

int ResultTable::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

int ResultTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : columnCount();
}

QVariant ResultTable::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    QString text = cellText(m_rows[size_t(index.row())], index.column());
    if (role == Qt::DisplayRole)
        return text;
    // The tooltip holds the start of a long text, a few lines that fit any screen; the whole
    // text is the detail pane's to show.
    constexpr qsizetype MostCharacters = 400;
    constexpr qsizetype MostLines = 8;
    qsizetype end = std::min(text.size(), MostCharacters);
    qsizetype lines = 0;
    for (qsizetype at = 0; at < end; ++at) {
        if (text.at(at) == QLatin1Char('\n') && ++lines == MostLines)
            end = at;
    }
    if (end < text.size())
        text = text.left(end) + QStringLiteral(" \u2026");
    return text;
}

QVariant ResultTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return m_columns[size_t(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}
