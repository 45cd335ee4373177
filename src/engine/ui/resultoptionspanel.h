#pragma once

#include "base/ui/foldinggroup.h"

class QCheckBox;
class SettingsStore;

// "Results Option": what a run's rows show beside the text, whether it asks for passwords and
// whether it keeps duplicate rows. The choices are stored as they change, except "Keep
// duplicate results", which starts unticked every time.
class ResultOptionsPanel final : public FoldingGroup {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultOptionsPanel)

public:
    explicit ResultOptionsPanel(SettingsStore &settings, QWidget *parent = nullptr);

    // Sets the choices as they were stored.
    void load();

    bool showsSources() const;
    bool showsPages() const;
    bool asksForPasswords() const;
    bool keepsDuplicates() const;

    // Its controls in the order Tab takes them.
    QList<QWidget *> tabOrder() const;

private:
    SettingsStore &m_settings;
    QCheckBox *m_sourceColumn = nullptr;
    QCheckBox *m_pageColumn = nullptr;
    QCheckBox *m_passwordPrompt = nullptr;
    QCheckBox *m_keepDuplicates = nullptr;
};
