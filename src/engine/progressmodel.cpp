/*
 * Holds the bar's caption and its value of 0 to 100, and emits changed() only when one of them
 * really changes. progressAtPoll() computes the slow feedback of a long conversion.
 */
#include "engine/progressmodel.h"

#include <algorithm>
#include <cmath>

void ProgressModel::setCaption(const QString &caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    Q_EMIT changed();
}

void ProgressModel::setValue(int value) {
    value = std::clamp(value, 0, 100);
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT changed();
}

void ProgressModel::reset() {
    setValue(0);
    setCaption(restingCaption());
}

void ProgressModel::showPoll(int pollCount, const QString &caption, int value, int fileCount) {
    const PollFeedback feedback = progressAtPoll(pollCount, caption, value, fileCount);
    if (feedback.caption)
        setCaption(*feedback.caption);
    if (feedback.value)
        setValue(*feedback.value);
}

QString ProgressModel::ocrPageCaption(int page, int pages) {
    return QStringLiteral("OCR page %1 of %2").arg(page).arg(pages);
}

// Before QuietPolls polls nothing changes. After that the caption counts the polls waited, and
// every 150 of them the value moves one step toward a cap. With value 20 and 4 files, step is
// nearbyint(2.5) = 2 and cap is nearbyint(25 + 20 - 2) = 43, so 150 polls waited show 22 and from
// 1800 on 43. With no files and value 30, step is 7 and cap 93.
PollFeedback progressAtPoll(int pollCount, const QString &caption, int value, int fileCount) {
    PollFeedback feedback;
    if (pollCount < ProgressModel::QuietPolls)
        return feedback;
    const int waited = pollCount - ProgressModel::QuietPolls;
    feedback.caption = caption + (caption.isEmpty() ? QString() : QStringLiteral(", ")) +
                       QStringLiteral("Please wait.. ") + QString::number(waited);
    if (waited % 150 != 0)
        return feedback;
    // std::nearbyint rounds halves to even under the default rounding mode.
    double step = 0;
    double cap = 0;
    if (fileCount > 0) {
        step = std::nearbyint(100.0 / fileCount / 10.0);
        cap = std::nearbyint(100.0 / fileCount + value - step);
    } else {
        step = std::nearbyint((100.0 - value) / 10.0);
        cap = 100.0 - step;
    }
    const double target = double(waited) / 150.0 * step + value;
    const double shown = target >= cap ? cap : target;
    feedback.value = std::clamp(int(shown), 0, 100);
    return feedback;
}
