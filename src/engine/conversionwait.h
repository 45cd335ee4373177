#pragma once

#include "engine/progressmodel.h"

#include <QObject>
#include <QString>
#include <QTimer>

// The feedback while a job waits for a conversion: the caption and value the progress showed when
// the wait began, the page OCR reads once it reads one, and past the quiet polls the
// "Please wait.. " count, a poll every ProgressModel::PollMilliseconds.
class ConversionWait final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionWait)

public:
    explicit ConversionWait(ProgressModel &progress, QObject *parent = nullptr);

    // A new wait, built on what the progress shows now, for a run of fileCount files (0: one
    // file outside a run). Nothing moves until poll().
    void begin(int fileCount);
    // The polls go on (they start at the first call).
    void poll();
    // OCR has begun reading page of pages.
    void showOcrPage(int page, int pages);
    // The wait is over: the caption it began with comes back (the resting one when there was
    // none), if the wait ever showed.
    void end();
    // The wait stops where it is, its caption left as it stands.
    void stop() { m_ticker.stop(); }
    // True once the wait has said something of its own: its count, or the page OCR reads.
    bool hasShown() const;
    bool isPolling() const { return m_ticker.isActive(); }

private:
    QString caption() const;

    ProgressModel &m_progress;
    QTimer m_ticker;
    int m_polls = 0;
    int m_fileCount = 0;
    int m_value = 0;
    QString m_caption;
    QString m_ocrPage;
};
