#include "base/ui/reportlist.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace {

// Ctrl+Tab leaves a list as Tab does, the way out of a control that people try when Tab is
// taken.
class ControlTabLeaves final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                key->modifiers().testFlag(Qt::ControlModifier)) {
                QKeyEvent plain(QEvent::KeyPress, key->key(),
                                key->modifiers() & ~Qt::ControlModifier);
                QCoreApplication::sendEvent(watched, &plain);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void setUpReportList(QTableView *view, const QString &objectName, const QString &tooltip) {
    view->setTabKeyNavigation(false);
    view->installEventFilter(new ControlTabLeaves(view));
    view->setObjectName(objectName);
    view->setToolTip(tooltip);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setCornerButtonEnabled(false);
    view->setShowGrid(false);
    // Paths are cut in the middle, so the file name shows; the last column takes the rest of
    // the width; the list with the focus says so.
    view->setTextElideMode(Qt::ElideMiddle);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setStyleSheet(
        QStringLiteral("QTableView:focus { border: 1px solid palette(highlight); }"));
}

QPushButton *makeCommandButton(const QString &objectName, const QString &caption) {
    auto *button = new QPushButton(caption);
    button->setObjectName(objectName);
    button->setAutoDefault(true);
    return button;
}
