#pragma once

#include <QGroupBox>

class QToolButton;

// A group of controls that folds to its title when the window is short of room: the arrow at the
// end of its title row folds and unfolds it. The panel puts its controls in body(); the column
// that places the group decides whether it shows unfolded.
class FoldingGroup : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoldingGroup)

public:
    FoldingGroup(const QString &objectName, const QString &title, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    QToolButton *foldButton() const { return m_fold; }
    bool isFolded() const { return m_folded; }
    // Shows the body or only the title; says nothing (foldRequested is the user's).
    void setFolded(bool folded);
    // Heights with the body shown (at its size, or at its least) and without it, and the least
    // width of the body shown.
    int unfoldedHeight() const;
    int leastUnfoldedHeight() const;
    int foldedHeight() const;
    int unfoldedMinimumWidth() const;

Q_SIGNALS:
    // The user pressed the arrow: to unfold the group (true) or to fold it.
    void foldRequested(bool unfold);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFoldButton();
    // The frame's height around the body, title included.
    int openFrameHeight() const;

    QWidget *m_body = nullptr;
    QToolButton *m_fold = nullptr;
    bool m_folded = false;
};
