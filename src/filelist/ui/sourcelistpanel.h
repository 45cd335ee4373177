#pragma once

#include <QWidget>

class QPushButton;
class SourceFileList;
class SourceListView;

// The list of PDF files with its commands beneath it, in two columns: what adds on the left,
// what removes on the right.
class SourceListPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceListPanel)

public:
    explicit SourceListPanel(SourceFileList &sources, QWidget *parent = nullptr);

    SourceListView *view() const { return m_view; }
    QPushButton *addFilesButton() const { return m_addFiles; }
    QPushButton *addFolderButton() const { return m_addFolder; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *loadSamplesButton() const { return m_loadSamples; }
    QPushButton *removeContainingButton() const { return m_removeContaining; }
    QPushButton *removeNotContainingButton() const { return m_removeNotContaining; }
    // The list, then its commands, in the order Tab takes them.
    QList<QWidget *> tabOrder() const;

private:
    SourceListView *m_view = nullptr;
    QPushButton *m_addFiles = nullptr;
    QPushButton *m_addFolder = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_loadSamples = nullptr;
    QPushButton *m_removeContaining = nullptr;
    QPushButton *m_removeNotContaining = nullptr;
};
