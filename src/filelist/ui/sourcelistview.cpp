/*
 * Adds drop handling, removal requests and drag-to-reorder on top of a plain table view. File
 * drops are accepted only as copies of local files and are passed on through filesDropped. A left
 * press starts a gesture, and each mouse move then swaps the dragged entry with the row under the
 * pointer until release. Positions given to SourceFileList are 1-based, while view rows are
 * 0-based, so every call adds 1.
 */
#include "filelist/ui/sourcelistview.h"

#include "filelist/sourcefilelist.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>

SourceListView::SourceListView(QWidget *parent) : QTableView(parent) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // DropOnly makes the view accept drops but never start a drag of its own; reordering is done
    // by the mouse handlers, not by a drag operation.
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
}

void SourceListView::setSourceList(SourceFileList *list) {
    m_list = list;
    setModel(list);
}

// With several selected rows, the first in the list returned by the selection model is used; a
// selection of row 2 gives position 3.
int SourceListView::selectedPosition() const {
    if (!selectionModel())
        return 0;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

bool SourceListView::carriesFileList(const QMimeData *data) {
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    // An empty URL list counts as no file list, and a single non-local URL rejects the whole drop.
    return !urls.isEmpty() &&
           std::all_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

namespace {
// Dropped files are listed, never moved: a move would let the source delete its files.
template <typename Event> void acceptAsCopy(Event *event) {
    // If dragEnterEvent ignores the event, the view is not offered the later move or drop events
    // for that drag.
    if (!SourceListView::carriesFileList(event->mimeData())) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
} // namespace

void SourceListView::dragEnterEvent(QDragEnterEvent *event) {
    acceptAsCopy(event);
}

void SourceListView::dragMoveEvent(QDragMoveEvent *event) {
    acceptAsCopy(event);
}

void SourceListView::dropEvent(QDropEvent *event) {
    // The drop is checked again here because the data can differ from what was seen on entry.
    acceptAsCopy(event);
    if (!event->isAccepted())
        return;
    QStringList paths;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls)
        paths << url.toLocalFile();
    Q_EMIT filesDropped(paths);
}

void SourceListView::mousePressEvent(QMouseEvent *event) {
    // The base handler runs first so that the press has already updated the selection when
    // selectedPosition() reads it.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The entry being dragged is the one the press selected.
    if (const int position = selectedPosition(); position > 0) {
        m_draggedRow = position - 1;
        // The busy test only decides whether the pointer changes; it does not stop the press from
        // starting a gesture.
        if (m_dragCursor && !(m_isBusy && m_isBusy()))
            viewport()->setCursor(*m_dragCursor);
    }
}

void SourceListView::mouseMoveEvent(QMouseEvent *event) {
    // While a gesture is active, the base handler is skipped, so moving does not extend the
    // selection the way a plain drag would.
    if (!m_dragging) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    dragEntryTo(event->position().toPoint());
}

void SourceListView::mouseReleaseEvent(QMouseEvent *event) {
    const bool wasDragging = m_dragging;
    // The flag is cleared before the base handler runs; the pointer is reset only if this press
    // changed it.
    m_dragging = false;
    if (wasDragging)
        viewport()->unsetCursor();
    QTableView::mouseReleaseEvent(event);
}

void SourceListView::mouseDoubleClickEvent(QMouseEvent *event) {
    // The selection left by the double-click is the entry whose removal is requested.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT removeRequested();
}

void SourceListView::keyPressEvent(QKeyEvent *event) {
    // Delete is consumed here and never reaches the base handler.
    if (event->key() == Qt::Key_Delete) {
        Q_EMIT removeRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void SourceListView::dragEntryTo(const QPoint &position) {
    if (!m_list)
        return;
    const QModelIndex hit = indexAt(position);
    // The row check guards against a stale m_draggedRow after entries were removed or the list was
    // cleared between gestures.
    if (!hit.isValid() || m_draggedRow < 0 || m_draggedRow >= m_list->count())
        return;
    const int row = hit.row();
    // Equal texts are never swapped, so passing over a duplicate of the dragged path does
    // nothing.
    if (m_list->entry(row + 1) == m_list->entry(m_draggedRow + 1))
        return;
    // If row 2 is dragged over row 0, positions 1 and 3 swap, row 0 becomes selected and current,
    // and the dragged row becomes 0.
    m_list->swap(row + 1, m_draggedRow + 1);
    selectionModel()->setCurrentIndex(hit, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
    m_draggedRow = row;
    scrollNear(row, position.y());
}

// Within one row of the list's top or bottom edge, the neighbouring entry is brought into view
// so that the dragged entry can travel past what is shown.
void SourceListView::scrollNear(int row, int y) {
    // The margin is never below 1 pixel, so a zero row height still leaves an edge zone. With
    // 20-pixel rows and y = 12, row − 1 is scrolled into view.
    const int margin = std::max(rowHeight(row), 1);
    if (y < margin && row > 0)
        scrollTo(m_list->index(row - 1), QAbstractItemView::EnsureVisible);
    else if (y > viewport()->height() - margin && row + 1 < m_list->count())
        scrollTo(m_list->index(row + 1), QAbstractItemView::EnsureVisible);
}
