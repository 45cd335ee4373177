/*
 * Builds four check boxes in the folding group's body and ties three of them to setting keys, each
 * written as 1 or 0 when toggled. "Keep duplicate results" has no key, so it is neither saved nor
 * loaded. The constructor leaves every box unticked: load() must be called to apply the stored
 * choices. The query methods read the boxes directly.
 */
#include "engine/ui/resultoptionspanel.h"

#include "base/legacynames.h"
#include "base/settingsstore.h"

#include <QCheckBox>
#include <QToolButton>
#include <QVBoxLayout>

ResultOptionsPanel::ResultOptionsPanel(SettingsStore &settings, QWidget *parent)
    : FoldingGroup(ObjectNames::ResultsOptionFrame, QStringLiteral("Results Option"), parent),
      m_settings(settings) {
    m_sourceColumn = new QCheckBox(QStringLiteral("Show source filename next to extracted text"));
    m_sourceColumn->setObjectName(ObjectNames::SourceColumnBox);
    m_pageColumn = new QCheckBox(QStringLiteral("Show page number next to extracted text"));
    m_pageColumn->setObjectName(ObjectNames::PageColumnBox);
    m_passwordPrompt = new QCheckBox(
        QStringLiteral("Prompt for password because PDF files are password protected"));
    m_passwordPrompt->setObjectName(ObjectNames::PasswordPromptBox);
    m_keepDuplicates = new QCheckBox(QStringLiteral("Keep duplicate results"));
    m_keepDuplicates->setObjectName(ObjectNames::KeepDuplicatesBox);
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QCheckBox *box : {m_sourceColumn, m_pageColumn, m_passwordPrompt, m_keepDuplicates})
        layout->addWidget(box);

    // key is captured by value because the inner lambda outlives this call.
    const auto saveCheck = [this](QCheckBox *box, const QString &key) {
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool checked) { m_settings.saveNumber(key, checked ? 1 : 0); });
    };
    saveCheck(m_sourceColumn, SettingKeys::SourceColumn);
    saveCheck(m_passwordPrompt, SettingKeys::PasswordPrompt);
    saveCheck(m_pageColumn, SettingKeys::PageColumn);
}

// Ticking a box emits toggled, which writes the same value back to the store. Only a stored 1
// ticks; a missing key reads as 0.
void ResultOptionsPanel::load() {
    m_sourceColumn->setChecked(m_settings.getNumber(SettingKeys::SourceColumn, 0) == 1);
    m_passwordPrompt->setChecked(m_settings.getNumber(SettingKeys::PasswordPrompt, 0) == 1);
    m_pageColumn->setChecked(m_settings.getNumber(SettingKeys::PageColumn, 0) == 1);
}

bool ResultOptionsPanel::showsSources() const {
    return m_sourceColumn->isChecked();
}

bool ResultOptionsPanel::showsPages() const {
    return m_pageColumn->isChecked();
}

bool ResultOptionsPanel::asksForPasswords() const {
    return m_passwordPrompt->isChecked();
}

bool ResultOptionsPanel::keepsDuplicates() const {
    return m_keepDuplicates->isChecked();
}

// The fold button comes first, so Tab reaches the group's header before its boxes.
QList<QWidget *> ResultOptionsPanel::tabOrder() const {
    return {foldButton(), m_sourceColumn, m_pageColumn, m_passwordPrompt, m_keepDuplicates};
}
