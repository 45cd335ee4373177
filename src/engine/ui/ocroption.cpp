/*
 * Builds the OCR row: a check box and a language list, both seeded from the settings store here
 * and written back to it when the user changes them. showState decides, from whether languages are
 * available and whether the built-in workers are chosen, whether both controls are enabled and
 * what tooltip they carry. It runs at the end of construction and again after each
 * setWorkersChosen. language() turns that state into the one answer callers read.
 */
#include "engine/ui/ocroption.h"

#include "base/legacynames.h"
#include "base/settingsstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>

OcrOption::OcrOption(SettingsStore &settings, OcrLanguages languages, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_languages(std::move(languages)) {
    m_box = new QCheckBox(QStringLiteral("Read scanned pages with OCR"));
    m_box->setObjectName(ObjectNames::OcrBox);
    // Only a stored 1 ticks the box; a missing key falls back to 0, so OCR starts off.
    m_box->setChecked(m_settings.getNumber(SettingKeys::Ocr, 0) == 1);
    m_languageList = new QComboBox;
    m_languageList->setObjectName(ObjectNames::OcrLanguageList);
    // A long language name may be cut rather than widen the window.
    m_languageList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_languageList->setMinimumContentsLength(10);
    // Each item shows a title but carries the raw language string as its data, which is what gets
    // saved and returned.
    for (const QString &language : std::as_const(m_languages.installed))
        m_languageList->addItem(ocrLanguageTitle(language), language);
    const QString stored = m_settings.get(SettingKeys::OcrLanguage);
    // A stored language no longer offered is ignored. If the default is not in the list either,
    // findData gives -1 and the first item is chosen.
    const int chosen = m_languageList->findData(
        m_languages.offers(stored) ? stored : m_languages.defaultLanguage());
    m_languageList->setCurrentIndex(std::max(0, chosen));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    layout->addWidget(m_languageList);
    layout->addStretch(1);

    connect(m_box, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.saveNumber(SettingKeys::Ocr, on ? 1 : 0); });
    // activated fires only on a user's choice, so the setCurrentIndex above does not write the
    // setting back.
    connect(m_languageList, &QComboBox::activated, this, [this] {
        m_settings.save(SettingKeys::OcrLanguage, m_languageList->currentData().toString());
    });
    // Without this call the controls would stay enabled, with no tooltip, until setWorkersChosen
    // is first called.
    showState();
}

void OcrOption::setWorkersChosen(bool workers) {
    m_workersChosen = workers;
    showState();
}

QString OcrOption::language() const {
    // A disabled box may still be ticked; it keeps that tick for when OCR becomes usable again.
    if (!m_box->isEnabled() || !m_box->isChecked())
        return {};
    return m_languageList->currentData().toString();
}

void OcrOption::showState() {
    QString tooltip =
        QStringLiteral("Pages without text of their own (scanned pages) are read by Tesseract "
                       "OCR, in the language chosen here. It takes a second or more per page: the "
                       "time limit per file may need raising for long scans.");
    // A missing Tesseract or language is explained in preference to the worker choice.
    if (!m_languages.available())
        tooltip = m_languages.problem;
    else if (!m_workersChosen)
        tooltip = QStringLiteral("OCR needs the built-in workers: untick \"Convert with pdftotext "
                                 "processes\".");
    const bool usable = m_languages.available() && m_workersChosen;
    m_box->setEnabled(usable);
    m_languageList->setEnabled(usable);
    m_box->setToolTip(tooltip);
    m_languageList->setToolTip(usable ? QStringLiteral("The language of the scanned pages.")
                                      : tooltip);
}
