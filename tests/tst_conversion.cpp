// The conversion job: file helpers, readability, progress arithmetic, command lines, and real
// conversions of PDFs made here.
#include "base/errorreport.h"
#include "conversion/conversionrequest.h"
#include "conversion/conversionservice.h"
#include "conversion/converterpaths.h"
#include "engine/progressmodel.h"
#include "engine/textfiles.h"
#include "pdffixtures.h"
#include "runharness.h"
#include "scriptedprompts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

// Qt Test suite for the conversion code. Each private slot runs as one test, and each slot with a
// `_data` twin runs once per row added there. Every test shares the temporary folder `m_dir`.
class TestConversion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every later test writes into `m_dir`, so a folder that could not be created stops the run
    // here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The rows show that only a dot inside the file name marks an extension. A dot in a folder
    // name is ignored, and only the last dot of the name is replaced. A name with no dot gets
    // ".txt" appended.
    void pathHelpers_data() {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "/docs/x.pdf"
                               << "/docs/x.txt";
        QTest::newRow("dot in folder") << "/a.b/report"
                                       << "/a.b/report.txt";
        QTest::newRow("dots in both") << "/a.b/my.report.pdf"
                                      << "/a.b/my.report.txt";
        QTest::newRow("no dot") << "/docs/report"
                                << "/docs/report.txt";
    }
    void pathHelpers() {
        QFETCH(QString, pdf);
        QFETCH(QString, text);
        QCOMPARE(textPathFor(pdf), text);
    }

    // fileExists is true for a folder as well as a file, and false for an absent path or an empty
    // string.
    void fileNames() {
        QCOMPARE(fileNameOfPath(QStringLiteral("/a/b/c.pdf")), QStringLiteral("c.pdf"));
        QCOMPARE(fileNameOfPath(QStringLiteral("c.pdf")), QStringLiteral("c.pdf"));
        QVERIFY(fileExists(m_dir.path())); // a folder counts
        QVERIFY(!fileExists(m_dir.filePath(QStringLiteral("nothing"))));
        QVERIFY(!fileExists(QString()));
    }

    // As the rows show, a file with fewer than six counted characters is unreadable, but an empty
    // file is not. Form feeds and C1 control characters are not counted, while each accented
    // letter counts as one. In the last row, "ab" plus four U+0085 characters gives only 2 counted
    // characters, so the file is unreadable.
    void readability_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("form feeds only") << QByteArray("\f\n\f\n\f") << true;
        QTest::newRow("five letters and a form feed") << QByteArray("house\n\f") << true;
        QTest::newRow("six letters") << QByteArray("houses") << false;
        QTest::newRow("six letters, form feeds") << QByteArray("\fhouses\n\f") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("accents count")
            << QByteArray("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\f") << false;
        QTest::newRow("C1 controls do not")
            << QByteArray("ab\xc2\x85\xc2\x85\xc2\x85\xc2\x85") << true;
    }
    // Every row reuses one file name, so each row overwrites the previous row's bytes. Judging
    // readability must not file an error report for a file that exists.
    void readability() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unreadable);
        const QString path = m_dir.filePath(QStringLiteral("read.txt"));
        writeFile(path, bytes);
        ScriptedPrompts prompts;
        QCOMPARE(isUnreadableTextFile(path, prompts), unreadable);
        QVERIFY(prompts.errorReports.isEmpty());
    }

    // CRLF line ends are split off and a blank line stays as an empty string. A final line break
    // adds no trailing empty entry, and a last line without a break is still kept.
    void readingLines() {
        const QString path = m_dir.filePath(QStringLiteral("lines.txt"));
        writeFile(path, "one\r\ntwo\r\n\r\nfour\r\n");
        ScriptedPrompts prompts;
        QCOMPARE(readTextLines(path, prompts),
                 (QStringList{QStringLiteral("one"), QStringLiteral("two"), QString(),
                              QStringLiteral("four")}));
        writeFile(path, "a\nb");
        QCOMPARE(readTextLines(path, prompts).size(), 2);
        // An empty file yields no lines at all, unlike readTextChunks, which yields one empty
        // chunk.
        writeFile(path, "");
        QVERIFY(readTextLines(path, prompts).isEmpty());
        QVERIFY(prompts.errorReports.isEmpty());
    }

    // Chunks are at most 65,536 UTF-16 units long: 150,000 = 65,536 + 65,536 + 18,928.
    void readingChunks() {
        const QString path = m_dir.filePath(QStringLiteral("chunks.txt"));
        writeFile(path, QByteArray(150000, 'x'));
        ScriptedPrompts prompts;
        const QStringList chunks = readTextChunks(path, prompts);
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks[0].size(), 65536);
        QCOMPARE(chunks[1].size(), 65536);
        QCOMPARE(chunks[2].size(), 18928);
        writeFile(path, "");
        // An empty file still gives exactly one chunk, the empty string.
        QCOMPARE(readTextChunks(path, prompts), QStringList{QString()});
        // A character outside the BMP across the 65,536th position moves whole to the next chunk.
        writeFile(path, QByteArray(65535, 'x') + "\xf0\x90\x90\x80" + "tail");
        // The four-byte character becomes a surrogate pair at positions 65,535 and 65,536. Cutting
        // at 65,536 would split the pair, so the first chunk ends one unit early.
        const QStringList split = readTextChunks(path, prompts);
        QCOMPARE(split.size(), 2);
        QCOMPARE(split[0].size(), 65535);
        QCOMPARE(split[1], QString::fromUtf8("\xf0\x90\x90\x80tail"));
    }

    // A failed read returns an empty list and produces exactly one error report. The report text
    // carries a location suffix that the check matches literally.
    void unreadableFileIsReportedOnce() {
        ScriptedPrompts prompts;
        const QStringList lines =
            readTextLines(m_dir.filePath(QStringLiteral("absent.txt")), prompts);
        QVERIFY(lines.isEmpty());
        QCOMPARE(prompts.errorReports.size(), 1);
        QVERIFY(prompts.errorReports[0].contains(
            QStringLiteral("\r\nin Korvane2021/08/31.Main.ReadFileToStringFSOLine at line ")));
    }

    // progressAtPoll returns optional caption and value fields. An absent field means the caller
    // leaves that part of the display unchanged.
    void progressArithmetic() {
        // Nothing before the 50th poll.
        QVERIFY(!progressAtPoll(49, QStringLiteral("Processing: a.pdf"), 25, 4).caption);
        // At poll 50 the caption gets the "Please wait.." suffix with counter 0, and the value is
        // the starting value, 25.
        const PollFeedback first = progressAtPoll(50, QStringLiteral("Processing: a.pdf"), 25, 4);
        QCOMPARE(*first.caption, QStringLiteral("Processing: a.pdf, Please wait.. 0"));
        QCOMPARE(*first.value, 25);
        // At poll 51 the counter reads 1 and the caption has no prefix, but no value is given,
        // because values change only at poll 50 and every 150 polls after it.
        QCOMPARE(*progressAtPoll(51, QString(), 0, 0).caption, QStringLiteral("Please wait.. 1"));
        QVERIFY(!progressAtPoll(51, QString(), 0, 0).value);
        // 4 files at 25: +2 every 150 polls, up to 48 (the step 2.5 rounds to even).
        QCOMPARE(*progressAtPoll(200, QString(), 25, 4).value, 27);
        // Eleven steps of 2 give 25 + 22 = 47. A twelfth step would reach 49, but the value is
        // held at 48 from then on.
        QCOMPARE(*progressAtPoll(50 + 150 * 11, QString(), 25, 4).value, 47);
        QCOMPARE(*progressAtPoll(50 + 150 * 12, QString(), 25, 4).value, 48);
        QCOMPARE(*progressAtPoll(50 + 150 * 40, QString(), 25, 4).value, 48);
        // No file count, from 0: +10 up to 90.
        QCOMPARE(*progressAtPoll(200, QString(), 0, 0).value, 10);
        QCOMPARE(*progressAtPoll(50 + 150 * 9, QString(), 0, 0).value, 90);
        QCOMPARE(*progressAtPoll(50 + 150 * 20, QString(), 0, 0).value, 90);
    }

    // The `line` column is what commandLineFor returns: quoted converter and PDF paths, the owner
    // password only, and no output path. The `arguments` column is the separate argument list,
    // which passes the password twice (as -opw and -upw) and ends with the PDF and output paths.
    void commandLines_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");
        const QString pdf = QStringLiteral("/d/x y.pdf");
        const QString out = QStringLiteral("/p/job.txt");
        QTest::newRow("all pages")
            << QString() << false << QStringLiteral("\"/c/pdftotext\" \"/d/x y.pdf\"")
            << QStringList{pdf, out};
        // In the argument list the quote and "$" in the password reach the converter unchanged,
        // because each value is its own argument.
        QTest::newRow("password") << QStringLiteral("p\"w $x") << false
                                  << QStringLiteral(
                                         "\"/c/pdftotext\" -opw \"p\"w $x\" \"/d/x y.pdf\"")
                                  << QStringList{QStringLiteral("-opw"),
                                                 QStringLiteral("p\"w $x"),
                                                 QStringLiteral("-upw"),
                                                 QStringLiteral("p\"w $x"),
                                                 pdf,
                                                 out};
        QTest::newRow("preview") << QString() << true
                                 << QStringLiteral("\"/c/pdftotext\" -f 1 -l 100 \"/d/x y.pdf\"")
                                 << QStringList{QStringLiteral("-f"),
                                                QStringLiteral("1"),
                                                QStringLiteral("-l"),
                                                QStringLiteral("100"),
                                                pdf,
                                                out};
        QTest::newRow("preview, password")
            << QStringLiteral("pw") << true
            << QStringLiteral("\"/c/pdftotext\" -opw \"pw\"  -f 1 -l 100 \"/d/x y.pdf\"")
            << QStringList{QStringLiteral("-opw"),
                           QStringLiteral("pw"),
                           QStringLiteral("-upw"),
                           QStringLiteral("pw"),
                           QStringLiteral("-f"),
                           QStringLiteral("1"),
                           QStringLiteral("-l"),
                           QStringLiteral("100"),
                           pdf,
                           out};
    }
    void commandLines() {
        QFETCH(QString, password);
        QFETCH(bool, preview);
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        // A preview request limits pages to the first 100, which becomes "-f 1 -l 100". A
        // whole-document request adds no page options.
        const ConversionRequest request(QStringLiteral("/d/x y.pdf"), password,
                                        preview ? PageRange::firstPages(100) : PageRange::whole());
        QCOMPARE(commandLineFor(QStringLiteral("/c/pdftotext"), request), line);
        QCOMPARE(converterArguments(request, QStringLiteral("/p/job.txt")), arguments);
    }

    // The scripted answer is returned unchanged, and the recorded prompt text, note line included,
    // is checked exactly.
    void passwordPrompt() {
        ScriptedPrompts prompts;
        prompts.passwordAnswers << QStringLiteral("secret");
        QCOMPARE(promptForPassword(prompts, QStringLiteral("/d/x.pdf")), QStringLiteral("secret"));
        QCOMPARE(prompts.passwordPrompts[0],
                 QStringLiteral("Enter password for file (/d/x.pdf): \r\nNote: Leave this box "
                                "blank if file is not password protected"));
    }

    // The inner block bounds the lifetime of `paths`, so the last check can see what its
    // destruction leaves behind.
    void converterAndPrivateFolder() {
        QString folder;
        {
            ConverterPaths paths;
            QVERIFY(paths.locate());
            folder = paths.folder();
            // The system's converter is run where it is installed, not copied anywhere.
            const QFileInfo converter(paths.converterPath());
            QVERIFY(converter.isExecutable());
            QCOMPARE(converter.fileName(), QStringLiteral("pdftotext"));
            // The converter path must not lie inside the private folder.
            QVERIFY(!converter.absoluteFilePath().startsWith(QFileInfo(folder).absoluteFilePath()));
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
            // Masking with 0x0077 keeps only the group and other permission bits, so the private
            // folder must be reachable by its owner alone.
            QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
            // Calling locate a second time keeps the same folder rather than making a new one.
            QVERIFY(paths.locate());
            QCOMPARE(paths.folder(), folder);
            // Each call to newTextPath gives a fresh path, so two text files never share a name.
            QVERIFY(paths.newTextPath() != paths.newTextPath());
        }
        // Destroying ConverterPaths removes its private folder.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // TextMissing covers every failure to get text: a wrong or absent password, a file that is not
    // a PDF, or no file at all. An image-only PDF gives text that fails the readability check and
    // so is TextUnreadable.
    void conversions_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::newRow("text") << "plain.pdf" << QString() << int(TextOutcome::TextReadable);
        QTest::newRow("protected, no password")
            << "locked.pdf" << QString() << int(TextOutcome::TextMissing);
        QTest::newRow("user password")
            << "locked.pdf" << QStringLiteral("user pw") << int(TextOutcome::TextReadable);
        QTest::newRow("owner password")
            << "locked.pdf" << QStringLiteral("own\"er $pw") << int(TextOutcome::TextReadable);
        QTest::newRow("wrong password")
            << "locked.pdf" << QStringLiteral("nope") << int(TextOutcome::TextMissing);
        QTest::newRow("image only") << "scan.pdf" << QString() << int(TextOutcome::TextUnreadable);
        QTest::newRow("not a PDF") << "bad.pdf" << QString() << int(TextOutcome::TextMissing);
        QTest::newRow("missing") << "missing.pdf" << QString() << int(TextOutcome::TextMissing);
        QTest::newRow("a \"quoted\" $name")
            << "a \"quoted\" $name.pdf" << QString() << int(TextOutcome::TextReadable);
        // The PDF sits in a folder the user cannot write to. It still converts, because the text
        // goes to the private folder.
        QTest::newRow("read-only folder")
            << "ro/inside.pdf" << QString() << int(TextOutcome::TextReadable);
    }
    void conversions() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        // The PDFs are built only once, since this slot runs once per row.
        makeFixtures();
        RunHarness h;
        const CheckedText result = h.convert(ConversionRequest(m_dir.filePath(file), password));
        QCOMPARE(int(result.outcome), outcome);
        // A TextMissing result has no text file to check or clean up. Every other outcome must
        // place its text in the installation's private folder, and finishConversion must delete
        // it.
        if (result.outcome != TextOutcome::TextMissing) {
            QVERIFY(result.textPath.startsWith(h.installation.folder()));
            finishConversion(result);
            QVERIFY(!QFile::exists(result.textPath));
        }
        // The user's own text file beside the PDF is never touched.
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("plain.txt"))), QByteArray("keep me"));
    }

