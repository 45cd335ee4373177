// tessaline-convert: a long-lived converter worker. It turns PDF files into text exactly as
// pdftotext does with its default options (the same poppler text output), one request after the
// other, so a run does not pay for a process start per file.
//
// Usage: tessaline-convert [--memory-limit MEGABYTES] [--time-limit SECONDS]
//        tessaline-convert --check    (exits 0 at once: it runs here)
// The memory limit caps the worker's address space; the time limit ends the worker when one
// conversion runs longer (a little later than its parent would end it). The worker also ends
// when its parent does.
//
// Protocol, binary-safe on both sides. A request on standard input is five fields, each written
// as <decimal length>":"<bytes>",": the PDF path, the text path, the password (empty for none;
// it is tried as owner and as user password), the first page and the last page (0: the last).
// For each request one line goes to standard output:
//   0        the text was written whole
//   2        the text file could not be written whole (removed when the worker made it)
//   3        the conversion ran out of memory; the worker ends after answering
//   99       the page range is empty (a document without pages)
//   100 + e  the PDF could not be opened; e is poppler's error code (1 open file, 2 bad
//            catalog, 3 damaged, 4 encrypted, ...)
// The text file exists only after a 0. End of input, or a malformed request, ends the worker.
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A field longer than this is no request of ours: paths and passwords are far shorter.
constexpr size_t MaxFieldBytes = 64 * 1024;
// The PDF format reads at most this many bytes of a password.
constexpr size_t MaxPasswordBytes = 127;

constexpr int TextNotWritten = 2;
constexpr int OutOfMemory = 3;
constexpr int EmptyPageRange = 99;
constexpr int OpenFailedBase = 100;

volatile std::sig_atomic_t converting = 0;
// The text file the conversion under way made, removed when the worker has to go mid-way. A
// file that was there before (a device, say) is never removed.
char createdTextPath[4096] = {};

// Poppler ends the process with abort() when an allocation fails; under the memory limit that is
// what running out of memory looks like, so every abort during a conversion is answered as one
// (a failed assertion would be named the same way). The answer is written before the worker
// goes.
void onAbort(int) {
    if (converting) {
        if (createdTextPath[0] != '\0')
            ::unlink(createdTextPath);
        const char answer[] = "3\n";
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, answer, 2);
    }
    ::_exit(OutOfMemory);
}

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
    if (digits == 0 || c != ':' || length > MaxFieldBytes)
        return false;
    field.resize(length);
    if (length > 0 && std::fread(field.data(), 1, length, stdin) != length)
        return false;
    return std::getchar() == ',';
}

int pageNumber(const std::string &text) {
    return std::atoi(text.c_str());
}

// The password as the format reads it: its first 127 bytes, no UTF-8 character cut in two.
std::string formatPassword(std::string password) {
    if (password.size() <= MaxPasswordBytes)
        return password;
    size_t end = MaxPasswordBytes;
    while (end > 0 && (static_cast<unsigned char>(password[end]) & 0xC0) == 0x80)
        --end;
    password.resize(end);
    return password;
}

// The text goes through here so that every write is checked.
struct TextFile {
    std::FILE *file = nullptr;
    bool failed = false;
};

void writeText(void *stream, const char *text, int length) {
    auto *out = static_cast<TextFile *>(stream);
    if (out->failed || length <= 0)
        return;
    if (std::fwrite(text, 1, size_t(length), out->file) != size_t(length))
        out->failed = true;
}

int convert(const std::string &pdfPath, const std::string &textPath, const std::string &password,
            int firstPage, int lastPage) {
    // "-" would send the text to the answer channel; anything but a path is refused.
    if (textPath.empty() || textPath == "-")
        return TextNotWritten;
    std::optional<GooString> ownerPassword;
    std::optional<GooString> userPassword;
    if (!password.empty()) {
        ownerPassword.emplace(formatPassword(password));
        userPassword.emplace(formatPassword(password));
    }
    // The path is a file name, never a URL ("file://", "fd://"): the document is opened as a
    // local file directly.
    auto doc =
        std::make_unique<PDFDoc>(std::make_unique<GooString>(pdfPath), ownerPassword, userPassword);
    if (!doc->isOk())
        return OpenFailedBase + doc->getErrorCode();
    if (firstPage < 1)
        firstPage = 1;
    if (lastPage < 1 || lastPage > doc->getNumPages())
        lastPage = doc->getNumPages();
    if (lastPage < firstPage)
        return EmptyPageRange;
    struct stat before {};
    const bool existed = ::lstat(textPath.c_str(), &before) == 0;
    TextFile out;
    out.file = std::fopen(textPath.c_str(), "wb");
    if (!out.file)
        return TextNotWritten;
    if (!existed && textPath.size() < sizeof createdTextPath)
        std::memcpy(createdTextPath, textPath.c_str(), textPath.size() + 1);
    {
        TextOutputDev textOut(writeText, &out, false, 0, false, false);
        if (!textOut.isOk()) {
            std::fclose(out.file);
            return TextNotWritten;
        }
        textOut.setTextEOL(TextOutputDev::defaultEndOfLine());
        doc->displayPages(&textOut, firstPage, lastPage, 72, 72, 0, true, false, false);
    }
    const bool flushed = std::fflush(out.file) == 0 && !std::ferror(out.file);
    const bool closed = std::fclose(out.file) == 0;
    if (out.failed || !flushed || !closed)
        return TextNotWritten;
    return 0;
}

void quietErrors(ErrorCategory, Goffset, const char *) {}

unsigned long optionValue(int argc, char *argv[], const char *name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::strtoul(argv[i + 1], nullptr, 10);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    // Run with --check, it only shows that it can run here.
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0)
        return 0;
    // The worker goes with its parent, whatever ends the parent.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        return 0;
        // AddressSanitizer's shadow memory needs terabytes of address space: no limit there.
#if defined(__SANITIZE_ADDRESS__)
    const bool limitMemory = false;
#else
    const bool limitMemory = true;
#endif
    if (const unsigned long megabytes = optionValue(argc, argv, "--memory-limit");
        megabytes > 0 && limitMemory) {
        const rlim_t bytes = rlim_t(megabytes) * 1024 * 1024;
        const struct rlimit limit = {bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    const unsigned long timeLimit = optionValue(argc, argv, "--time-limit");
    std::signal(SIGABRT, onAbort);

    globalParams = std::make_unique<GlobalParams>();
    setErrorCallback(quietErrors);
    std::string pdfPath, textPath, password, first, last;
    while (readField(pdfPath) && readField(textPath) && readField(password) && readField(first) &&
           readField(last)) {
        int status = 0;
        converting = 1;
        // Its parent ends a conversion at the time limit; this ends it without the parent.
        if (timeLimit > 0)
            ::alarm(unsigned(timeLimit + 2));
        try {
            status = convert(pdfPath, textPath, password, pageNumber(first), pageNumber(last));
        } catch (const std::bad_alloc &) {
            status = OutOfMemory;
        }
        if (status != 0 && createdTextPath[0] != '\0')
            ::unlink(createdTextPath);
        createdTextPath[0] = '\0';
        ::alarm(0);
        converting = 0;
        std::printf("%d\n", status);
        std::fflush(stdout);
        if (status == OutOfMemory)
            return OutOfMemory;
    }
    return 0;
}
