#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The ordered list of files to process: one path per entry, as added. append() allows
// duplicates; the window's commands add with appendNew(), which lists a file once.
// Positions in the public operations are 1-based, as the commands count them.
class SourceFileList final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceFileList)

public:
    explicit SourceFileList(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    static QString columnTitle() { return QStringLiteral("PDF File(s)"); }
    static constexpr int ColumnWidthTwips = 6700;

    void append(const QString &path);
    void append(const QStringList &paths);
    // Appends those paths that name no file listed yet, each once, in their order; a path is
    // taken as another's when both are the same once "." parts and doubled separators go.
    // Returns how many were appended.
    int appendNew(const QStringList &paths);
    int count() const { return int(m_paths.size()); }
    QString entry(int position) const { return m_paths.at(position - 1); }
    void removeAt(int position);
    void clear();
    void swap(int first, int second);
    const QStringList &paths() const { return m_paths; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_paths;
};
