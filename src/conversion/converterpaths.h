#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Where the converter program is, and the private folder of this running instance that holds
// the text files of its conversions: only this user can enter it, and it goes when the instance
// ends.
class ConverterPaths final {
    Q_DISABLE_COPY_MOVE(ConverterPaths)

public:
    ConverterPaths() = default;
    ~ConverterPaths() { remove(); }

    // The system's pdftotext: where it was found when Tessaline was built, else on the PATH;
    // empty when there is none.
    static QString systemConverter();

    // Makes the private folder and finds the system's converter. False when either is missing;
    // problem() then says which (the folder may still be there for the workers).
    bool locate();
    // Uses another program that takes pdftotext's arguments (tests, packagers).
    bool useProgram(const QString &program);
    QString problem() const { return m_problem; }

    bool hasFolder() const { return m_folder != nullptr; }
    QString folder() const;
    QString converterPath() const { return m_converter; }
    // A fresh path in the private folder for one conversion's text.
    QString newTextPath();
    // Removes the private folder and everything in it.
    void remove();

private:
    bool makeFolder();

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_converter;
    QString m_problem;
    quint64 m_nextJob = 0;
};
