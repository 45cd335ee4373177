/*
 * Redirects a results table's horizontal header to an identity proxy that replaces only the first
 * column's display caption, and points the header back at the table's model on destruction.
 * Changing the header's model loses section widths, so both directions record them first and
 * reapply them. The table keeps its own model and selection throughout.
 */
#include "engine/ui/resultcaption.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTableView>

#include <vector>

namespace {

// The model's header with the first column's caption replaced.
class CaptionProxy final : public QIdentityProxyModel {
public:
    void setFirstCaption(const QString &caption) {
        m_caption = caption;
        // Makes the header repaint section 0 with the new text.
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // A caption never set is null and falls through to the source model; an empty caption that
        // was set shows as empty.
        if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole &&
            !m_caption.isNull())
            return m_caption;
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QString m_caption;
};

std::vector<int> sectionSizes(const QHeaderView *header) {
    std::vector<int> sizes;
    for (int section = 0; section < header->count(); ++section)
        sizes.push_back(header->sectionSize(section));
    return sizes;
}

void restoreSizes(QHeaderView *header, const std::vector<int> &sizes) {
    // Stops at the shorter count, in case the column count changed in between.
    for (int section = 0; section < header->count() && size_t(section) < sizes.size(); ++section)
        header->resizeSection(section, sizes[size_t(section)]);
}

} // namespace

ResultCaption::ResultCaption(QTableView *view) : m_view(view) {
    // Without a view or model no proxy exists, so the destructor and setFirstCaption do nothing.
    if (!view || !view->model())
        return;
    auto *proxy = new CaptionProxy;
    // The proxy is owned here, not by a Qt parent, so it lives exactly as long as this object.
    m_proxy.reset(proxy);
    proxy->setSourceModel(view->model());
    QHeaderView *header = view->horizontalHeader();
    const std::vector<int> sizes = sectionSizes(header);
    header->setModel(proxy);
    restoreSizes(header, sizes);
}

ResultCaption::~ResultCaption() {
    // m_view is a QPointer, so a table destroyed first leaves nothing to restore.
    if (!m_proxy || !m_view)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    const std::vector<int> sizes = sectionSizes(header);
    // Each model change gives the header a selection model of its own; it shares the table's.
    QItemSelectionModel *shared = m_view->selectionModel();
    QItemSelectionModel *own = header->selectionModel();
    header->setModel(m_view->model());
    QItemSelectionModel *fresh = header->selectionModel();
    header->setSelectionModel(shared);
    // The first is the one the constructor's setModel created and the second the one just made.
    // Both are deleted unless one is the table's own, and the table's own is reattached so the
    // header follows the table's selection.
    for (QItemSelectionModel *spare : {own, fresh}) {
        if (spare && spare != shared)
            delete spare;
    }
    restoreSizes(header, sizes);
}

void ResultCaption::setFirstCaption(const QString &caption) {
    if (m_proxy)
        static_cast<CaptionProxy *>(m_proxy.get())->setFirstCaption(caption);
}
