/*
 * Builds the results panel over a ResultTable: a table view with a cell delegate, a detail of the
 * current selected row (caption and wrapped text), and two rows of command buttons. Selection
 * changes, row removals and model resets all lead to showCurrentRow, which asks shownRow for the
 * row and then fills the caption with number, file and page and marks matcher spans in the text. A
 * left click on the caption passes through the event filter and emits pageWanted for that row. The
 * free helpers decide which field is a row's text and how paths and multi-line texts fit a cell.
 */
#include "results/ui/resultspanel.h"

#include "base/legacynames.h"
#include "base/ui/reportlist.h"
#include "results/resulttable.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The cells of the results: a source path keeps its file name, a text that spans lines shows
// its first line; both are cut at their end when they do not fit, never in the middle of the
// text.
class ResultCellDelegate final : public QStyledItemDelegate {
public:
    ResultCellDelegate(ResultTable &results, QObject *parent)
        : QStyledItemDelegate(parent), m_results(results) {}

protected:
    // Runs for each cell after the base class fills the option; only option->text is rewritten, so
    // the model's data stays whole for the detail and copies.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (isSourceColumn(index.column())) {
            // 8 pixels are kept back for the cell's padding before the path is fitted.
            const int room = option->rect.width() - 8;
            option->text = elidedPath(option->text, option->fontMetrics, room);
        } else {
            option->text = firstLineOf(option->text);
        }
    }

private:
    // The first column holds the PDF's path when a second column holds the text.
    bool isSourceColumn(int column) const {
        // A column counts as source only when it is in range, maps to First, and some column maps
        // to Second; if First is the only text column, it is treated as text.
        if (column < 0 || column >= m_results.columnCount() ||
            m_results.column(column).cell != ResultColumn::Cell::First)
            return false;
        // Scans every column on each call, so each painted cell costs one pass over the columns.
        for (int c = 0; c < m_results.columnCount(); ++c) {
            if (m_results.column(c).cell == ResultColumn::Cell::Second)
                return true;
        }
        return false;
    }

    ResultTable &m_results;
};

} // namespace

// Same rule as the delegate: any column mapped to Second makes row.second the text, otherwise
// row.first is.
QString resultTextOf(const ResultTable &results, const ResultRow &row) {
    for (int c = 0; c < results.columnCount(); ++c) {
        if (results.column(c).cell == ResultColumn::Cell::Second)
            return row.second;
    }
    return row.first;
}

QString elidedPath(const QString &path, const QFontMetrics &metrics, int width) {
    // A path that fits is returned unchanged.
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (slash < 0)
        return metrics.elidedText(path, Qt::ElideRight, width);
    // The name keeps its leading separator, so a result reads like "/da…in/a.pdf".
    const QString name = path.mid(slash);
    const int room = width - metrics.horizontalAdvance(name);
    // With less room than two ellipses beside the name, a single leading ellipsis stands for the
    // whole folder part.
    if (room < metrics.horizontalAdvance(QStringLiteral("\u2026")) * 2)
        return QStringLiteral("\u2026") +
               metrics.elidedText(name, Qt::ElideRight, std::max(0, width - room));
    // Otherwise the folder part loses characters in its middle to fit the room left beside the
    // name.
    return metrics.elidedText(path.left(slash), Qt::ElideMiddle, room) + name;
}

// E.g. "ab\r\ncd" gives "ab …"; text without '\n' comes back unchanged, even if it holds '\r'.
QString firstLineOf(const QString &text) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end < 0)
        return text;
    QString line = text.left(end);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line + QStringLiteral(" \u2026");
}

