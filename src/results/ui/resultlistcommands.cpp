#include "results/ui/resultlistcommands.h"

#include "app/ui/mainwindow.h"
#include "results/resulttable.h"

#include <QPushButton>
#include <QTableView>

void connectResultListCommands(MainWindow &window) {
    QObject::connect(window.button(QStringLiteral("PushButton9")), &QPushButton::clicked, &window,
                     [&window] { window.results().clear(); });
    QObject::connect(window.resultView(), &QTableView::doubleClicked, &window,
                     [&window](const QModelIndex &index) {
                         if (window.isBusy() || !index.isValid())
                             return;
                         window.results().removeRowAt(index.row());
                     });
}
