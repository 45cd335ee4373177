// The installed tree: `cmake --install` of this build into a fresh prefix lays every file in its
// place, the programs run from there find their worker and samples, both tell their version, and
// the manual page and bash completion of tessaline-cli cover every option it has.
#include "base/installpaths.h"
#include "base/settingsstore.h"
#include "earliersettings.h"
#include "filelist/samplefiles.h"
#include "filelist/sourcefilelist.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Installs this build with `cmake --install` into a fresh temporary prefix in initTestCase, and
// every other test inspects or runs that installed tree. run starts a program and gathers its exit
// status and output in a Ran, whose status stays -1 unless the program exits normally within the
// wait. completions sources the installed bash completion script and returns what it offers, and
// tableOf reads a table from the README's markdown. Two tests move part of the tree away and put
// it back with scope guards, so the tests after them see the tree as installed.
struct Ran {
    int status = -1;
    QString out;
    QString err;
};

// Waits up to 120 seconds. On a timeout or a crash it returns with status -1 and no output, which
// every status check treats as failure.
Ran run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return ran;
    ran.status = process.exitCode();
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

QString readText(const QString &path) {
    QFile file(path);
    // An unreadable file gives an empty string; readmeTablesAgreeWithTheManualPages checks for
    // that before comparing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the completion offers for the words typed so far (the last one being completed).
QStringList completions(const QString &script, const QStringList &words) {
    // Each word is put in single quotes, so an empty word stays an element of COMP_WORDS.
    QStringList quoted;
    for (const QString &word : words)
        quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    // COMP_WORDS starts with the program name, so words.size() is the index of the last word. For
    // {"--mode", ""} that gives COMP_WORDS=(tessaline-cli '--mode' '') and COMP_CWORD=2, which
    // completes the empty word. _tessaline_cli must be defined by the sourced script.
    const QString command = QStringLiteral(". '%1'; COMP_WORDS=(tessaline-cli %2); "
                                           "COMP_CWORD=%3; _tessaline_cli; "
                                           "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                .arg(script, quoted.join(QLatin1Char(' ')))
                                .arg(words.size());
    QStringList offered = run(QStringLiteral("bash"), {QStringLiteral("-c"), command})
                              .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorted so the result can be compared with a sorted list, whatever order the script gives.
    offered.sort();
    return offered;
}

// The samples "Load Sample/Example Files" adds for the program in bin, sorted.
QStringList samplesAddedFrom(const QString &bin) {
    SourceFileList list;
    // bin is the folder of the program, from which SampleFiles finds the samples.
    SampleFiles::addTo(list, bin);
    QStringList added = list.paths();
    added.sort();
    return added;
}

// The five samples expected both in the installed tree and in the build's Samples folder.
const QStringList SampleNames{
    QStringLiteral("customer-record-1.pdf"), QStringLiteral("customer-record-2.pdf"),
    QStringLiteral("invoices.pdf"), QStringLiteral("order-notes.pdf"), QStringLiteral("poem.pdf")};

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The later tests all depend on this install succeeding; on failure, its stderr is shown.
        const Ran installed = run(QStringLiteral(TESSALINE_CMAKE),
                                  {QStringLiteral("--install"), QStringLiteral(TESSALINE_BUILD_DIR),
                                   QStringLiteral("--prefix"), prefix()});
        QVERIFY2(installed.status == 0, qPrintable(installed.err));
    }

    void laysOutEveryFileInItsPlace() {
        QStringList files;
        // Hidden and system files are listed too, so any stray file fails the exact comparison
        // below.
        QDirIterator it(prefix(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(prefix().size() + 1);
        files.sort();
        QStringList expected{
            QStringLiteral("bin/tessaline"),
            QStringLiteral("bin/tessaline-cli"),
            QStringLiteral("libexec/tessaline/tessaline-convert"),
            QStringLiteral("share/applications/tessaline.desktop"),
            QStringLiteral("share/bash-completion/completions/tessaline-cli"),
            QStringLiteral("share/icons/hicolor/256x256/apps/tessaline.png"),
            QStringLiteral("share/icons/hicolor/scalable/apps/tessaline.svg"),
            QStringLiteral("share/man/man1/tessaline-cli.1"),
            QStringLiteral("share/man/man1/tessaline.1"),
            QStringLiteral("share/metainfo/org.merrowind.tessaline.metainfo.xml"),
        };
        for (const QString &name : SampleNames)
            expected << QStringLiteral("share/tessaline/Samples/") + name;
        expected.sort();
        QCOMPARE(files, expected);
        for (const QString &program :
             {QStringLiteral("bin/tessaline"), QStringLiteral("bin/tessaline-cli"),
              QStringLiteral("libexec/tessaline/tessaline-convert")})
            QVERIFY2(QFileInfo(path(program)).isExecutable(), qPrintable(program));
        const QString entry =
            readText(path(QStringLiteral("share/applications/tessaline.desktop")));
        // The newlines on both sides ensure that Exec is a whole line with exactly this value.
        QVERIFY(entry.contains(QStringLiteral("\nExec=tessaline %F\n")));
        QVERIFY(entry.contains(QStringLiteral("\nMimeType=application/pdf;")));
    }

    void installedProgramsFindTheirWorkerAndSamples() {
        const QString bin = path(QStringLiteral("bin"));
        const QString samples = path(QStringLiteral("share/tessaline/Samples"));
        // Both paths are derived from the bin folder alone, so they follow the tree wherever it is
        // installed.
        QCOMPARE(InstallPaths::workerProgram(bin),
                 path(QStringLiteral("libexec/tessaline/tessaline-convert")));
        QCOMPARE(InstallPaths::samplesFolder(bin), samples);

        // The window adds the installed samples, found from its own folder.
        QStringList expected;
        for (const QString &name : SampleNames)
            expected << samples + QLatin1Char('/') + name;
        QCOMPARE(samplesAddedFrom(bin), expected);

        // Workers named: the run fails unless the installed worker runs.
        const Ran ran = run(path(QStringLiteral("bin/tessaline-cli")),
                            {QStringLiteral("--converter"), QStringLiteral("workers"),
                             QStringLiteral("--source-column"), QStringLiteral("--mode"),
                             QStringLiteral("containing"), QStringLiteral("--text"),
                             QStringLiteral("overdue"), samples});
        // On failure, the CLI's stderr is shown.
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        const QStringList rows = ran.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!rows.isEmpty());
        for (const QString &row : rows)
            QVERIFY2(row.startsWith(samples + QStringLiteral("/invoices.pdf\t")) &&
                         row.contains(QStringLiteral("Overdue")),
                     qPrintable(row));
    }

    // A tree moved after it was installed finds its own samples, whatever list an earlier
    // version kept in the settings from another tree (here, the build's).
    void aMovedTreeFindsItsOwnSamples() {
        const QString moved = m_dir.filePath(QStringLiteral("moved"));
        // The whole prefix is renamed. The guard puts it back even when a check below returns
        // early, so later tests find it.
        QVERIFY(QDir().rename(prefix(), moved));
        const auto restore = qScopeGuard([&] { QDir().rename(moved, prefix()); });
        SettingsStore settings;
        QStringList built;
        for (const QString &name : SampleNames)
            built << QStringLiteral(TESSALINE_BUILD_DIR "/src/Samples/") + name;
        // A snapshot of the kind an earlier version kept is saved, listing the build's sample
        // paths; the moved tree must ignore those paths.
        settings.save(SettingKeys::Snapshot, EarlierSettings::sampleSnapshot(built));

        const QString bin = moved + QStringLiteral("/bin");
        QStringList expected;
        for (const QString &name : SampleNames)
            expected << moved + QStringLiteral("/share/tessaline/Samples/") + name;
        QCOMPARE(samplesAddedFrom(bin), expected);
        // The folder is worked out from the moved bin, not taken from the saved settings.
        QCOMPARE(SampleFiles::folder(bin), moved + QStringLiteral("/share/tessaline/Samples"));
    }

    void namedWorkersThatAreMissingStopTheProgram() {
        const QString worker = path(QStringLiteral("libexec/tessaline/tessaline-convert"));
        const QString away = m_dir.filePath(QStringLiteral("tessaline-convert"));
        // The worker is renamed out of libexec and restored by the guard, even when a check fails.
        QVERIFY(QFile::rename(worker, away));
        const auto restore = qScopeGuard([&] { QFile::rename(away, worker); });
        const QStringList arguments{QStringLiteral("--mode"), QStringLiteral("containing"),
                                    QStringLiteral("--text"), QStringLiteral("overdue"),
                                    path(QStringLiteral("share/tessaline/Samples"))};

        const Ran named =
            run(path(QStringLiteral("bin/tessaline-cli")),
                QStringList{QStringLiteral("--converter"), QStringLiteral("workers")} + arguments);
        // Asking for workers by name when the worker is missing stops the run with status 1 before
        // any row is printed.
        QCOMPARE(named.status, 1);
        QCOMPARE(named.out, QString());
        QVERIFY2(named.err.contains(QStringLiteral("tessaline-convert was not found")),
                 qPrintable(named.err));

        // Not named, pdftotext processes take their place.
        const Ran fallback = run(path(QStringLiteral("bin/tessaline-cli")), arguments);
        QVERIFY2(fallback.status == 0, qPrintable(fallback.err));
        QVERIFY(fallback.out.contains(QStringLiteral("Overdue")));
    }

    void bothProgramsTellTheirVersion() {
        for (const QString &program :
             {QStringLiteral("tessaline"), QStringLiteral("tessaline-cli")}) {
            const Ran ran =
                run(path(QStringLiteral("bin/") + program), {QStringLiteral("--version")});
            QCOMPARE(ran.status, 0);
            // Output is the program's name, a space, the version and a newline, with nothing on
            // stderr.
            QCOMPARE(ran.out, program + QStringLiteral(" " TESSALINE_VERSION "\n"));
            QCOMPARE(ran.err, QString());
        }
        // The version must be three numbers, such as "1.2.3".
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(QStringLiteral(TESSALINE_VERSION))
                    .hasMatch());
    }

    void manualAndCompletionCoverEveryOption() {
        const Ran help = run(path(QStringLiteral("bin/tessaline-cli")), {QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QStringList options;
        // Matches help lines indented by two spaces, skips short forms such as "-h, " and captures
        // the long option. For example, "  -h, --help" gives "--help".
        const QRegularExpression listed(QStringLiteral("^  (?:-\\S+, )*(--[a-z-]+)"),
                                        QRegularExpression::MultilineOption);
        for (auto it = listed.globalMatch(help.out); it.hasNext();)
            options << it.next().captured(1);
        options.sort();
        QVERIFY(options.contains(QStringLiteral("--version")));
        QVERIFY(options.contains(QStringLiteral("--converter-program")));

        // In roff, each "-" of an option is written "\-".
        const QString manual = readText(path(QStringLiteral("share/man/man1/tessaline-cli.1")));
        for (const QString &option : options) {
            QString roff = option;
            // For example, "--mode" becomes "\-\-mode".
            roff.replace(QLatin1Char('-'), QStringLiteral("\\-"));
            // The lookahead rejects a match followed by a letter or "\-", so "--converter" is not
            // found inside "--converter-program".
            const QRegularExpression named(QRegularExpression::escape(roff) +
                                           QStringLiteral("(?![a-z]|\\\\-)"));
            QVERIFY2(manual.contains(named), qPrintable(option));
        }

        const QString script =
            path(QStringLiteral("share/bash-completion/completions/tessaline-cli"));
        // "--" must offer exactly the options shown by --help, no more and no fewer.
        QCOMPARE(completions(script, {QStringLiteral("--")}), options);
        QCOMPARE(completions(script, {QStringLiteral("--mode"), QString()}),
                 (QStringList{QStringLiteral("all"), QStringLiteral("between"),
                              QStringLiteral("containing"), QStringLiteral("not-containing"),
                              QStringLiteral("numbers"), QStringLiteral("text-set")}));
        // "=" is given as its own word, the way bash splits "--converter=" into words; the values
        // after the "=" are completed.
        QCOMPARE(completions(script, {QStringLiteral("--converter"), QStringLiteral("=")}),
                 (QStringList{QStringLiteral("pdftotext"), QStringLiteral("workers")}));
    }

    // The README's tables of options, keys and exit statuses agree with the programs and with
    // the manual pages.
    void readmeTablesAgreeWithTheManualPages() {
        const QString readme = readText(QStringLiteral(TESSALINE_SOURCE_DIR "/README.md"));
        const QString cliManual = readText(path(QStringLiteral("share/man/man1/tessaline-cli.1")));
        const QString windowManual = readText(path(QStringLiteral("share/man/man1/tessaline.1")));
        QVERIFY(!readme.isEmpty() && !cliManual.isEmpty() && !windowManual.isEmpty());

        const Ran help = run(path(QStringLiteral("bin/tessaline-cli")), {QStringLiteral("--help")});
        // The Options table rows are joined into one text so that each option can be searched for
        // anywhere in the table.
        const QString options = tableOf(readme, QStringLiteral("Options")).join(QLatin1Char('\n'));
        const QRegularExpression listed(QStringLiteral("^  (?:-\\S+, )*(--[a-z-]+)"),
                                        QRegularExpression::MultilineOption);
        int count = 0;
        for (auto it = listed.globalMatch(help.out); it.hasNext(); ++count) {
            const QString option = it.next().captured(1);
            // Each option must follow a backtick and must not be followed by a letter or hyphen,
            // so that a longer option does not match a shorter one.
            QVERIFY2(options.contains(QRegularExpression(QStringLiteral("`") +
                                                         QRegularExpression::escape(option) +
                                                         QStringLiteral("(?![a-z-])"))),
                     qPrintable(option));
        }
        // More than 30 options guards against a help format the regular expression no longer
        // matches, which would make the loop above check nothing.
        QVERIFY(count > 30);

        QStringList readmeKeys;
        for (const QString &row : tableOf(readme, QStringLiteral("Keys")))
            readmeKeys << row.section(QLatin1Char('|'), 1, 1).trimmed().split(QStringLiteral(", "));
        QStringList manualKeys;
        // A roff entry is a ".TP" line followed by ".B name"; a name may list several keys
        // separated by ", ".
        const QRegularExpression keyEntry(QStringLiteral("^\\.TP\n\\.B (.+)$"),
                                          QRegularExpression::MultilineOption);
        // Only the text between ".SH KEYS" and the next ".SH" heading is searched.
        const QString keySection = windowManual.section(QStringLiteral(".SH KEYS"), 1)
                                       .section(QStringLiteral("\n.SH "), 0, 0);
        for (auto it = keyEntry.globalMatch(keySection); it.hasNext();)
            manualKeys << it.next().captured(1).split(QStringLiteral(", "));
        readmeKeys.sort();
        manualKeys.sort();
        // More than 20 keys guards against both lists coming out empty and still comparing equal.
        QVERIFY(readmeKeys.size() > 20);
        QCOMPARE(readmeKeys, manualKeys);

        QStringList readmeStatuses;
        for (const QString &row : tableOf(readme, QStringLiteral("Exit status")))
            readmeStatuses
                << row.section(QLatin1Char('|'), 1, 1).trimmed().split(QStringLiteral(", "));
        QStringList manualStatuses;
        const QString statusSection = cliManual.section(QStringLiteral(".SH EXIT STATUS"), 1)
                                          .section(QStringLiteral("\n.SH "), 0, 0);
        // A status appears either as a ".B N" line or as "(N)" in running text. Only one group
        // captures, so joining the two groups gives that number.
        const QRegularExpression status(QStringLiteral("^\\.B (\\d+)$|\\((\\d+)\\)"),
                                        QRegularExpression::MultilineOption);
        for (auto it = status.globalMatch(statusSection); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            manualStatuses << match.captured(1) + match.captured(2);
        }
        readmeStatuses.sort();
        manualStatuses.sort();
        // The statuses are strings sorted as text, so "129", "130" and "143" come before "2".
        QCOMPARE(readmeStatuses,
                 (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("129"),
                              QStringLiteral("130"), QStringLiteral("143"), QStringLiteral("2"),
                              QStringLiteral("3")}));
        QCOMPARE(manualStatuses, readmeStatuses);
    }

private:
    // The body rows of the first table under the README heading "## TITLE".
    static QStringList tableOf(const QString &readme, const QString &title) {
        // Takes the text after the "## TITLE" line, up to the next "## " heading.
        const QString section =
            readme.section(QStringLiteral("\n## ") + title + QLatin1Char('\n'), 1)
                .section(QStringLiteral("\n## "), 0, 0);
        QStringList rows;
        for (const QString &line : section.split(QLatin1Char('\n'))) {
            // The markdown separator row is skipped.
            if (line.startsWith(QStringLiteral("|---")))
                continue;
            if (line.startsWith(QLatin1Char('|')))
                rows << line;
            else if (!rows.isEmpty())
                break;
        }
        if (!rows.isEmpty())
            rows.removeFirst(); // the header
        return rows;
    }

    // The install prefix is the "usr" folder inside the temporary directory.
    QString prefix() const { return m_dir.filePath(QStringLiteral("usr")); }
    QString path(const QString &relative) const { return prefix() + QLatin1Char('/') + relative; }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
