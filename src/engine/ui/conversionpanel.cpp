/*
 * Builds the "Conversion" group's controls from the stored conversion settings, writes each change
 * back to the SettingsStore at once, and lays the controls out in short rows. The converter box
 * also drives the OCR option, which is offered only when the workers convert. Ticking the
 * keep-text box and pressing Clear Cache go out as signals, so whoever connects to them does the
 * keeping and clearing. tabOrder() gives the Tab sequence, including the OCR option's inner
 * controls.
 */
#include "engine/ui/conversionpanel.h"

#include "base/legacynames.h"
#include "base/settingsstore.h"
#include "base/ui/reportlist.h"
#include "conversion/conversionsettings.h"
#include "conversion/textcache.h"
#include "engine/ui/ocroption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

ConversionPanel::ConversionPanel(SettingsStore &settings, OcrLanguages languages, QWidget *parent)
    : FoldingGroup(QStringLiteral("ConversionFrame"), QStringLiteral("Conversion"), parent),
      m_settings(settings) {
    // Read once here; after this the controls hold the current values and save them through the
    // connections below.
    const ConversionSettings stored = storedConversionSettings(m_settings);
    m_jobs = new QSpinBox;
    m_jobs->setObjectName(ObjectNames::FilesAtOnce);
    // The range is set before the value because setValue clamps to the current range; a stored
    // value outside JobsRange ends up at the nearest bound.
    m_jobs->setRange(ConversionSettings::JobsRange.minimum, ConversionSettings::JobsRange.maximum);
    m_jobs->setValue(stored.jobs);
    m_jobs->setToolTip(QStringLiteral("How many files are converted at the same time."));
    m_limit = new QSpinBox;
    m_limit->setObjectName(ObjectNames::TimeLimit);
    m_limit->setRange(ConversionSettings::TimeLimitRange.minimum,
                      ConversionSettings::TimeLimitRange.maximum);
    m_limit->setSuffix(QStringLiteral(" s"));
    // The special text shows whenever the box is at its minimum, so the lowest time limit reads
    // "none" instead of a number.
    m_limit->setSpecialValueText(QStringLiteral("none"));
    m_limit->setValue(stored.timeLimitSeconds);
    m_limit->setToolTip(QStringLiteral("A file whose conversion takes longer is skipped and named "
                                       "at the end."));
    m_external = new QCheckBox(QStringLiteral("Convert with pdftotext processes"));
    m_external->setObjectName(ObjectNames::UsePdftotext);
    // Any stored converter other than Pdftotext leaves the box unticked, which means the workers.
    m_external->setChecked(stored.converter == ConversionSettings::Converter::Pdftotext);
    m_external->setToolTip(QStringLiteral("Slower; for comparison or when the built-in workers "
                                          "cannot start."));
    // These connections come after the stored values are set, so filling the controls writes
    // nothing back.
    connect(m_jobs, &QSpinBox::valueChanged, this,
            [this](int value) { m_settings.saveNumber(SettingKeys::Jobs, value); });
    connect(m_limit, &QSpinBox::valueChanged, this,
            [this](int value) { m_settings.saveNumber(SettingKeys::TimeLimit, value); });
    connect(m_external, &QCheckBox::toggled, this, [this](bool on) {
        // Saved as a name, unlike the other boxes, which are saved as 1 or 0.
        m_settings.save(SettingKeys::Converter,
                        on ? QStringLiteral("pdftotext") : QStringLiteral("workers"));
    });
    m_layout = new QCheckBox(QStringLiteral("Keep the page layout (columns side by side)"));
    m_layout->setObjectName(ObjectNames::KeepPageLayoutBox);
    m_layout->setChecked(stored.layout);
    m_layout->setToolTip(QStringLiteral(
        "For tables, invoices and price lists: each printed row comes as one line, its columns "
        "spaced as on the page. Leave it off for running text set in several columns, whose "
        "lines it would join across the columns."));
    connect(m_layout, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.saveNumber(SettingKeys::KeepPageLayout, on ? 1 : 0); });
    // OCR runs in the workers: pdftotext processes read no scanned page.
    m_ocr = new OcrOption(m_settings, std::move(languages));
    // Set by hand because toggled fires only on later changes; without this a stored pdftotext
    // choice would leave OCR offered until the box is clicked.
    m_ocr->setWorkersChosen(!m_external->isChecked());
    // With m_ocr as context, the connection ends if the OCR option goes before the box.
    connect(m_external, &QCheckBox::toggled, m_ocr,
            [this](bool on) { m_ocr->setWorkersChosen(!on); });

    m_keep = new QCheckBox(QStringLiteral("Keep converted text between sessions"));
    m_keep->setObjectName(ObjectNames::KeepConvertedTextBox);
    m_keep->setChecked(stored.keepText);
    // The folder and the stored size limit are put into the tip once, when the panel is made.
    m_keep->setToolTip(QStringLiteral("The text of each PDF read without a password is kept in %1 "
                                      "(at most %2 MB, the texts used longest ago go first), so a "
                                      "later run over the same files converts nothing.")
                           .arg(TextCache::defaultDiskFolder())
                           .arg(stored.cacheLimitMegabytes));
    m_clear = makeCommandButton(ObjectNames::ClearCacheButton, QStringLiteral("Clear Cache"));
    m_clear->setToolTip(QStringLiteral("Removes the converted text kept so far."));
    // The setting is stored before the signal goes out, so a receiver that reads it already finds
    // the new value.
    connect(m_keep, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.saveNumber(SettingKeys::KeepConvertedText, on ? 1 : 0);
        Q_EMIT keepTextChanged(on);
    });
    // Passed on unchanged; the panel clears nothing itself.
    connect(m_clear, &QPushButton::clicked, this, &ConversionPanel::clearCacheRequested);

    // Short rows: the numbers, the converter, the layout, OCR, the cache.
    const auto row = [](std::initializer_list<QWidget *> widgets) {
        // The widgets sit at the left, and the stretch takes the rest of the width so they do not
        // spread out.
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        for (QWidget *widget : widgets)
            line->addWidget(widget);
        line->addStretch(1);
        return line;
    };
    // Zero margins keep the rows flush with the group's edges.
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The labels get their parent from the layout, so they need no members; nothing reads them
    // later.
    layout->addLayout(row({new QLabel(QStringLiteral("Files at once:")), m_jobs,
                           new QLabel(QStringLiteral("Time limit per file:")), m_limit}));
    layout->addWidget(m_external);
    layout->addWidget(m_layout);
    layout->addWidget(m_ocr);
    layout->addLayout(row({m_keep, m_clear}));
}

// Reads the box, which matches the stored setting because each toggle saves it.
bool ConversionPanel::keepsText() const {
    return m_keep->isChecked();
}

// The OCR option gives its box and language list, not itself, so Tab steps through its inner
// controls in turn.
QList<QWidget *> ConversionPanel::tabOrder() const {
    return {foldButton(),          m_jobs, m_limit, m_external, m_layout, m_ocr->box(),
            m_ocr->languageList(), m_keep, m_clear};
}
