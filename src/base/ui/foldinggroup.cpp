/*
 * A group box whose body can be hidden, leaving only its title row, with an arrow button placed by
 * hand at that row's right end. Pressing the arrow only emits foldRequested; the fold itself
 * happens when the owner calls setFolded(). The size helpers let that owner measure the group
 * folded or unfolded before it decides.
 */
#include "base/ui/foldinggroup.h"

#include <QToolButton>
#include <QVBoxLayout>

FoldingGroup::FoldingGroup(const QString &objectName, const QString &title, QWidget *parent)
    : QGroupBox(title, parent) {
    setObjectName(objectName);
    // The body has no parent until addWidget() hands it to this group's layout.
    m_body = new QWidget;
    m_body->setObjectName(objectName + QStringLiteral("Body"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->addWidget(m_body);
    // The button is a child but is not in the layout; placeFoldButton() positions it on every
    // resize.
    m_fold = new QToolButton(this);
    m_fold->setObjectName(objectName + QStringLiteral("Fold"));
    m_fold->setAutoRaise(true);
    m_fold->setArrowType(Qt::DownArrow);
    // With TabFocus, a mouse click does not take the focus away from the body.
    m_fold->setFocusPolicy(Qt::TabFocus);
    m_fold->setFixedSize(20, 20);
    m_fold->setToolTip(QStringLiteral("Fold or unfold \"%1\".").arg(title));
    m_fold->setAccessibleName(QStringLiteral("Fold %1").arg(title));
    // It passes the current state: a folded group asks to be unfolded.
    connect(m_fold, &QToolButton::clicked, this, [this] { Q_EMIT foldRequested(m_folded); });
}

void FoldingGroup::setFolded(bool folded) {
    if (folded == m_folded)
        return;
    m_folded = folded;
    m_body->setVisible(!folded);
    m_fold->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    // updateGeometry() makes the enclosing layout ask for the size hints again, now that they have
    // changed.
    updateGeometry();
}

int FoldingGroup::foldedHeight() const {
    // The title row alone: the frame below it closes just under the title.
    return std::max(contentsMargins().top(), m_fold->height()) + 4;
}

int FoldingGroup::openFrameHeight() const {
    const QMargins frame = contentsMargins();
    const QMargins inner = layout()->contentsMargins();
    // Taking the larger value keeps the open frame at least as tall as the folded title row.
    return std::max(frame.top() + frame.bottom() + inner.top() + inner.bottom(), foldedHeight());
}

int FoldingGroup::unfoldedHeight() const {
    return openFrameHeight() + m_body->sizeHint().expandedTo(m_body->minimumSizeHint()).height();
}

int FoldingGroup::leastUnfoldedHeight() const {
    return openFrameHeight() + m_body->minimumSizeHint().expandedTo(m_body->minimumSize()).height();
}

int FoldingGroup::unfoldedMinimumWidth() const {
    const QMargins frame = contentsMargins();
    const QMargins inner = layout()->contentsMargins();
    const int body = m_body->minimumSizeHint().expandedTo(m_body->minimumSize()).width();
    const int heading = fontMetrics().horizontalAdvance(title()) + 3 * m_fold->width();
    return std::max(body + frame.left() + frame.right() + inner.left() + inner.right(), heading);
}

void FoldingGroup::resizeEvent(QResizeEvent *event) {
    QGroupBox::resizeEvent(event);
    placeFoldButton();
}

void FoldingGroup::placeFoldButton() {
    // At the end of the title row, clear of the frame's corner.
    const QSize size = m_fold->size();
    const int row = std::max(contentsMargins().top(), size.height());
    // The button sits 4 pixels inside the right edge and is centred in the row. With a width of
    // 200, a 20-pixel button and a row of 24, it lands at (176, 2).
    m_fold->setGeometry(width() - size.width() - 4, (row - size.height()) / 2, size.width(),
                        size.height());
    // raise() keeps the button above the body and the frame when they overlap.
    m_fold->raise();
}