private:
    // Gives an empty array when the file cannot be opened, so a missing file fails the comparison
    // instead of stopping the test.
    static QByteArray readAll(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The order matters: locked.pdf and the quoted-name copy are both made from plain.pdf, so
    // plain.pdf is written first. The "ro" folder loses write permission only after inside.pdf has
    // been written into it.
    void makeFixtures() {
        if (m_made)
            return;
        m_made = true;
        writeTextPdf(m_dir.filePath(QStringLiteral("plain.pdf")),
                     QStringList{QStringLiteral("hello world"), QStringLiteral("second line")});
        // A user text file in the spot textPathFor would pick for plain.pdf. The conversions test
        // checks that this file is never overwritten.
        writeFile(m_dir.filePath(QStringLiteral("plain.txt")), "keep me");
        writeProtectedPdf(m_dir.filePath(QStringLiteral("plain.pdf")),
                          m_dir.filePath(QStringLiteral("locked.pdf")), QStringLiteral("user pw"),
                          QStringLiteral("own\"er $pw"));
        writeImagePdf(m_dir.filePath(QStringLiteral("scan.pdf")));
        writeFile(m_dir.filePath(QStringLiteral("bad.pdf")), "this is not a PDF");
        QFile::copy(m_dir.filePath(QStringLiteral("plain.pdf")),
                    m_dir.filePath(QStringLiteral("a \"quoted\" $name.pdf")));
        writeTextPdf(m_dir.filePath(QStringLiteral("ro/inside.pdf")),
                     QStringList{QStringLiteral("read only folder")});
        QFile::setPermissions(m_dir.filePath(QStringLiteral("ro")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    // Holds every fixture for the whole run. It is shared by all tests and rows, and files written
    // by one row persist for the next.
    QTemporaryDir m_dir;
    // Set once makeFixtures has run, so later rows reuse the same files.
    bool m_made = false;
};

QTEST_MAIN(TestConversion)
#include "tst_conversion.moc"
