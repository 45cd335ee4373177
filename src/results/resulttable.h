#pragma once

#include "engine/rowsink.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <array>
#include <utility>
#include <vector>

struct ResultColumn {
    // Which part of a row the column shows.
    enum class Cell { First, Second, Page };

    QString title;
    int widthTwips = 0;
    Cell cell = Cell::First;
};

// The one table every extraction run appends to. Rows survive runs and layout changes; an
// index beside the rows keeps the duplicate tests as cheap at row 1,000,000 as at row 10.
class ResultTable final : public QAbstractTableModel, public RowSink {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultTable)

public:
    enum class Layout { StartUp, OneColumn, TwoColumns, OneColumnWithPage, TwoColumnsWithPage };

    explicit ResultTable(QObject *parent = nullptr);

    void setLayout(Layout layout);
    void useColumns(RowColumns columns) override;
    Layout layout() const { return m_layout; }
    int columnCount() const { return int(m_columns.size()); }
    const ResultColumn &column(int index) const { return m_columns.at(size_t(index)); }
    // What a row shows in a 0-based column: a cell past the row's own is empty.
    QString cellText(const ResultRow &row, int column) const;

    void appendRow(const QString &text);
    void appendRow(const QString &text, const QString &second);
    // Appends many rows with one notification to the views.
    void appendRows(std::vector<ResultRow> rows);
    void appendRowsFrom(const QString &source, std::vector<ResultRow> rows) override;
    int count() const { return int(m_rows.size()); }
    // 0-based, as the exports walk them.
    const ResultRow &row(int index) const { return m_rows[size_t(index)]; }
    const std::vector<ResultRow> &rows() const { return m_rows; }
    // The PDF a row came from; empty when it is not known.
    QString sourceOf(int index) const;
    void removeRowAt(int index);
    void clear();

    bool containsRow(const ResultRow &row, RowMatch match) const override;
    // True when some row's first cell equals text exactly (case-sensitive).
    bool containsText(const QString &text) const;
    // True when some row holds exactly this first and second cell.
    bool containsPair(const QString &first, const QString &second) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void layoutChangedTo(ResultTable::Layout layout);

private:
    static constexpr size_t MatchKinds = 4;

    static size_t keyOf(const ResultRow &row, RowMatch match);
    static bool sameCells(const ResultRow &a, const ResultRow &b, RowMatch match);
    void indexRow(const ResultRow &row, int position);
    // Each index is built on its first use and kept up to date from then on.
    void ensureIndex(RowMatch match) const;
    void dropIndexes();

    Layout m_layout = Layout::StartUp;
    std::vector<ResultColumn> m_columns;
    std::vector<ResultRow> m_rows;
    // The PDFs rows came from, numbered as the rows name them.
    std::vector<QString> m_sources;
    // Hashes of the cells each kind of duplicate test compares, each with a row that has them.
    // Small keys keep the indexes compact in memory, so lookups stay fast at a million rows;
    // a match is confirmed against the row itself.
    // Each index is split in shards, so that growing it rehashes one small shard at a time: a
    // table of a million rows grows without a pause the window would feel.
    class Index {
    public:
        void insert(size_t key, int position) { shard(key).insert(key, position); }
        // The row with key, or -1.
        int find(size_t key) const { return shard(key).value(key, -1); }
        void reserve(qsizetype rows) {
            for (QHash<size_t, int> &part : m_shards)
                part.reserve(rows / qsizetype(Shards) + 1);
        }
        void clear() {
            for (QHash<size_t, int> &part : m_shards)
                part.clear();
        }

    private:
        static constexpr size_t Shards = 64;
        static size_t shardOf(size_t key) {
            return size_t(quint64(key) * 0x9E3779B97F4A7C15ULL >> 58);
        }
        QHash<size_t, int> &shard(size_t key) { return m_shards[shardOf(key)]; }
        const QHash<size_t, int> &shard(size_t key) const { return m_shards[shardOf(key)]; }
        std::array<QHash<size_t, int>, Shards> m_shards;
    };
    mutable std::array<Index, MatchKinds> m_indexes;
    mutable std::array<bool, MatchKinds> m_indexValid{};
};
