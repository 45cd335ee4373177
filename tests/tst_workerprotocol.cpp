// The workers' protocol on its own: a request reads back as written, whatever bytes its paths
// hold; a malformed one, or one of another shape, is refused; the answer lines and the version
// read as the worker writes them; and the pool turns each answer into the right exit code.
#include "conversion/workerpool.h"
#include "convert/workerprotocol.h"
#include "pdffixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

using WorkerProtocol::AnswerLine;
using WorkerProtocol::Request;

using Stream = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

// The bytes as a stream to read from.
Stream streamOf(const QByteArray &bytes) {
    // std::tmpfile gives a real FILE that the protocol's reader can take, and the deleter closes
    // it when the test ends. If tmpfile fails, the stream is null, and each caller's
    // QVERIFY(stream) stops the test before anything is read.
    Stream stream(std::tmpfile(), &std::fclose);
    if (stream) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream.get());
        // The write leaves the position at the end, so it is rewound for the reader to start at
        // the first byte.
        std::rewind(stream.get());
    }
    return stream;
}

// The size is passed explicitly so that NUL bytes inside a path or password are kept, not cut at
// the first zero.
QByteArray bytesOf(const std::string &text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string text(const QByteArray &bytes) {
    // toStdString copies by length, so embedded NUL and non-UTF-8 bytes reach the protocol
    // functions unchanged.
    return bytes.toStdString();
}

QByteArray lineText(const WorkerProtocol::Line &line) {
    // A Line is a pointer and a byte count, so exactly that many bytes are copied, including the
    // trailing newline.
    return QByteArray(line.text, qsizetype(line.size));
}

// One field as it travels.
QByteArray field(const QByteArray &bytes) {
    // Length in decimal, a colon, the bytes and a comma, so field("/a.pdf") gives "6:/a.pdf,", the
    // same form the expected strings in theProgramWritesTheFieldsInTheirOrder show.
    return QByteArray::number(bytes.size()) + ':' + bytes + ',';
}

} // namespace

// Needed so that AnswerLine::Kind can be a column of a data table and be fetched with QFETCH.
Q_DECLARE_METATYPE(AnswerLine::Kind)

class TestWorkerProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestsReadAsWritten_data() {
        QTest::addColumn<QByteArray>("pdfPath");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<bool>("tellPages");
        // Empty password and language with pages 0 and 0 check that empty fields and zeros come
        // back as they went.
        QTest::newRow("plain") << QByteArray("/tmp/a.pdf") << QByteArray() << 0 << 0 << QByteArray()
                               << false;
        // A nine-digit last page is read, while the ten-digit page in the malformed rows is
        // refused.
        QTest::newRow("every field") << QByteArray("/tmp/b.pdf") << QByteArray("s3cret") << 3
                                     << 999999999 << QByteArray("eng+deu") << true;
        // Bytes the fields are written with, a name that is no UTF-8, a password in UTF-8.
        QTest::newRow("odd bytes")
            << QByteArray("/tmp/1:2,3\n\0\xff.pdf", 17) << QByteArray("p\xc3\xa4ss,:") << 1 << 100
            << QByteArray() << true;
        // Exactly MaxFieldBytes is accepted; the "field too long" row, one byte more, is refused.
        QTest::newRow("longest field") << QByteArray(qsizetype(WorkerProtocol::MaxFieldBytes), 'a')
                                       << QByteArray() << 0 << 0 << QByteArray() << false;
    }
    void requestsReadAsWritten() {
        QFETCH(QByteArray, pdfPath);
        QFETCH(QByteArray, password);
        QFETCH(int, firstPage);
        QFETCH(int, lastPage);
        QFETCH(QByteArray, language);
        QFETCH(bool, tellPages);
        // The last three values leave the layout flag off, the image path empty and the resolution
        // zero.
        const Request written{text(pdfPath),  "/tmp/out.txt", text(password), firstPage, lastPage,
                              text(language), tellPages,      false,          {},        0};
        // Two in a row: the second begins where the first ends.
        const QByteArray bytes = bytesOf(WorkerProtocol::encodeRequest(written)).repeated(2);
        const Stream stream = streamOf(bytes);
        QVERIFY(stream);
        for (int i = 0; i < 2; ++i) {
            Request read;
            QVERIFY(WorkerProtocol::readRequest(stream.get(), read));
            QCOMPARE(bytesOf(read.pdfPath), pdfPath);
            QCOMPARE(read.textPath, written.textPath);
            QCOMPARE(bytesOf(read.password), password);
            QCOMPARE(read.firstPage, firstPage);
            QCOMPARE(read.lastPage, lastPage);
            QCOMPARE(bytesOf(read.ocrLanguage), language);
            QCOMPARE(read.tellPages, tellPages);
        }
        Request after;
        // With both requests read, nothing is left and the reader reports failure.
        QVERIFY(!WorkerProtocol::readRequest(stream.get(), after));
    }

    // The program's requests are those the workers read before the version was told.
    void theProgramWritesTheFieldsInTheirOrder() {
        // firstPages(100) goes out as first page 1 and last page 100, the "1:1,3:100," in the
        // expected bytes.
        ConversionRequest request(QStringLiteral("/tmp/a b.pdf"), QStringLiteral("pw"),
                                  PageRange::firstPages(100));
        request.ocrLanguage = QStringLiteral("eng");
        // The third argument true becomes the seventh field "1:1". A false flag, an empty password
        // and an empty path are written as "0:", and the tenth field "1:0" holds a resolution of
        // zero. That makes ten fields in all.
        QCOMPARE(WorkerPool::encodeRequest(request, QStringLiteral("/tmp/t.txt"), true),
                 QByteArray("12:/tmp/a b.pdf,10:/tmp/t.txt,2:pw,1:1,3:100,3:eng,1:1,0:,0:,1:0,"));
        // span(8, 15) is written as "1:8,2:15,"; without the third argument the seventh field is
        // empty.
        request = ConversionRequest(QStringLiteral("/x.pdf"), QString(), PageRange::span(8, 15));
        QCOMPARE(WorkerPool::encodeRequest(request, QStringLiteral("/t")),
                 QByteArray("6:/x.pdf,2:/t,0:,1:8,2:15,0:,0:,0:,0:,1:0,"));
        request.layout = true;
        // The layout flag is the eighth field; only that field changes from the bytes above.
        QCOMPARE(WorkerPool::encodeRequest(request, QStringLiteral("/t")),
                 QByteArray("6:/x.pdf,2:/t,0:,1:8,2:15,0:,0:,1:1,0:,1:0,"));
    }

    // Version 3's fields: a text in the page's layout, a page's picture.
    void newerFieldsReadAsWritten() {
        Request written;
        written.pdfPath = "/tmp/a.pdf";
        written.textPath = "/tmp/words.txt";
        written.firstPage = 3;
        written.layout = true;
        // The image path holds ',' and "3:" as in field syntax, so it comes back whole only if its
        // length prefix is trusted.
        written.imagePath = "/tmp/page,3:.ppm";
        written.dpi = 144;
        // Only the fields set above differ from a default Request; the rest travel at their
        // defaults.
        const Stream stream = streamOf(bytesOf(WorkerProtocol::encodeRequest(written)));
        QVERIFY(stream);
        Request read;
        QVERIFY(WorkerProtocol::readRequest(stream.get(), read));
        QCOMPARE(read.firstPage, 3);
        QVERIFY(read.layout);
        QCOMPARE(read.imagePath, written.imagePath);
        QCOMPARE(read.dpi, 144);
    }

    void pageWordLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QByteArray("Invoice");
        QTest::newRow("spaces and digits") << QByteArray("12 34");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9");
        QTest::newRow("empty") << QByteArray();
    }
    void pageWordLines() {
        QFETCH(QByteArray, text);
        // Fields in order: xMin, yMin, xMax, yMax, the line number, then the text.
        const WorkerProtocol::PageWord word{12.345, 0.5, 1234.5, 77.0, 4, text.toStdString()};
        std::string line = WorkerProtocol::pageWordLine(word);
        // Even with empty text the line is more than its newline, so some numbers always come
        // before the text.
        QVERIFY(line.size() > 1 && line.back() == '\n');
        // The newline is dropped because readPageWordLine takes a line without its end, as the
        // worker's reader would hand it over.
        line.pop_back();
        WorkerProtocol::PageWord read;
        QVERIFY(WorkerProtocol::readPageWordLine(line, read));
        // Coordinates are written rounded to two decimal places: 12.345 comes back as 12.35.
        QCOMPARE(read.xMin, 12.35);
        QCOMPARE(read.yMin, 0.5);
        QCOMPARE(read.xMax, 1234.5);
        QCOMPARE(read.yMax, 77.0);
        QCOMPARE(read.line, 4);
        QCOMPARE(bytesOf(read.text), text);
        // A non-numeric yMin refuses the whole line; the next one has too few fields to be a word.
        QVERIFY(!WorkerProtocol::readPageWordLine("12 x 3 4 0 word", read));
        QVERIFY(!WorkerProtocol::readPageWordLine("1 2 3", read));
    }

    void malformedRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        // rest is the text path, an empty password, first page 1 and last page 0. whole is the
        // complete ten-field request.
        const QByteArray rest = field("/t.txt") + field("") + field("1") + field("0");
        // The fields version 3 added: the layout flag, the image path and its resolution.
        const QByteArray tail = field("") + field("") + field("0");
        const QByteArray whole = field("/a.pdf") + rest + field("") + field("") + tail;
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("cut short") << whole.chopped(1);
        QTest::newRow("no length") << ":," + whole;
        QTest::newRow("length past its bytes") << "7:/a.pdf," + rest + field("") + field("") + tail;
        QTest::newRow("no comma") << "6:/a.pdf;" + rest + field("") + field("") + tail;
        // The value is 6 and is correct, but ten digits of length are refused by their count
        // alone.
        QTest::newRow("ten digits of length")
            << "0000000006:/a.pdf," + rest + field("") + field("") + tail;
        QTest::newRow("field too long")
            << field(QByteArray(qsizetype(WorkerProtocol::MaxFieldBytes) + 1, 'a')) + rest +
                   field("") + field("") + tail;
        QTest::newRow("page not a number") << field("/a.pdf") + field("/t.txt") + field("") +
                                                  field("1a") + field("0") + field("") + field("") +
                                                  tail;
        QTest::newRow("page negative") << field("/a.pdf") + field("/t.txt") + field("") +
                                              field("-1") + field("0") + field("") + field("") +
                                              tail;
        QTest::newRow("page empty") << field("/a.pdf") + field("/t.txt") + field("") + field("") +
                                           field("0") + field("") + field("") + tail;
        QTest::newRow("page of ten digits") << field("/a.pdf") + field("/t.txt") + field("") +
                                                   field("1234567890") + field("0") + field("") +
                                                   field("") + tail;
        QTest::newRow("flag neither 1 nor empty")
            << field("/a.pdf") + rest + field("") + field("2") + tail;
        QTest::newRow("layout flag neither 1 nor empty")
            << field("/a.pdf") + rest + field("") + field("") + field("0") + field("") + field("0");
        QTest::newRow("resolution not a number") << field("/a.pdf") + rest + field("") + field("") +
                                                        field("") + field("/p.ppm") +
                                                        field("96dpi");
        // Seven fields, as a worker of version 2 was sent, followed by the next request: its
        // fields would be read as the flag, the image path and the resolution.
        QTest::newRow("seven fields") << field("/a.pdf") + rest + field("") + field("") + whole;
        // Six fields, as a worker of two versions ago was sent, followed by the next request:
        // its path would be read as the flag.
        QTest::newRow("six fields") << field("/a.pdf") + rest + field("") + whole;
    }
    void malformedRequestsAreRefused() {
        QFETCH(QByteArray, bytes);
        const Stream stream = streamOf(bytes);
        QVERIFY(stream);
        Request read;
        // Each row has to fail on its own bytes; none of them may read as a request.
        QVERIFY(!WorkerProtocol::readRequest(stream.get(), read));
    }

    void answerLinesRead_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<AnswerLine::Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        using Kind = AnswerLine::Kind;
        QTest::newRow("done") << QByteArray("0") << Kind::Status << 0 << 0 << 0;
        // 104 is what openFailed(4) is written as, per answerLinesAreWrittenAsRead.
        QTest::newRow("not opened") << QByteArray("104") << Kind::Status << 104 << 0 << 0;
        QTest::newRow("page count") << QByteArray("n 120") << Kind::PageCount << 0 << 0 << 120;
        QTest::newRow("no pages") << QByteArray("n 0") << Kind::PageCount << 0 << 0 << 0;
        QTest::newRow("OCR page") << QByteArray("p 3 9") << Kind::OcrPage << 0 << 3 << 9;
        // Refused forms: surrounding spaces, a sign, ten digits, a missing or extra number, a
        // doubled space, a non-number and an unknown letter.
        for (const char *unreadable : {"", " 0", "0 ", "-1", "+1", "1234567890", "x", "n", "n ",
                                       "n x", "n 1 2", "p 3", "p 3 9 1", "p  3 9", "p 3 x", "q 1"})
            QTest::newRow(qPrintable(QStringLiteral("\"%1\"").arg(QLatin1String(unreadable))))
                << QByteArray(unreadable) << Kind::Unreadable << 0 << 0 << 0;
    }
    void answerLinesRead() {
        QFETCH(QByteArray, line);
        QFETCH(AnswerLine::Kind, kind);
        QFETCH(int, status);
        QFETCH(int, page);
        QFETCH(int, pages);
        // Each unreadable row expects kind Unreadable with status, page and pages all 0.
        const AnswerLine read = WorkerProtocol::readAnswerLine(text(line));
        QCOMPARE(read.kind, kind);
        QCOMPARE(read.status, status);
        QCOMPARE(read.page, page);
        QCOMPARE(read.pages, pages);
    }

    // What the worker writes, the program reads back.
    void answerLinesAreWrittenAsRead() {
        QCOMPARE(lineText(WorkerProtocol::statusLine(0)), QByteArray("0\n"));
        QCOMPARE(lineText(WorkerProtocol::statusLine(WorkerProtocol::openFailed(4))),
                 QByteArray("104\n"));
        // The largest int is written in full as a page count.
        QCOMPARE(lineText(WorkerProtocol::pageCountLine(2147483647)), QByteArray("n 2147483647\n"));
        QCOMPARE(lineText(WorkerProtocol::ocrPageLine(7, 12)), QByteArray("p 7 12\n"));
        QCOMPARE(lineText(WorkerProtocol::statusLine(-2147483647 - 1)),
                 QByteArray("-2147483648\n"));
        // chopped(1) strips the newline the writer adds, since readAnswerLine takes the line
        // without it.
        for (const int status : {0, 2, 3, 4, 99, 100, 108}) {
            const QByteArray line = lineText(WorkerProtocol::statusLine(status)).chopped(1);
            const AnswerLine read = WorkerProtocol::readAnswerLine(text(line));
            QCOMPARE(read.kind, AnswerLine::Kind::Status);
            QCOMPARE(read.status, status);
        }
        // A page line written for page 5 of 40 reads back with both numbers in their places.
        const AnswerLine ocr = WorkerProtocol::readAnswerLine(
            text(lineText(WorkerProtocol::ocrPageLine(5, 40)).chopped(1)));
        QCOMPARE(ocr.kind, AnswerLine::Kind::OcrPage);
        QCOMPARE(ocr.page, 5);
        QCOMPARE(ocr.pages, 40);
    }

    void versionsReadFromTheCheck_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("version");
        // The check line the worker prints carries the current Version, and reading it must give
        // that back.
        QTest::newRow("this one") << bytesOf(WorkerProtocol::checkLine())
                                  << WorkerProtocol::Version;
        QTest::newRow("another") << QByteArray("tessaline-convert protocol 12\n") << 12;
        // Empty output gives Unversioned, while each malformed form below gives 0.
        QTest::newRow("nothing said") << QByteArray() << WorkerProtocol::Unversioned;
        // Without a newline, with a second line, with no number or with other text, the output is
        // not taken as a version.
        QTest::newRow("no line end") << QByteArray("tessaline-convert protocol 2") << 0;
        QTest::newRow("two lines") << QByteArray("tessaline-convert protocol 2\n\n") << 0;
        QTest::newRow("no number") << QByteArray("tessaline-convert protocol \n") << 0;
        QTest::newRow("something else") << QByteArray("usage: convert\n") << 0;
    }
    void versionsReadFromTheCheck() {
        QFETCH(QByteArray, output);
        QFETCH(int, version);
        QCOMPARE(WorkerProtocol::versionFromCheck(text(output)), version);
    }

    // Each answer is turned into how the conversion ends, in one place. A file poppler could not
    // open is named by poppler's reason, or by what the file is.
    void answersBecomeEnds_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("file");
        QTest::addColumn<ConversionFailure>("end");
        using WorkerProtocol::Status;
        // Only the start of a file is looked at: these two are told apart by it.
        const QString pdf = m_files.filePath(QStringLiteral("a.pdf"));
        const QString notPdf = m_files.filePath(QStringLiteral("a.gif"));
        // A "%PDF" start marks a PDF; "GIF89a" marks another kind of file.
        PdfFixtures::writeFile(pdf, "%PDF-1.4\nno more\n");
        PdfFixtures::writeFile(notPdf, "GIF89a");
        QTest::newRow("done") << int(Status::Done) << pdf << ConversionFailure::None;
        QTest::newRow("text not written")
            << int(Status::TextNotWritten) << pdf << ConversionFailure::TextNotWritten;
        QTest::newRow("out of memory")
            << int(Status::OutOfMemory) << pdf << ConversionFailure::OutOfMemory;
        QTest::newRow("no OCR language")
            << int(Status::OcrLanguageMissing) << pdf << ConversionFailure::OcrUnavailable;
        QTest::newRow("no pages") << int(Status::EmptyPageRange) << pdf
                                  << ConversionFailure::NoPages;
        QTest::newRow("no page pictures")
            << int(Status::NoPageImages) << pdf << ConversionFailure::NotStarted;
        // openFailed(3) on a file that starts as a PDF is taken as Damaged.
        QTest::newRow("not opened, damaged")
            << WorkerProtocol::openFailed(3) << pdf << ConversionFailure::Damaged;
        // openFailed(0) on the GIF gives NotPdf, judged by the file's first bytes.
        QTest::newRow("not opened, not a PDF")
            << WorkerProtocol::openFailed(0) << notPdf << ConversionFailure::NotPdf;
        QTest::newRow("not opened, encrypted")
            << WorkerProtocol::openFailed(4) << pdf << ConversionFailure::Protected;
        // openFailed(1) with a path that does not exist gives Missing.
        QTest::newRow("not opened, missing")
            << WorkerProtocol::openFailed(1) << QStringLiteral("/nonexistent/x.pdf")
            << ConversionFailure::Missing;
        // No worker of this protocol answers so: it is out of step.
        for (const int unknown : {1, 6, 98})
            QTest::newRow(qPrintable(QStringLiteral("unknown %1").arg(unknown)))
                << unknown << pdf << ConversionFailure::Crashed;
    }
    void answersBecomeEnds() {
        QFETCH(int, status);
        QFETCH(QString, file);
        QFETCH(ConversionFailure, end);
        // The file path is passed with the status because some open failures are resolved by
        // looking at the file.
        QCOMPARE(WorkerPool::failureFor(status, file), end);
    }

private:
    QTemporaryDir m_files;
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestWorkerProtocol)
#include "tst_workerprotocol.moc"
