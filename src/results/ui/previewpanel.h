#pragma once

#include "base/ui/foldinggroup.h"

class QLabel;
class QStringListModel;
class QTableView;

// "Preview": the text of the file last clicked in the source list, as this program reads it,
// under a caption naming that file.
class PreviewPanel final : public FoldingGroup {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewPanel)

public:
    explicit PreviewPanel(QWidget *parent = nullptr);

    QStringListModel &model() const { return *m_model; }
    QTableView *view() const { return m_view; }
    // Shows the rows of one file, naming it above them; an empty path with no rows clears both.
    void show(const QString &path, const QStringList &rows);
    // The file whose rows are shown, empty when none is.
    QString shownPath() const { return m_path; }

private:
    QStringListModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_caption = nullptr;
    QString m_path;
};
