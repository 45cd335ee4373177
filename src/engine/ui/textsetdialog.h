#pragma once

#include "engine/extractionrun.h"

#include "engine/ui/windowdialog.h"
#include <QStringList>

class MainWindow;
class QComboBox;
class QPushButton;

// "Extract Lines Containing These Text Sets": the set of texts, kept only while the program
// runs, and the run over the main window's files, which closes the dialog when it ends.
class TextSetDialog final : public WindowDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextSetDialog)

public:
    explicit TextSetDialog(MainWindow &window);
    ~TextSetDialog() override;

    QComboBox *combo1() const { return m_combo1; }
    QStringList texts() const;
    QPushButton *button(const QString &name) const;
    bool isRunning() const { return m_runInProgress; }

    // "Add Text", "Remove Selected Text", "Remove All".
    void addText();
    void removeSelectedText();
    void removeAll();
    // "Start Extracting".
    RunReport startExtracting();

private:
    void buildControls();

    bool m_runInProgress = false;
    QComboBox *m_combo1 = nullptr;
};
