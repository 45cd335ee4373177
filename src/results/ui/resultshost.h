#pragma once

#include "conversion/jobconversions.h"

#include <QString>

class ProgressModel;
class Prompts;
class QPushButton;
class QStringListModel;
class QTableView;
class ResultTable;
class SourceFileList;

// What the results' commands and the preview need of the window they live in.
class ResultsHost {
public:
    virtual Prompts &prompts() = 0;
    virtual ResultTable &results() = 0;
    virtual QTableView *resultView() const = 0;
    virtual ProgressModel &progress() = 0;
    // A push button of the window by its object name.
    virtual QPushButton *button(const QString &objectName) const = 0;
    // The hourglass: the busy sign that removals read.
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
    // Confirms a finished save where the user looks, without a box to dismiss.
    virtual void showSaved(const QString &message) = 0;

    // The preview: the listed files, the list a click comes from, the preview rows, whether a
    // password is asked per file, and what converts (the same as for the runs).
    virtual SourceFileList &sources() = 0;
    virtual QTableView *sourceView() const = 0;
    virtual QStringListModel &preview() = 0;
    virtual bool asksForPasswords() const = 0;
    // The page column is on: the preview marks where each page begins.
    virtual bool showsPages() const = 0;
    virtual ConverterSetup converterSetup() = 0;
    // The hourglass while a preview converts; a run's hourglass stays.
    virtual void setPreviewBusy(bool busy) = 0;

protected:
    ~ResultsHost() = default;
};
