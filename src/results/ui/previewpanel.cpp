/*
 * Builds the folding "Preview" group: a one-column table fed by a string-list model that carries
 * its own header title, under a plain-text caption naming the shown file. The constructor joins
 * the model to the view and places the caption above it. show() replaces the rows and the caption
 * together and remembers the path, so shownPath() and the visible rows stay in step.
 */
#include "results/ui/previewpanel.h"

#include "base/legacynames.h"
#include "base/ui/reportlist.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// QStringListModel keeps no header texts; the preview list's column title lives here.
class TitledListModel final : public QStringListModel {
public:
    TitledListModel(QString title, QObject *parent)
        : QStringListModel(parent), m_title(std::move(title)) {}

    // Only the first horizontal section's display text is replaced; row numbers and other roles
    // come from the base model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
            return m_title;
        return QStringListModel::headerData(section, orientation, role);
    }

private:
    QString m_title;
};

// Shared by the constructor and by show() when it is given an empty path.
const QString NothingShown = QStringLiteral("No file previewed yet.");

} // namespace

PreviewPanel::PreviewPanel(QWidget *parent)
    : FoldingGroup(QStringLiteral("PreviewFrame"), QStringLiteral("Preview"), parent) {
    m_model = new TitledListModel(QStringLiteral("Click on file above - This is how your file "
                                                 "appears to this software"),
                                  this);
    m_view = new QTableView;
    m_view->setModel(m_model);
    setUpReportList(m_view, ObjectNames::PreviewList,
                    QStringLiteral("Move | line to right and out of window to reveal full "
                                   "names."));
    // Minimum height is two default rows plus the header, e.g. 30 * 2 + 25 = 85 pixels.
    const int row = m_view->verticalHeader()->defaultSectionSize();
    m_view->setMinimumHeight(row * 2 + m_view->horizontalHeader()->sizeHint().height());
    m_caption = new QLabel(NothingShown);
    m_caption->setObjectName(QStringLiteral("PreviewCaption"));
    m_caption->setTextFormat(Qt::PlainText);
    // A long path keeps its file name: the folder part is cut.
    m_caption->setMinimumWidth(1);
    // Ignored lets the layout squeeze the label below its text width, so a long caption never
    // widens the panel.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_caption);
    // Stretch 1 gives the table all spare height; the caption keeps its preferred height.
    layout->addWidget(m_view, 1);
}

void PreviewPanel::show(const QString &path, const QStringList &rows) {
    // Path and rows are stored before the empty check, so an empty path still replaces the rows
    // with whatever was passed.
    m_path = path;
    m_model->setStringList(rows);
    if (path.isEmpty()) {
        m_caption->setText(NothingShown);
        m_caption->setToolTip(QString());
        return;
    }
    const QFileInfo file(path);
    // E.g. "/data/in/a.pdf" gives "Showing a.pdf (in /data/in)", with backslashes on Windows.
    m_caption->setText(QStringLiteral("Showing %1 (in %2)")
                           .arg(file.fileName(), QDir::toNativeSeparators(file.path())));
    m_caption->setToolTip(QDir::toNativeSeparators(path));
}
