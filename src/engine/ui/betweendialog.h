#pragma once

#include "engine/ui/windowdialog.h"

class ExtractionHost;
class ExtractionJob;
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
    explicit BetweenDialog(ExtractionHost &host);
    ~BetweenDialog() override;

    QLineEdit *startTextEdit() const { return m_startText; }
    QLineEdit *endTextEdit() const { return m_endText; }
    QCheckBox *includeStartBox() const { return m_includeStart; }
    QCheckBox *includeEndBox() const { return m_includeEnd; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QCheckBox *ignoreAccentsBox() const { return m_ignoreAccents; }
    QPushButton *button(const QString &name) const;

    // "Start Extracting": the run, started; nullptr when another run goes on.
    ExtractionJob *startExtracting();

private:
    void buildControls();
    void restoreInputs();

    QLineEdit *m_startText = nullptr;
    QLineEdit *m_endText = nullptr;
    QCheckBox *m_includeStart = nullptr;
    QCheckBox *m_includeEnd = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_ignoreAccents = nullptr;
};
