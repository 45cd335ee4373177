/*
 * Writes a ResultTable to a file in two formats, space-aligned or comma-delimited, through a
 * ReplacingFile. Each step runs inside a Procedure. Steps that touch the file are wrapped by
 * onFile, so a FileError is either rethrown or recorded in the caller's fileError string. A file
 * counts as saved only when commit() returns true.
 */
#include "results/exportfiles.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"
#include "engine/progressmodel.h"
#include "results/exports.h"
#include "results/replacingfile.h"
#include "results/resulttable.h"

#include <cmath>

namespace {

// A statement on the file. With fileError, the file's own failure is kept there instead of
// being reported as the statement's; the file has given up, so the later statements do nothing.
template <typename Statement> auto onFile(QString *fileError, Statement statement) {
    return [fileError, statement = std::move(statement)]() mutable {
        try {
            statement();
        } catch (const FileError &error) {
            // Without a place to record the error, it propagates to the Procedure that runs the
            // step.
            if (!fileError)
                throw;
            // Only the first error is kept, because it is the cause; later errors follow from it.
            if (fileError->isEmpty())
                *fileError = error.description();
        }
    };
}

} // namespace

QString writingFileCaption(const QString &path) {
    return QStringLiteral("Writing file: ") + fileNameOfPath(path);
}

// bar may be null, in which case no progress is shown. The returned value stays false unless step
// 9 runs and commit() returns true.
bool saveSpacedTextFile(const ResultTable &table, const QString &path, ProgressModel *bar,
                        Prompts &prompts, QString *fileError) {
    Procedure procedure(
        prompts, ErrorReport::location(ErrorLocations::SharedModule, ErrorLocations::SaveSpaced));
    const QString caption = writingFileCaption(path);
    const auto show = [&](int value, const QString &text) {
        if (!bar)
            return;
        bar->setValue(value);
        bar->setCaption(text);
    };
    bool saved = false;
    std::vector<int> widths;
    ReplacingFile file(path);

    procedure.step(1, [&] { show(1, caption); });
    procedure.step(2, [&] { widths = Exports::spacedColumnWidths(table); });
    procedure.step(3, [&] { show(10, caption); });
    procedure.step(4, onFile(fileError, [&] { file.open(); }));
    procedure.step(5,
                   onFile(fileError, [&] { file.write(Exports::spacedTitleLine(table, widths)); }));
    procedure.step(6, [&] { show(20, caption); });
    procedure.step(7, onFile(fileError, [&] {
                       const int n = table.count();
                       for (int i = 1; i <= n; ++i) {
                           const QString line =
                               Exports::spacedRowLine(table, table.row(i - 1), widths);
                           if (bar) {
                               // n / 2000 is integer division. For n = 4000, i = 1 gives 0 and i =
                               // 4000 gives round(100.05) = 100. An empty table never runs the
                               // loop, so there is no division by zero.
                               bar->setValue(int(std::nearbyint(double(n / 2000 + i) / n * 100.0)));
                               // Every thousandth row the row count is added to the caption, such
                               // as " (3000)", so long files visibly advance.
                               if (i % 1000 == 0)
                                   bar->setCaption(caption + QStringLiteral(" (") +
                                                   QString::number(i) + QLatin1Char(')'));
                           }
                           file.write(line);
                       }
                   }));
    procedure.step(8, [&] {
        if (!bar)
            return;
        bar->setValue(100);
        bar->setCaption(QStringLiteral("Done."));
    });
    procedure.step(9, onFile(fileError, [&] { saved = file.commit(); }));
    // The bar is cleared whether or not the file was saved.
    procedure.step(10, [&] {
        if (bar)
            bar->reset();
    });
    return saved;
}

// The steps are numbered 5 to 8 within the caller's Procedure, so reports from here carry the
// caller's location. The returned value stays false unless commit() returns true.
bool writeCommaDelimitedFile(const ResultTable &table, const QString &path, Procedure &command,
                             QString *fileError) {
    ReplacingFile file(path);
    QString text;
    bool saved = false;
    command.step(5, onFile(fileError, [&] { file.open(); }));
    command.step(6, [&] { text = Exports::commaDelimitedText(table); });
    command.step(7, onFile(fileError, [&] { file.write(text); }));
    command.step(8, onFile(fileError, [&] { saved = file.commit(); }));
    return saved;
}