ResultsPanel::ResultsPanel(ResultTable &results, QWidget *parent)
    : QWidget(parent), m_results(results) {
    m_view = new QTableView;
    m_view->setModel(&results);
    setUpReportList(m_view, ObjectNames::ResultList,
                    QStringLiteral("Double-click item to remove it. Move | line to right and out "
                                   "of window to reveal full names."));
    // Rows are picked with Shift and Ctrl as in any list, to copy or remove them together.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setTextElideMode(Qt::ElideRight);
    // The delegate is parented to the view and keeps a reference to results, so the table must
    // outlive the view.
    m_view->setItemDelegate(new ResultCellDelegate(results, m_view));
    const int row = m_view->verticalHeader()->defaultSectionSize();
    // At least three rows plus the header stay visible.
    m_view->setMinimumHeight(row * 3 + m_view->horizontalHeader()->sizeHint().height());

    m_detailCaption = new QLabel;
    m_detailCaption->setObjectName(QStringLiteral("ResultDetailCaption"));
    m_detailCaption->setTextFormat(Qt::PlainText);
    m_detailCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail = new QTextEdit;
    m_detail->setObjectName(QStringLiteral("ResultDetail"));
    m_detail->setReadOnly(true);
    m_detail->setAcceptRichText(false);
    m_detail->setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab goes from the table to its commands; a click puts the focus here to select and copy.
    m_detail->setFocusPolicy(Qt::ClickFocus);
    // Two text lines plus 8 pixels for the frame.
    m_detail->setMinimumHeight(m_detail->fontMetrics().lineSpacing() * 2 + 8);
    m_detail->setPlaceholderText(QStringLiteral("Select a row to see its whole text here."));

    m_saveSpaced = makeCommandButton(ObjectNames::SaveSpacedButton,
                                     QStringLiteral("Save Results As Text File"));
    m_saveComma = makeCommandButton(ObjectNames::SaveCommaButton,
                                    QStringLiteral("Save As Comma Delim. Text File"));
    m_clear = makeCommandButton(ObjectNames::ClearResultsButton, QStringLiteral("Clear List"));
    m_copy = makeCommandButton(ObjectNames::CopyResultsButton,
                               QStringLiteral("Copy Results To Clipboard"));
    m_open = makeCommandButton(ObjectNames::OpenResultsButton, QStringLiteral("Open Results..."));
    // Two rows of commands: saving, then opening, clearing and copying; each row as wide as its
    // captions, so that the results' side stays narrow enough for small screens.
    auto *saving = new QHBoxLayout;
    saving->setSpacing(4);
    saving->addWidget(m_saveSpaced, 1);
    saving->addWidget(m_saveComma, 1);
    auto *handling = new QHBoxLayout;
    handling->setSpacing(4);
    handling->addWidget(m_open, 1);
    handling->addWidget(m_clear, 1);
    handling->addWidget(m_copy, 1);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addLayout(saving);
    buttons->addLayout(handling);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Spare height goes to the table and the detail in a 3:1 ratio.
    layout->addWidget(m_view, 3);
    layout->addWidget(m_detailCaption);
    layout->addWidget(m_detail, 1);
    layout->addLayout(buttons);

    // A click on the caption shows the row's page.
    m_detailCaption->setCursor(Qt::PointingHandCursor);
    // Routes the caption's events through eventFilter below.
    m_detailCaption->installEventFilter(this);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ResultsPanel::showCurrentRow);
    // selectionChanged covers a Ctrl-click that deselects the current row without moving it, which
    // currentRowChanged misses.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultsPanel::showCurrentRow);
    // After removal or reset, the current index may point past the end or at other data, so the
    // detail is rebuilt.
    connect(&results, &QAbstractItemModel::rowsRemoved, this, &ResultsPanel::showCurrentRow);
    connect(&results, &QAbstractItemModel::modelReset, this, &ResultsPanel::showCurrentRow);
    // Starts in the "No row selected." state.
    showCurrentRow();
}

int ResultsPanel::shownRow() const {
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    const int index = current.isValid() ? current.row() : -1;
    // The current row must also be selected, so with several rows selected the detail shows the
    // current one, and a deselected current row shows nothing.
    if (index < 0 || index >= m_results.count() ||
        !m_view->selectionModel()->isRowSelected(index, {}))
        return -1;
    return index;
}

bool ResultsPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_detailCaption && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && shownRow() >= 0) {
        Q_EMIT pageWanted(shownRow());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ResultsPanel::setHighlights(std::function<std::vector<TextMatcher>()> highlights) {
    m_highlights = std::move(highlights);
    // Redrawn at once so the marks follow the new matchers.
    showCurrentRow();
}

void ResultsPanel::showCurrentRow() {
    const int index = shownRow();
    if (index < 0) {
        m_detailCaption->setText(QStringLiteral("No row selected."));
        m_detailCaption->setToolTip(QString());
        m_detail->clear();
        return;
    }
    const ResultRow &row = m_results.row(index);
    const QString source = m_results.sourceOf(index);
    // E.g. "Row 3 of 10: a.pdf, page 2, in /data/in"; a row without a source but with a page gives
    // "Row 3 of 10: page 2".
    QString caption = QStringLiteral("Row %1 of %2").arg(index + 1).arg(m_results.count());
    if (!source.isEmpty()) {
        const QFileInfo file(source);
        caption += QStringLiteral(": %1").arg(file.fileName());
        if (row.page > 0)
            caption += QStringLiteral(", page %1").arg(row.page);
        caption += QStringLiteral(", in %1").arg(QDir::toNativeSeparators(file.path()));
    } else if (row.page > 0) {
        caption += QStringLiteral(": page %1").arg(row.page);
    }
    m_detailCaption->setText(caption);
    m_detailCaption->setToolTip(QDir::toNativeSeparators(source) +
                                QStringLiteral("\nClick to show the page (Space in the table)."));

    const QString text = resultTextOf(m_results, row);
    m_detail->setPlainText(text);
    // What the run searched for is marked as selected text is, so it shows in any palette.
    QList<QTextEdit::ExtraSelection> marks;
    // The matchers are fetched afresh on each redraw; without a function the list stays empty.
    if (m_highlights) {
        QTextCharFormat format;
        format.setBackground(palette().brush(QPalette::Highlight));
        format.setForeground(palette().brush(QPalette::HighlightedText));
        for (const TextMatcher &matcher : m_highlights()) {
            for (const auto &[start, length] : matcher.spansIn(text)) {
                QTextEdit::ExtraSelection mark;
                mark.format = format;
                mark.cursor = QTextCursor(m_detail->document());
                // Each span becomes a cursor that selects from start to start + length in the
                // detail's document.
                mark.cursor.setPosition(int(start));
                mark.cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
                marks << mark;
            }
        }
    }
    // Setting the list, even an empty one, replaces the previous row's marks.
    m_detail->setExtraSelections(marks);
}

QList<QWidget *> ResultsPanel::tabOrder() const {
    // The detail is left out because it only takes focus by click.
    return {m_view, m_saveSpaced, m_saveComma, m_open, m_clear, m_copy};
}
