/*
 * Builds the "Option" group: a command button for each way of extracting, the text fields those
 * commands read, help buttons, and four matching options, set in a grid with the commands on the
 * left. Each field and box writes to the SettingsStore as it changes, and load() reads the stored
 * values back. The save connections already exist when load() runs, so any value load() changes is
 * also written back once. The accessors read the controls at the time of the call. Enter in a
 * command's text field clicks that command when it is enabled.
 */
#include "engine/ui/extractionpanel.h"

#include "base/legacynames.h"
#include "base/settingsstore.h"
#include "base/ui/reportlist.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

ExtractionPanel::ExtractionPanel(SettingsStore &settings, QWidget *parent)
    : FoldingGroup(ObjectNames::OptionFrame, QStringLiteral("Option"), parent),
      m_settings(settings) {
    m_allLines =
        makeCommandButton(ObjectNames::AllLinesButton, QStringLiteral("Extract All Lines"));
    m_help = makeCommandButton(ObjectNames::HelpButton, QStringLiteral("Help"));
    m_containing = makeCommandButton(ObjectNames::ContainingButton,
                                     QStringLiteral("Extract All Lines Containing This Text:"));
    m_notContaining =
        makeCommandButton(ObjectNames::NotContainingButton,
                          QStringLiteral("Extract All Lines Not Contain. This Text:"));
    m_lineNumbers = makeCommandButton(ObjectNames::LineNumbersButton,
                                      QStringLiteral("Extract Lines By Number:"));
    m_lineNumbersHelp =
        makeCommandButton(ObjectNames::LineNumbersHelpButton, QStringLiteral("Help >"));
    m_between = makeCommandButton(ObjectNames::BetweenButton,
                                  QStringLiteral("Extract Between X and Y (Repeatedly)"));
    m_betweenHelp = makeCommandButton(ObjectNames::BetweenHelpButton, QStringLiteral("Help >"));
    m_textSet = makeCommandButton(ObjectNames::TextSetButton,
                                  QStringLiteral("Extract Lines Containing These Text Sets"));
    m_textSetHelp = makeCommandButton(ObjectNames::TextSetHelpButton, QStringLiteral("Help >"));
    m_containingText = new QLineEdit;
    m_containingText->setObjectName(ObjectNames::ContainingText);
    m_notContainingText = new QLineEdit;
    m_notContainingText->setObjectName(ObjectNames::NotContainingText);
    m_lineNumbersText = new QLineEdit;
    m_lineNumbersText->setObjectName(ObjectNames::LineNumbersText);
    // At least six "x" widths in the panel's font, so the fields stay usable when the window is
    // narrow; the stretching column gives them any extra width.
    for (QLineEdit *edit : {m_containingText, m_notContainingText, m_lineNumbersText})
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 6);

    // How the texts above, the text sets and the filename filters are matched.
    const auto matchBox = [](const QString &name, const QString &caption, const QString &tip) {
        auto *box = new QCheckBox(caption);
        box->setObjectName(name);
        // Each option's tip ends with the same note on which inputs it affects.
        box->setToolTip(tip + QStringLiteral(" For \"Containing\", \"Not Contain.\", the text "
                                             "sets and the filename filters."));
        return box;
    };
    m_matchCase = matchBox(ObjectNames::MatchCaseBox, QStringLiteral("Match case"),
                           QStringLiteral("Upper and lower case letters differ."));
    m_wholeWords = matchBox(ObjectNames::WholeWordsBox, QStringLiteral("Whole words"),
                            QStringLiteral("The text may not run on into a letter, digit or "
                                           "underscore on either side."));
    m_regularExpression = matchBox(
        ObjectNames::RegularExpressionBox, QStringLiteral("Regular expression"),
        QStringLiteral("The text is a regular expression (Perl syntax), such as \\d+[.,]\\d\\d."));
    m_ignoreAccents =
        matchBox(ObjectNames::IgnoreAccentsBox, QStringLiteral("Ignore accents and ligatures"),
                 QStringLiteral("\"é\" finds \"e\", \"ﬁ\" finds \"fi\", \"ß\" "
                                "finds \"ss\"."));

    // Commands in the first column, their texts beside them, help at the end of the row; the
    // matching options under the texts they change.
    auto *grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_allLines, 0, 0);
    grid->addWidget(m_help, 0, 2);
    grid->addWidget(m_containing, 1, 0);
    // The texts span columns 1 and 2 because these rows have no help button.
    grid->addWidget(m_containingText, 1, 1, 1, 2);
    grid->addWidget(m_notContaining, 2, 0);
    grid->addWidget(m_notContainingText, 2, 1, 1, 2);
    auto *matching = new QGridLayout;
    matching->setContentsMargins(0, 0, 0, 0);
    matching->setHorizontalSpacing(12);
    matching->setVerticalSpacing(2);
    matching->addWidget(m_matchCase, 0, 0);
    matching->addWidget(m_wholeWords, 0, 1);
    matching->addWidget(m_regularExpression, 1, 0);
    matching->addWidget(m_ignoreAccents, 1, 1);
    // The empty stretching column keeps the two option columns packed at the left.
    matching->setColumnStretch(2, 1);
    // Row 3 puts the options right under the two texts they change, across all three columns.
    grid->addLayout(matching, 3, 0, 1, 3);
    grid->addWidget(m_lineNumbers, 4, 0);
    // Only column 1 here, since the help button takes column 2.
    grid->addWidget(m_lineNumbersText, 4, 1);
    grid->addWidget(m_lineNumbersHelp, 4, 2);
    // These commands have no text field, so the button spans columns 0 and 1.
    grid->addWidget(m_between, 5, 0, 1, 2);
    grid->addWidget(m_betweenHelp, 5, 2);
    grid->addWidget(m_textSet, 6, 0, 1, 2);
    grid->addWidget(m_textSetHelp, 6, 2);
    // Column 1, where the texts are, takes the extra width.
    grid->setColumnStretch(1, 1);

    // Every input is written the moment it changes, so nothing needs saving at exit.
    const auto saveText = [this](QLineEdit *edit, const QString &key) {
        // The key is captured by value because the connection outlives this call.
        connect(edit, &QLineEdit::textChanged, this,
                [this, key](const QString &text) { m_settings.save(key, text); });
    };
    saveText(m_containingText, SettingKeys::ContainingText);
    saveText(m_notContainingText, SettingKeys::NotContainingText);
    saveText(m_lineNumbersText, SettingKeys::LineNumbersText);
    const auto saveCheck = [this](QCheckBox *box, const QString &key) {
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool checked) { m_settings.saveNumber(key, checked ? 1 : 0); });
    };
    saveCheck(m_matchCase, SettingKeys::MatchCase);
    saveCheck(m_wholeWords, SettingKeys::WholeWords);
    saveCheck(m_regularExpression, SettingKeys::RegularExpression);
    saveCheck(m_ignoreAccents, SettingKeys::IgnoreAccents);

    // Enter in a mode's text runs that mode.
    const auto runOnEnter = [this](QLineEdit *edit, QPushButton *run) {
        // Tied to the run button, so the connection ends with it; while a run goes on the run
        // buttons are disabled, and Enter then does nothing.
        connect(edit, &QLineEdit::returnPressed, run, [run] {
            if (run->isEnabled())
                run->click();
        });
    };
    runOnEnter(m_containingText, m_containing);
    runOnEnter(m_notContainingText, m_notContaining);
    runOnEnter(m_lineNumbersText, m_lineNumbers);
}

