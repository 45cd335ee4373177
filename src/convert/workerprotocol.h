#pragma once

// What the program and its converter workers (tessaline-convert) say to each other, defined once
// for both sides. Without Qt: the worker is built without it.
//
// Version. `tessaline-convert --check` prints one line, "tessaline-convert protocol <version>",
// and exits 0. The program runs workers of its own version only, and takes pdftotext processes
// (or stops, where the workers were named) for any other: a request of another shape would be
// read with its fields shifted. The workers from before the version was told print nothing; they
// count as version 1, though their requests had five, six or seven fields (version 2 keeps the
// last seven; version 3 adds the layout flag and the page image's path and resolution). Any
// change to the fields, their order or the answers takes a new version.
//
// Requests, binary-safe, on the worker's standard input: the fields of Request in their order,
// each as <decimal length>":"<bytes>",". A page is a decimal number of at most nine digits; the
// flag is "1" or empty. End of input, or a malformed request, ends the worker.
//
// A request with an image path asks for a picture of one page (firstPage) instead of a text: the
// page drawn at the request's resolution goes to the image path as a binary PPM (P6), and the
// page's words to the text path, one a line (see PageWordLine); OCR's words stand in for those of
// a page with too little text when a language is given.
//
// Answers, on the worker's answer channel (its standard output as it found it; whatever the
// libraries print goes to its standard error), one line each:
//   n <pages>         the document's page count, before it converts, when the request asked
//   p <page> <last>   OCR begins on page of the range that ends at last
//   <status>          the request's end, always its last line: see Status

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace WorkerProtocol {

constexpr int Version = 3;
// What a worker that prints nothing for --check speaks: every worker before the version.
constexpr int Unversioned = 1;

// A field longer than this is no request of ours: paths and passwords are far shorter.
constexpr std::size_t MaxFieldBytes = 64 * 1024;

// One conversion, its fields in the order they travel.
struct Request {
    std::string pdfPath;
    std::string textPath;    // the text goes there; the file exists only after Done
    std::string password;    // empty: none; it is tried as owner and as user password
    int firstPage = 0;       // 0: the first
    int lastPage = 0;        // 0: the last
    std::string ocrLanguage; // empty: no OCR; else Tesseract's name, such as "eng" or "eng+deu"
    bool tellPages = false;  // say the page count ("n") once the document is open
    bool layout = false;     // the physical layout, as pdftotext -layout gives it
    std::string imagePath;   // not empty: the picture of page firstPage goes there (see above)
    int dpi = 0;             // the picture's resolution, in pixels per inch
};

// The resolutions a page picture may be asked for at; the worker draws a page of more than
// MaxImagePixels at less.
constexpr int MinImageDpi = 18;
constexpr int MaxImageDpi = 1200;
constexpr double MaxImagePixels = 64.0 * 1024 * 1024;

// One word of a page picture, in pixels of the picture (poppler's word box scaled from points),
// and how the words are written to the text path: "<xMin> <yMin> <xMax> <yMax> <line> <text>\n"
// with the box in hundredths of a pixel, line the number of the text line the word is on (in the
// order the words are written: the converter's reading order, or top to bottom in layout mode),
// and the word's text in UTF-8 with no line feed.
struct PageWord {
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    int line = 0;
    std::string text;
};
std::string pageWordLine(const PageWord &word);
// Reads one line as pageWordLine writes it, without its line feed; false when it is no such line.
bool readPageWordLine(std::string_view line, PageWord &word);

// How a request ended.
enum class Status : int {
    Done = 0,               // the text was written whole
    TextNotWritten = 2,     // the text file could not be written whole (removed if it was made)
    OutOfMemory = 3,        // the conversion ran out of memory; the worker ends after answering
    OcrLanguageMissing = 4, // the OCR language could not be loaded (or there is no OCR)
    NoPageImages = 5,       // this worker cannot draw pages (poppler without its renderer)
    EmptyPageRange = 99,    // the page range is empty (a document without pages)
    OpenFailed = 100,       // plus poppler's error code: the PDF could not be opened (1 open
                            // file, 2 bad catalog, 3 damaged, 4 encrypted, ...)
};

// The status of a PDF that could not be opened, with poppler's error code.
constexpr int openFailed(int popplerError) {
    return int(Status::OpenFailed) + popplerError;
}

// The bytes of one request.
std::string encodeRequest(const Request &request);
// Reads the next request; false at end of input or on a malformed one (the stream is then out of
// step). No field is read past MaxFieldBytes.
bool readRequest(std::FILE *input, Request &request);

// One line of an answer, its line feed included. Made without allocating, so that a signal
// handler can make one too.
struct Line {
    char text[40] = {};
    std::size_t size = 0;
};
Line statusLine(int status);
Line pageCountLine(int pages);
Line ocrPageLine(int page, int lastPage);

// One line of an answer as the program reads it, without its line feed.
struct AnswerLine {
    enum class Kind {
        Status,    // status
        PageCount, // pages: the document's
        OcrPage,   // page, and pages: the last page of the range
        Unreadable // not a line of this protocol: the worker is out of step
    };
    Kind kind = Kind::Unreadable;
    int status = 0;
    int page = 0;
    int pages = 0;
};
AnswerLine readAnswerLine(std::string_view line);

// What --check prints, its line feed included: this version's, or another's (for tests).
std::string checkLine(int version = Version);
// The version that output of --check tells: Unversioned for none, 0 for what no worker says.
int versionFromCheck(std::string_view output);

} // namespace WorkerProtocol
