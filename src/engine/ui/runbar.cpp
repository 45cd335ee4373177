/*
 * Lays out the file progress bar, Stop and the page bar; both bars start at 0 of 100 with the
 * resting caption. Only the first bar is fed here: each change of ProgressModel goes through
 * throttledWhileRunning, which calls showProgress to copy the value and an elided caption.
 * throttledWhileRunning shares a single-shot 50 ms timer and a pending flag among three lambdas.
 * Outside a run every change shows at once. During a run the first change shows and starts the
 * timer, later ones only mark pending, and the timeout or a change of running state shows the
 * last.
 */
#include "engine/ui/runbar.h"

#include "base/legacynames.h"
#include "engine/progressmodel.h"
#include "engine/runcontrol.h"
#include "engine/ui/stopbutton.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Captions may hold "%", which the bar would read as a placeholder.
QString barFormat(const QString &caption) {
    QString format = caption;
    // For example "50% read" becomes "50%% read", which the bar shows as "50% read".
    return format.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

} // namespace

RunBar::RunBar(RunControl &runs, ProgressModel &progress, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RunBar"));
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(ObjectNames::ProgressBar);
    m_secondProgressBar = new QProgressBar;
    m_secondProgressBar->setObjectName(ObjectNames::SecondProgressBar);
    for (QProgressBar *bar : {m_progressBar, m_secondProgressBar}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignCenter);
        bar->setFormat(ProgressModel::restingCaption());
        bar->setMinimumWidth(120);
    }
    m_stop = makeStopButton(runs);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Stretch 3 against 2 gives the file bar the larger share of spare width.
    layout->addWidget(m_progressBar, 3);
    layout->addWidget(m_stop);
    layout->addWidget(m_secondProgressBar, 2);

    // A caption wider than the bar (a long file name) is cut in the middle and shown whole in
    // the bar's tooltip, so it never wraps onto clipped lines.
    ProgressModel *model = &progress;
    const auto showProgress = [this, model] {
        m_progressBar->setValue(model->value());
        const QString caption = model->caption();
        // The 16 px leave room for the bar's frame. A 300 px bar gives 284; any bar under 56 px
        // still gets 40.
        const int room = std::max(40, m_progressBar->width() - 16);
        const QString shown =
            m_progressBar->fontMetrics().elidedText(caption, Qt::ElideMiddle, room);
        m_progressBar->setFormat(barFormat(shown));
        // The tooltip is cleared when the caption fits, so no stale name lingers.
        m_progressBar->setToolTip(shown == caption ? QString() : caption);
    };
    connect(&progress, &ProgressModel::changed, this,
            throttledWhileRunning(runs, m_progressBar, showProgress));
}

std::function<void()> throttledWhileRunning(RunControl &runs, QObject *widget,
                                            std::function<void()> show) {
    // Parented to the widget, so the timer goes with it.
    auto *timer = new QTimer(widget);
    timer->setSingleShot(true);
    timer->setInterval(50);
    auto pending = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, widget, [timer, pending, show] {
        if (!*pending)
            return;
        *pending = false;
        show();
        // Restarting keeps shows at least 50 ms apart while changes keep coming; a timeout with
        // nothing pending lets the timer rest.
        timer->start();
    });
    // Fires both when a run starts and when it ends; flushing here shows the run's final state
    // without waiting.
    QObject::connect(&runs, &RunControl::runningChanged, widget, [timer, pending, show] {
        timer->stop();
        if (*pending) {
            *pending = false;
            show();
        }
    });
    RunControl *control = &runs;
    return [control, timer, pending, show] {
        if (!control->isRunning()) {
            show();
            return;
        }
        if (timer->isActive()) {
            *pending = true;
            return;
        }
        show();
        timer->start();
    };
}
