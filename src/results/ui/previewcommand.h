#pragma once

#include <QObject>
#include <QPointer>

#include "engine/previewjob.h"

class QModelIndex;
class ResultsHost;

// A click on a source entry previews its text. One preview at a time: a later click cancels an
// earlier one that still converts, and its rows are the ones shown.
class PreviewCommand final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewCommand)

public:
    explicit PreviewCommand(ResultsHost &host, QObject *parent = nullptr);

    bool isPreviewing() const { return m_job != nullptr; }
    // Ends the preview under way, if any; nothing is shown for it.
    void cancel();

Q_SIGNALS:
    // The preview under way has ended, shown or cancelled.
    void idle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clicked(const QModelIndex &index);

    ResultsHost &m_host;
    QPointer<PreviewJob> m_job;
    bool m_keyPressed = false; // a key is down on the source list
};
