#pragma once

#include "base/textmatching.h"

#include <QWidget>

#include <functional>
#include <vector>

class QFontMetrics;
class QLabel;
class QPushButton;
class QTableView;
class QTextEdit;
class ResultTable;
struct ResultRow;

// The results: the table of rows, the selected row shown whole beneath it (its file and page,
// the text wrapped with what the run searched for marked; a click on its caption asks for its
// page), and the commands that save, copy, clear and open them. Several rows can be selected.
class ResultsPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsPanel)

public:
    explicit ResultsPanel(ResultTable &results, QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }
    QTextEdit *detail() const { return m_detail; }
    QLabel *detailCaption() const { return m_detailCaption; }
    QPushButton *saveSpacedButton() const { return m_saveSpaced; }
    QPushButton *saveCommaButton() const { return m_saveComma; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *openButton() const { return m_open; }
    // What the detail marks in a row's text: the texts the last run searched for.
    void setHighlights(std::function<std::vector<TextMatcher>()> highlights);
    // The table, then its commands, in the order Tab takes them.
    QList<QWidget *> tabOrder() const;

    // Shows the current row in the detail, or nothing when no row is selected.
    void showCurrentRow();
    // The row the detail shows, from 0; -1 when none.
    int shownRow() const;

Q_SIGNALS:
    // The caption of the detail was clicked: the page of row is wanted.
    void pageWanted(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ResultTable &m_results;
    QTableView *m_view = nullptr;
    QLabel *m_detailCaption = nullptr;
    QTextEdit *m_detail = nullptr;
    QPushButton *m_saveSpaced = nullptr;
    QPushButton *m_saveComma = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_open = nullptr;
    std::function<std::vector<TextMatcher>()> m_highlights;
};

// The text of a row, wherever the table's layout puts it.
QString resultTextOf(const ResultTable &results, const ResultRow &row);
// A path cut to width with its file name whole: the folder part gives way, in its middle.
QString elidedPath(const QString &path, const QFontMetrics &metrics, int width);
// What a cell shows of a text that spans lines: its first line and an ellipsis.
QString firstLineOf(const QString &text);
