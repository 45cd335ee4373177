#pragma once

#include <QCursor>
#include <QTableView>

#include <functional>
#include <optional>

class SourceFileList;

// The list view of the source files. Besides showing the list it takes dropped file lists,
// turns a double-click or the Delete key into a removal request, and reorders entries while
// the user drags one over the others.
class SourceListView final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceListView)

public:
    explicit SourceListView(QWidget *parent = nullptr);

    void setSourceList(SourceFileList *list);
    // The window's busy sign: while it holds, the drag pointer is not shown over the hourglass.
    void setBusyTest(std::function<bool()> isBusy) { m_isBusy = std::move(isBusy); }
    // The pointer shown while an entry is dragged; none keeps the current pointer.
    void setDragCursor(std::optional<QCursor> cursor) { m_dragCursor = std::move(cursor); }

    // The 1-based position of the selected entry, or 0 when none is selected.
    int selectedPosition() const;
    bool isDragging() const { return m_dragging; }

    // True for data that carries a list of files only (no other URLs, no plain text).
    static bool carriesFileList(const QMimeData *data);

Q_SIGNALS:
    // A double-click or the Delete key asks to remove the selected entry.
    void removeRequested();
    // Local paths of the dropped items, in the order the data lists them.
    void filesDropped(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dragEntryTo(const QPoint &position);
    void scrollNear(int row, int y);

    SourceFileList *m_list = nullptr;
    std::function<bool()> m_isBusy;
    std::optional<QCursor> m_dragCursor;
    bool m_dragging = false;
    // 0-based row of the entry being dragged; kept between gestures, -1 before the first.
    int m_draggedRow = -1;
};
