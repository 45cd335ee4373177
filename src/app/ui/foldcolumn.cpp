/*
 * Lays out a column of plain panels and folding groups so that together they fill the widget's
 * height without scrolling. Items are kept in the order they were added, and each group's index
 * also goes into a priority list. When a group asks to fold or unfold, the group records the
 * user's wish, moves to the front of that list if unfolding, and the column is arranged again.
 * Arranging gives every item its least height, then unfolds groups in priority order while their
 * extra height fits. It then shares what is left among the panels that stretch.
 */
#include "app/ui/foldcolumn.h"

#include "base/ui/foldinggroup.h"

#include <QEvent>

#include <algorithm>

FoldColumn::FoldColumn(const QString &objectName, QWidget *parent) : QWidget(parent) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void FoldColumn::addStretch(QWidget *panel, int stretch) {
    panel->setParent(this);
    m_items.append({panel, nullptr, stretch, true});
    updateGeometry();
}

void FoldColumn::addGroup(FoldingGroup *group, int stretch) {
    group->setParent(this);
    // The lambda keeps this index; m_items is only appended to here, so it keeps naming this
    // group.
    const int index = int(m_items.size());
    m_items.append({group, group, stretch, true});
    m_priority.append(index);
    connect(group, &FoldingGroup::foldRequested, this, [this, index](bool unfold) {
        m_items[index].wanted = unfold;
        // A fold clears the user's pick, so no group keeps the right to skip the reserve.
        m_unfoldedByUser = unfold ? index : -1;
        if (unfold) {
            // Removing before prepending keeps each index in the list once.
            m_priority.removeAll(index);
            m_priority.prepend(index);
        }
        arrange();
    });
    updateGeometry();
}

int FoldColumn::leastHeight(const Item &item) const {
    if (item.group)
        return item.group->foldedHeight();
    return item.widget->minimumSizeHint().expandedTo(item.widget->minimumSize()).height();
}

int FoldColumn::leastWidth(const Item &item) const {
    if (item.group)
        return item.group->unfoldedMinimumWidth();
    return item.widget->minimumSizeHint().expandedTo(item.widget->minimumSize()).width();
}

int FoldColumn::unfoldingHeight(const Item &item) const {
    // A group unfolded at 200 and folded at 30 adds 170; the max keeps a group taller folded from
    // adding a negative height.
    const int unfolded =
        item.stretch > 0 ? item.group->leastUnfoldedHeight() : item.group->unfoldedHeight();
    return std::max(0, unfolded - item.group->foldedHeight());
}

QSize FoldColumn::minimumSizeHint() const {
    int width = 0;
    int height = 0;
    int tallest = 0;
    for (const Item &item : m_items) {
        width = std::max(width, leastWidth(item));
        height += leastHeight(item);
        if (item.group)
            tallest = std::max(tallest, unfoldingHeight(item));
    }
    // Only the tallest unfolding is added, so the least height always leaves room to unfold any
    // one group.
    height += tallest + spacing() * std::max(0, int(m_items.size()) - 1);
    return {width, height};
}

QSize FoldColumn::sizeHint() const {
    QSize least = minimumSizeHint();
    int height = 0;
    for (const Item &item : m_items) {
        if (item.group)
            height += item.group->unfoldedHeight();
        else
            height += std::max(leastHeight(item), item.widget->sizeHint().height());
    }
    height += spacing() * std::max(0, int(m_items.size()) - 1);
    // The preferred height is never below the least one.
    return {least.width(), std::max(least.height(), height)};
}

bool FoldColumn::event(QEvent *event) {
    // A panel's size changed (a group folded, a caption grew): place everything again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void FoldColumn::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange();
}

void FoldColumn::arrange() {
    if (m_items.isEmpty())
        return;
    const int count = int(m_items.size());
    QList<int> heights(count);
    // Spare can go negative in a short window; then no group unfolds and the stretch share is
    // skipped.
    int spare = height() - spacing() * (count - 1);
    for (int i = 0; i < count; ++i) {
        heights[i] = leastHeight(m_items[i]);
        spare -= heights[i];
    }
    // The panels that stretch keep half as much again as their least before a group unfolds
    // by itself, so that the lists stay worth reading in a small window; the group the user
    // unfolded last unfolds whenever it fits.
    int reserve = 0;
    for (const Item &item : std::as_const(m_items)) {
        if (!item.group)
            reserve += leastHeight(item) / 2;
    }
    // The column's first group, unless it stretches, is its main one: it unfolds whenever it
    // fits too.
    const int lead =
        m_priority.isEmpty() || m_items[m_priority.first()].stretch > 0 ? -1 : m_priority.first();
    QList<bool> unfolded(count, false);
    for (const int i : std::as_const(m_priority)) {
        const Item &item = m_items[i];
        const int more = unfoldingHeight(item);
        // With spare 100 and reserve 60, a group needing 50 unfolds if it is the lead or the
        // user's pick, but any other group needs at most 40.
        const int room = i == m_unfoldedByUser || i == lead ? spare : spare - reserve;
        if (item.wanted && more <= room) {
            unfolded[i] = true;
            heights[i] += more;
            spare -= more;
        }
    }
    // What is left goes to the panels that stretch, and the unfolded groups that do.
    int stretches = 0;
    for (int i = 0; i < count; ++i) {
        if (m_items[i].stretch > 0 && (!m_items[i].group || unfolded[i]))
            stretches += m_items[i].stretch;
    }
    if (stretches > 0 && spare > 0) {
        int given = 0;
        int last = -1;
        for (int i = 0; i < count; ++i) {
            if (m_items[i].stretch > 0 && (!m_items[i].group || unfolded[i])) {
                // Spare 101 shared by stretches 4 and 1 gives 80 and 20; the line after the loop
                // hands the remaining 1 to the last, making 80 and 21.
                const int share = spare * m_items[i].stretch / stretches;
                heights[i] += share;
                given += share;
                last = i;
            }
        }
        // Stretches above zero means at least one item matched, so last is a valid index.
        heights[last] += spare - given;
    }
    int y = 0;
    for (int i = 0; i < count; ++i) {
        if (FoldingGroup *group = m_items[i].group)
            group->setFolded(!unfolded[i]);
        // Every item spans the full width, stacked with the fixed spacing between them.
        m_items[i].widget->setGeometry(0, y, width(), heights[i]);
        y += heights[i] + spacing();
    }
}
