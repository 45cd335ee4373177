#include "results/ui/previewcommand.h"

#include "app/errorreport.h"
#include "app/ui/mainwindow.h"
#include "filelist/sourcefilelist.h"
#include "results/eventpump.h"
#include "results/preview.h"

#include <QCheckBox>
#include <QStringListModel>
#include <QTableView>

#include <memory>

namespace {

// A click while an earlier preview still converts: the later click is the one shown.
void previewClicked(MainWindow &window, const QModelIndex &index, int &latest) {
    Procedure command(window.prompts(), ErrorReport::location(QStringLiteral("Form1"),
                                                              QStringLiteral("ListView1_Click")));
    const int click = ++latest;
    const bool wasBusy = window.isBusy();
    QString path;
    FilePreview preview;
    bool selected = false;

    command.step(1, [&] {});
    if (window.sources().count() == 0)
        return;
    command.step(2, [&] {
        window.setBusy(true);
        EventPump::now();
    });
    command.step(3, [&] { window.preview().setStringList({}); });
    command.step(4, [&] {
        if (!index.isValid() || index.row() >= window.sources().count())
            return;
        path = window.sources().entry(index.row() + 1);
        selected = true;
    });
    if (selected) {
        preview = previewPdf(command, window.conversion(), path, window.check1()->isChecked(),
                             &window.progress());
        if (click == latest)
            window.preview().setStringList(preview.rows);
    }
    // An extraction run under way keeps its hourglass.
    command.step(10, [&] { window.setBusy(wasBusy); });
}

} // namespace

void connectPreviewCommand(MainWindow &window) {
    auto latest = std::make_shared<int>(0);
    QObject::connect(
        window.sourceView(), &QTableView::clicked, &window,
        [&window, latest](const QModelIndex &index) { previewClicked(window, index, *latest); });
}
