#pragma once

#include "engine/extractionrun.h"

#include "engine/ui/windowdialog.h"

class MainWindow;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "Extract Between": the start and end texts, the include options and the run over the main
// window's files. Made once and hidden when closed, so its inputs stay; they are also saved as
// they change and read back when it is made.
class BetweenDialog final : public WindowDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BetweenDialog)

public:
    explicit BetweenDialog(MainWindow &window);
    ~BetweenDialog() override;

    QLineEdit *text1() const { return m_text1; }
    QLineEdit *text2() const { return m_text2; }
    QCheckBox *check1() const { return m_check1; }
    QCheckBox *check2() const { return m_check2; }
    QPushButton *button(const QString &name) const;
    bool isRunning() const { return m_runInProgress; }

    // "Start Extracting".
    RunReport startExtracting();

private:
    void buildControls();
    void formLoad();

    bool m_runInProgress = false;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check2 = nullptr;
};
