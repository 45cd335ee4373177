/*
 * Creates a Stop button whose click calls RunControl::stop and whose enabled state follows
 * runningChanged, set first from isRunning.
 */
#include "engine/ui/stopbutton.h"

#include "base/legacynames.h"
#include "engine/runcontrol.h"

#include <QPushButton>

QPushButton *makeStopButton(RunControl &runs) {
    auto *stop = new QPushButton(QStringLiteral("Stop"));
    stop->setObjectName(ObjectNames::StopButton);
    // Enter in a dialog does not press Stop by itself.
    stop->setAutoDefault(false);
    stop->setEnabled(runs.isRunning());
    stop->setToolTip(QStringLiteral("Stop the extraction under way; the results so far stay."));
    QObject::connect(stop, &QPushButton::clicked, &runs, &RunControl::stop);
    QObject::connect(&runs, &RunControl::runningChanged, stop, &QPushButton::setEnabled);
    return stop;
}
