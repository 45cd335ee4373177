#pragma once

#include <QWidget>

class QPushButton;
class QTableView;
class ResultTable;

// The results: the table of rows, and the commands that save, copy and clear them.
class ResultsPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsPanel)

public:
    explicit ResultsPanel(ResultTable &results, QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }
    QPushButton *saveSpacedButton() const { return m_saveSpaced; }
    QPushButton *saveCommaButton() const { return m_saveComma; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *copyButton() const { return m_copy; }
    // The table, then its commands, in the order Tab takes them.
    QList<QWidget *> tabOrder() const;

private:
    QTableView *m_view = nullptr;
    QPushButton *m_saveSpaced = nullptr;
    QPushButton *m_saveComma = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_copy = nullptr;
};
