#pragma once

#include "base/textmatching.h"
#include "base/ui/foldinggroup.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class SettingsStore;

// "Option": the ways to extract, each command before its text, the help on them, and how the
// texts match. Its inputs are stored the moment they change and read back by load().
class ExtractionPanel final : public FoldingGroup {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractionPanel)

public:
    explicit ExtractionPanel(SettingsStore &settings, QWidget *parent = nullptr);

    // Sets the inputs as they were stored.
    void load();

    QPushButton *allLinesButton() const { return m_allLines; }
    QPushButton *helpButton() const { return m_help; }
    QPushButton *containingButton() const { return m_containing; }
    QPushButton *notContainingButton() const { return m_notContaining; }
    QPushButton *lineNumbersButton() const { return m_lineNumbers; }
    QPushButton *lineNumbersHelpButton() const { return m_lineNumbersHelp; }
    QPushButton *betweenButton() const { return m_between; }
    QPushButton *betweenHelpButton() const { return m_betweenHelp; }
    QPushButton *textSetButton() const { return m_textSet; }
    QPushButton *textSetHelpButton() const { return m_textSetHelp; }

    QString containingText() const;
    QString notContainingText() const;
    QString lineNumbersText() const;
    // How "Containing", "Not Contain.", the text sets and the filename filters match.
    MatchOptions matchOptions() const;

    // Its controls in the order Tab takes them.
    QList<QWidget *> tabOrder() const;

private:
    SettingsStore &m_settings;
    QPushButton *m_allLines = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_containing = nullptr;
    QPushButton *m_notContaining = nullptr;
    QPushButton *m_lineNumbers = nullptr;
    QPushButton *m_lineNumbersHelp = nullptr;
    QPushButton *m_between = nullptr;
    QPushButton *m_betweenHelp = nullptr;
    QPushButton *m_textSet = nullptr;
    QPushButton *m_textSetHelp = nullptr;
    QLineEdit *m_containingText = nullptr;
    QLineEdit *m_notContainingText = nullptr;
    QLineEdit *m_lineNumbersText = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QCheckBox *m_regularExpression = nullptr;
    QCheckBox *m_ignoreAccents = nullptr;
};