void ExtractionPanel::load() {
    // The texts are set before the boxes, and each one that changes is saved again through the
    // connections above.
    m_containingText->setText(m_settings.get(SettingKeys::ContainingText));
    m_notContainingText->setText(m_settings.get(SettingKeys::NotContainingText));
    m_lineNumbersText->setText(m_settings.get(SettingKeys::LineNumbersText));
    // A missing value counts as 0, and any number other than 1 leaves the box unticked.
    m_matchCase->setChecked(m_settings.getNumber(SettingKeys::MatchCase, 0) == 1);
    m_wholeWords->setChecked(m_settings.getNumber(SettingKeys::WholeWords, 0) == 1);
    m_regularExpression->setChecked(m_settings.getNumber(SettingKeys::RegularExpression, 0) == 1);
    m_ignoreAccents->setChecked(m_settings.getNumber(SettingKeys::IgnoreAccents, 0) == 1);
}

QString ExtractionPanel::containingText() const {
    // The text as typed, with no trimming; spaces at either end stay.
    return m_containingText->text();
}

QString ExtractionPanel::notContainingText() const {
    return m_notContainingText->text();
}

QString ExtractionPanel::lineNumbersText() const {
    return m_lineNumbersText->text();
}

MatchOptions ExtractionPanel::matchOptions() const {
    // Built fresh on each call, so a run gets the boxes as they are when it starts.
    MatchOptions options;
    options.matchCase = m_matchCase->isChecked();
    options.wholeWords = m_wholeWords->isChecked();
    options.regularExpression = m_regularExpression->isChecked();
    options.ignoreAccents = m_ignoreAccents->isChecked();
    return options;
}

QList<QWidget *> ExtractionPanel::tabOrder() const {
    // Tab follows the grid row by row: the matching options come after the "Not Contain." text and
    // before the line-number command.
    return {foldButton(),        m_allLines,        m_help,
            m_containing,        m_containingText,  m_notContaining,
            m_notContainingText, m_matchCase,       m_wholeWords,
            m_regularExpression, m_ignoreAccents,   m_lineNumbers,
            m_lineNumbersText,   m_lineNumbersHelp, m_between,
            m_betweenHelp,       m_textSet,         m_textSetHelp};
}
