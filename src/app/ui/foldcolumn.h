#pragma once

#include <QList>
#include <QWidget>

class FoldingGroup;

// A column of panels that never scrolls: panels that stretch share what is left, and groups that
// fold show unfolded only when they fit. The group unfolded last goes first, so whichever the user
// unfolds shows, the others folding to their titles until the column is tall enough for them.
class FoldColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoldColumn)

public:
    explicit FoldColumn(const QString &objectName, QWidget *parent = nullptr);

    // A panel that takes a share of the spare height (its stretch), never less than its least.
    void addStretch(QWidget *panel, int stretch);
    // A group shown unfolded when it fits; with a stretch it also takes a share of what is left.
    void addGroup(FoldingGroup *group, int stretch = 0);

    // The least size: every panel at its least, every group folded but for room enough to
    // unfold the tallest one.
    QSize minimumSizeHint() const override;
    // Every group unfolded.
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item {
        QWidget *widget = nullptr;
        FoldingGroup *group = nullptr;
        int stretch = 0;
        bool wanted = true; // the user's choice, for a group
    };

    int spacing() const { return 6; }
    int leastHeight(const Item &item) const;
    int leastWidth(const Item &item) const;
    // What unfolding the group adds: a group that stretches needs only its least.
    int unfoldingHeight(const Item &item) const;
    // Folds and unfolds the groups for the height there is, and places every item.
    void arrange();

    QList<Item> m_items;
    // Indices of the groups, the one unfolded last first.
    QList<int> m_priority;
    // The group the user unfolded last, -1 after a fold.
    int m_unfoldedByUser = -1;
};
