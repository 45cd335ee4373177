/*
 * Builds the panel that holds the source file list. The view is bound to the given SourceFileList
 * and sits above six command buttons in a three-by-two grid. The panel only creates and lays out
 * these widgets; the getters hand them to code that connects their commands. tabOrder() gives its
 * own sequence, which differs from the grid's row-by-row order.
 */
#include "filelist/ui/sourcelistpanel.h"

#include "base/legacynames.h"
#include "base/ui/reportlist.h"
#include "filelist/ui/sourcelistview.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

// The view takes the list both as its model and as the list whose entries it swaps while dragging,
// so the list must outlive the panel.
SourceListPanel::SourceListPanel(SourceFileList &sources, QWidget *parent) : QWidget(parent) {
    m_view = new SourceListView;
    m_view->setSourceList(&sources);
    setUpReportList(m_view, ObjectNames::SourceList,
                    QStringLiteral("Drag and drop files here. Double-click item to remove it. Move "
                                   "| line to right and out of window to reveal full names."));
    // However small the window, the list shows a few rows.
    const int row = m_view->verticalHeader()->defaultSectionSize();
    // The minimum height is three default rows plus the header: with 30-pixel rows and a 25-pixel
    // header this is 115 pixels.
    m_view->setMinimumHeight(row * 3 + m_view->horizontalHeader()->sizeHint().height());

    m_addFiles = makeCommandButton(ObjectNames::AddFilesButton, QStringLiteral("Add PDF Files"));
    m_addFolder = makeCommandButton(ObjectNames::AddFolderButton,
                                    QStringLiteral("Add All PDF Files In Folder"));
    m_clear = makeCommandButton(ObjectNames::ClearSourcesButton, QStringLiteral("Clear List"));
    m_loadSamples = makeCommandButton(ObjectNames::LoadSamplesButton,
                                      QStringLiteral("Load Sample/Example Files"));
    m_removeContaining = makeCommandButton(ObjectNames::RemoveContainingButton,
                                           QStringLiteral("Remove Filenames Containing X"));
    m_removeNotContaining = makeCommandButton(ObjectNames::RemoveNotContainingButton,
                                              QStringLiteral("Remove Filenames Not Contain. X"));
    // The left column is add files, add folder, load samples; the right column is the two
    // remove-by-filename commands, with Clear in its bottom cell.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(m_addFiles, 0, 0);
    buttons->addWidget(m_addFolder, 1, 0);
    buttons->addWidget(m_loadSamples, 2, 0);
    buttons->addWidget(m_removeContaining, 0, 1);
    buttons->addWidget(m_removeNotContaining, 1, 1);
    buttons->addWidget(m_clear, 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // A stretch factor of 1 gives all spare height to the list, while the buttons keep their
    // preferred height.
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
}

// Tab runs down the add commands but reaches Clear before Load Samples, so it does not follow the
// grid's columns.
QList<QWidget *> SourceListPanel::tabOrder() const {
    return {m_view,        m_addFiles,         m_addFolder,          m_clear,
            m_loadSamples, m_removeContaining, m_removeNotContaining};
}
