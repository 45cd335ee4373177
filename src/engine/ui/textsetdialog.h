#pragma once

#include "engine/ui/windowdialog.h"

#include <QStringList>

#include <memory>

class ExtractionHost;
class ExtractionJob;
class QComboBox;
class QPushButton;
class ResultCaption;

// "Extract Lines Containing These Text Sets": the set of texts, kept only while the program
// runs, and the run over the main window's files, which closes the dialog when it ends.
class TextSetDialog final : public WindowDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextSetDialog)

public:
    explicit TextSetDialog(ExtractionHost &host);
    ~TextSetDialog() override;

    QComboBox *textSetBox() const { return m_texts; }
    QStringList texts() const;
    QPushButton *button(const QString &name) const;

    // "Add Text", "Remove Selected Text", "Remove All".
    void addText();
    void removeSelectedText();
    void removeAll();
    // "Start Extracting": the run, started; nullptr when another run goes on.
    ExtractionJob *startExtracting();

private:
    void buildControls();
    // A run that got past "No files added." gives the column its label back and closes the dialog.
    void runFinished(bool closeNow);

    QComboBox *m_texts = nullptr;
    // The results' first column names the file being read while a run goes on.
    std::shared_ptr<std::unique_ptr<ResultCaption>> m_caption;
};
