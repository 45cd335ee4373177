#pragma once

#include "base/ui/foldinggroup.h"
#include "conversion/ocrlanguages.h"

class OcrOption;
class QCheckBox;
class QPushButton;
class QSpinBox;
class SettingsStore;

// "Conversion": how many files convert at once, the time limit per file, the converter, whether
// pages keep their layout, OCR, and whether converted text is kept between sessions. Each is stored
// as it changes; keeping text and clearing the cache are the window's to carry out.
class ConversionPanel final : public FoldingGroup {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionPanel)

public:
    ConversionPanel(SettingsStore &settings, OcrLanguages languages, QWidget *parent = nullptr);

    OcrOption *ocrOption() const { return m_ocr; }
    bool keepsText() const;

    // Its controls in the order Tab takes them.
    QList<QWidget *> tabOrder() const;

Q_SIGNALS:
    // "Keep converted text between sessions" was ticked or unticked.
    void keepTextChanged(bool keep);
    // "Clear Cache" was pressed.
    void clearCacheRequested();

private:
    SettingsStore &m_settings;
    QSpinBox *m_jobs = nullptr;
    QSpinBox *m_limit = nullptr;
    QCheckBox *m_external = nullptr;
    QCheckBox *m_layout = nullptr;
    OcrOption *m_ocr = nullptr;
    QCheckBox *m_keep = nullptr;
    QPushButton *m_clear = nullptr;
};
