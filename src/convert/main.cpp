// tessaline-convert: a long-lived converter worker. It turns PDF files into text exactly as
// pdftotext does with its default options (the same poppler text output), one request after the
// other, so a run does not pay for a process start per file.
//
// Protocol, binary-safe on both sides. A request on standard input is five fields, each written
// as <decimal length>":"<bytes>",": the PDF path, the text path, the password (empty for none;
// it is tried as owner and as user password), the first page and the last page (0: the last).
// For each request one line goes to standard output: the exit code pdftotext would have given
// (0 text written, 1 the PDF could not be opened, 2 the text file could not be written, 99 an
// empty page range). The text file exists only after a 0. End of input ends the worker.
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <PDFDocFactory.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// Reads one <length>:<bytes>, field; false at end of input or on malformed input.
bool readField(std::string &field) {
    size_t length = 0;
    int c = std::getchar();
    if (c == EOF)
        return false;
    int digits = 0;
    while (c >= '0' && c <= '9') {
        if (++digits > 9)
            return false;
        length = length * 10 + size_t(c - '0');
        c = std::getchar();
    }
    if (digits == 0 || c != ':')
        return false;
    field.resize(length);
    if (length > 0 && std::fread(field.data(), 1, length, stdin) != length)
        return false;
    return std::getchar() == ',';
}

int pageNumber(const std::string &text) {
    return std::atoi(text.c_str());
}

int convert(const std::string &pdfPath, const std::string &textPath, const std::string &password,
            int firstPage, int lastPage) {
    std::optional<GooString> ownerPassword;
    std::optional<GooString> userPassword;
    if (!password.empty()) {
        ownerPassword.emplace(password);
        userPassword.emplace(password);
    }
    std::unique_ptr<PDFDoc> doc =
        PDFDocFactory().createPDFDoc(GooString(pdfPath), ownerPassword, userPassword);
    if (!doc || !doc->isOk())
        return 1;
    if (firstPage < 1)
        firstPage = 1;
    if (lastPage < 1 || lastPage > doc->getNumPages())
        lastPage = doc->getNumPages();
    if (lastPage < firstPage)
        return 99;
    TextOutputDev textOut(textPath.c_str(), false, 0, false, false, false);
    if (!textOut.isOk())
        return 2;
    textOut.setTextEOL(TextOutputDev::defaultEndOfLine());
    doc->displayPages(&textOut, firstPage, lastPage, 72, 72, 0, true, false, false);
    return 0;
}

void quietErrors(ErrorCategory, Goffset, const char *) {}

} // namespace

int main() {
    globalParams = std::make_unique<GlobalParams>();
    setErrorCallback(quietErrors);
    std::string pdfPath, textPath, password, first, last;
    while (readField(pdfPath) && readField(textPath) && readField(password) && readField(first) &&
           readField(last)) {
        const int status =
            convert(pdfPath, textPath, password, pageNumber(first), pageNumber(last));
        std::printf("%d\n", status);
        std::fflush(stdout);
    }
    return 0;
}
