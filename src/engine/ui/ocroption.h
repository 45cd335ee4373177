#pragma once

#include "conversion/ocrlanguages.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class SettingsStore;

// "Read scanned pages with OCR" and the language it reads in, kept in the settings as they
// change. Where OCR cannot run (no worker, no Tesseract, no language) the option is disabled and
// its tooltip says why; so it is while pdftotext processes convert, which have no OCR.
class OcrOption final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OcrOption)

public:
    OcrOption(SettingsStore &settings, OcrLanguages languages, QWidget *parent = nullptr);

    // Whether the built-in workers convert (false: pdftotext processes).
    void setWorkersChosen(bool workers);
    // The language scanned pages are read in: empty when the option is off or cannot be used.
    QString language() const;

    QCheckBox *box() const { return m_box; }
    QComboBox *languageList() const { return m_languageList; }

private:
    void showState();

    SettingsStore &m_settings;
    OcrLanguages m_languages;
    bool m_workersChosen = true;
    QCheckBox *m_box = nullptr;
    QComboBox *m_languageList = nullptr;
};
