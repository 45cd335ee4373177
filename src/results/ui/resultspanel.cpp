#include "results/ui/resultspanel.h"

#include "base/legacynames.h"
#include "base/ui/reportlist.h"
#include "results/resulttable.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ResultsPanel::ResultsPanel(ResultTable &results, QWidget *parent) : QWidget(parent) {
    m_view = new QTableView;
    m_view->setModel(&results);
    setUpReportList(m_view, ObjectNames::ResultList,
                    QStringLiteral("Double-click item to remove it. Move | line to right and out "
                                   "of window to reveal full names."));
    const int row = m_view->verticalHeader()->defaultSectionSize();
    m_view->setMinimumHeight(row * 3 + m_view->horizontalHeader()->sizeHint().height());

    m_saveSpaced = makeCommandButton(ObjectNames::SaveSpacedButton,
                                     QStringLiteral("Save Results As Text File"));
    m_saveComma = makeCommandButton(ObjectNames::SaveCommaButton,
                                    QStringLiteral("Save As Comma Delim. Text File"));
    m_clear = makeCommandButton(ObjectNames::ClearResultsButton, QStringLiteral("Clear List"));
    m_copy = makeCommandButton(ObjectNames::CopyResultsButton,
                               QStringLiteral("Copy Results To Clipboard"));
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(m_saveSpaced, 0, 0);
    buttons->addWidget(m_saveComma, 0, 1);
    buttons->addWidget(m_clear, 1, 0);
    buttons->addWidget(m_copy, 1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
}

QList<QWidget *> ResultsPanel::tabOrder() const {
    return {m_view, m_saveSpaced, m_saveComma, m_clear, m_copy};
}
