#pragma once

#include "engine/rowsink.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

struct ResultColumn {
    QString title;
    int widthTwips = 0;
};

// The one table every extraction run appends to. Rows survive runs and layout changes; an
// index beside the rows keeps the duplicate tests as cheap at row 1,000,000 as at row 10.
class ResultTable final : public QAbstractTableModel, public RowSink {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultTable)

public:
    enum class Layout { StartUp, OneColumn, TwoColumns };

    explicit ResultTable(QObject *parent = nullptr);

    void setLayout(Layout layout);
    void useTwoColumns(bool twoColumns) override {
        setLayout(twoColumns ? Layout::TwoColumns : Layout::OneColumn);
    }
    Layout layout() const { return m_layout; }
    int columnCount() const { return int(m_columns.size()); }
    const ResultColumn &column(int index) const { return m_columns.at(size_t(index)); }

    void appendRow(const QString &text);
    void appendRow(const QString &text, const QString &second);
    // Appends many rows with one notification to the views.
    void appendRows(std::vector<ResultRow> rows) override;
    int count() const { return int(m_rows.size()); }
    // 0-based, as the exports walk them.
    const ResultRow &row(int index) const { return m_rows[size_t(index)]; }
    const std::vector<ResultRow> &rows() const { return m_rows; }
    void removeRowAt(int index);
    void clear();

    // True when some row's first cell equals text exactly (case-sensitive).
    bool containsText(const QString &text) const override;
    // True when some row holds exactly this first and second cell.
    bool containsPair(const QString &first, const QString &second) const override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void layoutChangedTo(ResultTable::Layout layout);

private:
    static size_t textKey(const QString &text);
    static size_t pairKey(const QString &first, const QString &second);
    void indexRow(const ResultRow &row, int position);
    // Each index is built on its first use and kept up to date from then on.
    void ensureTextIndex() const;
    void ensurePairIndex() const;
    void dropIndexes();

    Layout m_layout = Layout::StartUp;
    std::vector<ResultColumn> m_columns;
    std::vector<ResultRow> m_rows;
    // Hashes of the first cells and of the cell pairs, each with a row that has it.
    // Small keys keep the index compact in memory, so lookups stay fast at a million rows;
    // a match is confirmed against the row itself.
    mutable QHash<size_t, int> m_firstCells;
    mutable QHash<size_t, int> m_pairs;
    mutable bool m_firstCellsValid = false;
    mutable bool m_pairsValid = false;
};
