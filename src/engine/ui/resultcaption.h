#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class QHeaderView;
class QIdentityProxyModel;
class QTableView;

// Shows another caption over the first column of a results view for as long as it lives, then
// gives the column its label back. Only the view's header is redirected: the rows, their model
// and the selection stay as they are.
class ResultCaption final {
    Q_DISABLE_COPY_MOVE(ResultCaption)

public:
    explicit ResultCaption(QTableView *view);
    ~ResultCaption();

    void setFirstCaption(const QString &caption);

private:
    QPointer<QTableView> m_view;
    std::unique_ptr<QIdentityProxyModel> m_proxy;
};
