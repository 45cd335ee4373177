#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The converter copy of this running instance. It lives in a folder that only this user can
// enter, together with the text files of its conversions, and goes when the instance ends.
class ConverterInstallation final {
    Q_DISABLE_COPY_MOVE(ConverterInstallation)

public:
    ConverterInstallation() = default;
    ~ConverterInstallation() { remove(); }

    // The processor's address width as text ("64" on a 64-bit build).
    static QString processorAddressWidth();
    // The resource holding the converter build for an address width: 102 for "64", else 101.
    static QString resourceFor(const QString &addressWidth);

    // Writes the matching build into the private folder unless a converter is there already.
    // Returns false when the folder or the file could not be made.
    bool install();
    // Uses an outside program in place of the embedded build (tests, packagers).
    bool useExternal(const QString &program);

    bool isInstalled() const { return m_folder != nullptr; }
    QString folder() const;
    QString converterPath() const;
    // A fresh path in the private folder for one conversion's text.
    QString newTextPath();
    // Removes the private folder and everything in it.
    void remove();

private:
    bool makeFolder();

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_external;
    quint64 m_nextJob = 0;
};
