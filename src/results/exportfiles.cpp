#include "results/exportfiles.h"

#include "app/errorreport.h"
#include "engine/progressmodel.h"
#include "engine/textfiles.h"
#include "results/eventpump.h"
#include "results/exports.h"
#include "results/resulttable.h"

#include <QSaveFile>

#include <cmath>
#include <functional>

namespace {

void openForReplacing(QSaveFile &file) {
    if (!file.open(QIODevice::WriteOnly))
        throw StepError(QStringLiteral("Cannot create the file ") + file.fileName() +
                        QStringLiteral(": ") + file.errorString());
}

// A write that fails leaves the device in error; commit() then refuses and says why.
void writeText(QSaveFile &file, const QString &text) {
    if (file.isOpen())
        file.write(text.toUtf8());
}

// True when the file was replaced; false when it was never opened (already reported).
bool commit(QSaveFile &file) {
    if (!file.isOpen())
        return false;
    if (!file.commit())
        throw StepError(QStringLiteral("Cannot write the file ") + file.fileName() +
                        QStringLiteral(": ") + file.errorString());
    return true;
}

} // namespace

QString writingFileCaption(const QString &path) {
    return QStringLiteral("Writing file: ") + fileNameOfPath(path);
}

bool saveListviewProperlySpaced(const ResultTable &table, const QString &path, ProgressModel *bar,
                                Prompts &prompts) {
    Procedure procedure(prompts,
                        ErrorReport::location(QStringLiteral("Main"),
                                              QStringLiteral("SaveListviewProperlySpaced")));
    EventPump pump;
    const QString caption = writingFileCaption(path);
    const auto show = [&](int value, const QString &text) {
        if (!bar)
            return;
        EventPump::now();
        bar->setValue(value);
        bar->setCaption(text);
        EventPump::now();
    };
    bool saved = false;
    std::vector<int> widths;
    QSaveFile file(path);

    procedure.step(1, [&] { show(1, caption); });
    procedure.step(2, [&] { widths = Exports::spacedColumnWidths(table, std::ref(pump)); });
    procedure.step(3, [&] { show(10, caption); });
    procedure.step(4, [&] { openForReplacing(file); });
    procedure.step(5, [&] { writeText(file, Exports::spacedTitleLine(table, widths)); });
    procedure.step(6, [&] { show(20, caption); });
    procedure.step(7, [&] {
        // Events let through below may remove rows; the loop stops where the table now ends.
        const int n = table.count();
        for (int i = 1; i <= n; ++i) {
            pump();
            if (i > table.count())
                break;
            const QString line = Exports::spacedRowLine(table.row(i - 1), widths);
            if (bar) {
                bar->setValue(int(std::nearbyint(double(n / 2000 + i) / n * 100.0)));
                if (i % 1000 == 0)
                    bar->setCaption(caption + QStringLiteral(" (") + QString::number(i) +
                                    QLatin1Char(')'));
            }
            writeText(file, line);
        }
    });
    procedure.step(8, [&] {
        if (!bar)
            return;
        bar->setValue(100);
        bar->setCaption(QStringLiteral("Done."));
    });
    procedure.step(9, [&] { saved = commit(file); });
    procedure.step(10, [&] {
        if (bar)
            bar->reset();
    });
    return saved;
}

bool writeCommaDelimitedFile(const ResultTable &table, const QString &path, Procedure &command) {
    QSaveFile file(path);
    QString text;
    bool saved = false;
    EventPump pump;
    command.step(5, [&] { openForReplacing(file); });
    command.step(6, [&] { text = Exports::commaDelimitedText(table, std::ref(pump)); });
    command.step(7, [&] { writeText(file, text); });
    command.step(8, [&] { saved = commit(file); });
    return saved;
}
