/*
 * Drives the progress feedback during one wait. begin takes a snapshot of the caption and value,
 * poll starts the ticker, each tick passes the growing count to showPoll, and end restores the
 * caption it began with.
 */
#include "engine/conversionwait.h"

ConversionWait::ConversionWait(ProgressModel &progress, QObject *parent)
    : QObject(parent), m_progress(progress) {
    m_ticker.setInterval(ProgressModel::PollMilliseconds);
    connect(&m_ticker, &QTimer::timeout, this,
            [this] { m_progress.showPoll(++m_polls, caption(), m_value, m_fileCount); });
}

void ConversionWait::begin(int fileCount) {
    // A ticker left running from an earlier wait stops, so the new count starts at 0.
    m_ticker.stop();
    m_polls = 0;
    m_fileCount = fileCount;
    m_value = m_progress.value();
    m_caption = m_progress.caption();
    m_ocrPage.clear();
}

void ConversionWait::poll() {
    if (!m_ticker.isActive())
        m_ticker.start();
}

void ConversionWait::showOcrPage(int page, int pages) {
    m_ocrPage = ProgressModel::ocrPageCaption(page, pages);
    // Past the first polls the "Please wait.. " feedback follows, with the page in it.
    if (m_polls < ProgressModel::QuietPolls)
        m_progress.setCaption(caption());
}

void ConversionWait::end() {
    // A wait that never polled has changed nothing, so nothing needs restoring.
    if (!m_ticker.isActive())
        return;
    m_ticker.stop();
    m_progress.setCaption(m_caption.isEmpty() ? ProgressModel::restingCaption() : m_caption);
}

bool ConversionWait::hasShown() const {
    return m_ticker.isActive() && (m_polls >= ProgressModel::QuietPolls || !m_ocrPage.isEmpty());
}

QString ConversionWait::caption() const {
    if (m_ocrPage.isEmpty())
        return m_caption;
    // For example, "File 2" and a page caption give "File 2, " followed by that caption.
    return m_caption + (m_caption.isEmpty() ? QString() : QStringLiteral(", ")) + m_ocrPage;
}
