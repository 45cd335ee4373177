// tessaline-convert: a long-lived converter worker. It turns PDF files into text exactly as
// pdftotext does with its default options (the same poppler text output), one request after the
// other, so a run does not pay for a process start per file. Asked to, it reads the pages that
// carry no text (scanned pages) with Tesseract's OCR.
//
// In layout mode the text keeps the page's physical layout, as pdftotext -layout gives it. Asked
// for a page's picture, it draws the page with poppler's renderer and lists the page's words with
// their boxes (see workerprotocol.h).
//
// Usage: tessaline-convert [--memory-limit MEGABYTES] [--time-limit SECONDS]
//        tessaline-convert --check       (prints the protocol it speaks and exits 0: it runs
//                                          here)
//        tessaline-convert --languages   (the installed OCR languages, one a line; exits 1 when
//                                          this worker was built without OCR)
// The memory limit caps the worker's address space; the time limit ends the worker when one
// conversion runs longer (a little later than its parent would end it). The worker also ends
// when its parent does.
//
// Requests and answers are those of workerprotocol.h. Told to, the worker says the document's
// page count once the document is open, before it converts, so its parent can hand the other
// pages of a long document to other workers while this one converts the first ones. With a
// language, each page whose text has fewer than six printable characters is drawn at 300 dpi in
// grey and read by Tesseract; what it reads, when it reads anything, stands in the page's place,
// ended by the form feed that ends every page, and the worker says so before it reads the page.
// Only the answers go to the answer channel: whatever the libraries print goes to standard
// error. Standard error is the worker's log when it is a file: the worker empties it before a
// request once it has grown past a megabyte.

#include "convert/workerprotocol.h"

#include <Catalog.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>
#if defined(TESSALINE_PAGE_IMAGES)
#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>
#endif
#if defined(TESSALINE_OCR)
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using WorkerProtocol::Status;

// The PDF format reads at most this many bytes of a password.
constexpr size_t MaxPasswordBytes = 127;

// The worker's log, its standard error when that is a file, is emptied past this size.
constexpr off_t MaxLogBytes = 1024 * 1024;

// The answers go out here, on standard output as the worker found it. Standard output itself
// then points at standard error, so that nothing a library prints can pass for an answer.
int answerChannel = -1;

volatile std::sig_atomic_t converting = 0;
// The text file the conversion under way made, removed when the worker has to go mid-way. A
// file that was there before (a device, say) is never removed.
char createdTextPath[4096] = {};
// The same for the picture a page request made.
char createdImagePath[4096] = {};

// Set when the picture library under Tesseract could not allocate during this conversion.
volatile std::sig_atomic_t allocationFailed = 0;

// Writes to the parent; false when it could not. Safe in a signal handler.
bool answer(const char *line, size_t left) {
    while (left > 0) {
        const ssize_t written = ::write(answerChannel, line, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        line += written;
        left -= size_t(written);
    }
    return true;
}

bool answer(const WorkerProtocol::Line &line) {
    return answer(line.text, line.size);
}

// Answers the conversion under way as out of memory and ends the worker.
void answerOutOfMemory() {
    if (converting) {
        if (createdTextPath[0] != '\0')
            ::unlink(createdTextPath);
        if (createdImagePath[0] != '\0')
            ::unlink(createdImagePath);
        answer(WorkerProtocol::statusLine(int(Status::OutOfMemory)));
    }
    ::_exit(int(Status::OutOfMemory));
}

// Poppler ends the process with abort() when an allocation fails; under the memory limit that is
// what running out of memory looks like, so every abort during a conversion is answered as one
// (a failed assertion would be named the same way). The answer is written before the worker
// goes.
void onAbort(int) {
    answerOutOfMemory();
}

// Empties the worker's log once it has grown past its size; false when it could not. Only a
// file is emptied: a terminal or a pipe is left alone.
bool boundLog() {
    struct stat log {};
    if (::fstat(STDERR_FILENO, &log) != 0 || !S_ISREG(log.st_mode) || log.st_size <= MaxLogBytes)
        return true;
    // Written to in append mode, as the pool opens it, the file goes on from its new end.
    return ::ftruncate(STDERR_FILENO, 0) == 0;
}

// The libraries' messages go to the log, this many per request at most: a damaged file can have
// one for every object in it.
constexpr int MaxMessagesPerRequest = 1000;
int messagesLeft = MaxMessagesPerRequest;

// True while this request's messages may go to the log; the first one past the budget says so.
bool mayLog() {
    if (messagesLeft <= 0)
        return false;
    if (--messagesLeft > 0)
        return true;
    std::fputs("tessaline-convert: further messages on this file are left out\n", stderr);
    return false;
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

void writeBytes(TextFile &out, const std::string &bytes) {
    writeText(&out, bytes.data(), int(bytes.size()));
}

// One page's text, held until it is known whether OCR replaces it.
void collectText(void *stream, const char *text, int length) {
    if (length > 0)
        static_cast<std::string *>(stream)->append(text, size_t(length));
}

// True when the text has fewer than six printable characters, as the program judges a whole
// text: printable are U+0020 to U+007E and U+00A0 up, less U+FFFD; bytes that are no UTF-8 are
// not printable.
bool hasTooLittleText(const std::string &text) {
    int printable = 0;
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        char32_t code = lead;
        if (length > 1)
            code = lead & (0xFFu >> (length + 1));
        else if (lead >= 0x80)
            code = 0xFFFD;
        if (length > 1) {
            bool whole = at + length <= text.size();
            for (size_t i = 1; whole && i < length; ++i) {
                const auto next = static_cast<unsigned char>(text[at + i]);
                whole = (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (!whole || code < least[length] || code > 0x10FFFF ||
                (code >= 0xD800 && code <= 0xDFFF)) {
                code = 0xFFFD;
                length = 1;
            }
        }
        at += length;
        if (((code >= 32 && code <= 126) || code >= 160) && code != 0xFFFD && ++printable > 5)
            return false;
    }
    return true;
}

#if defined(TESSALINE_PAGE_IMAGES)
// Poppler's renderer for the document, on white paper, in grey (for OCR) or in colour.
std::unique_ptr<SplashOutputDev> makeRenderer(PDFDoc &doc, SplashColorMode mode) {
    SplashColor paper;
    paper[0] = paper[1] = paper[2] = 0xFF;
    auto renderer = std::make_unique<SplashOutputDev>(mode, 1, false, paper);
    renderer->setFontAntialias(true);
    renderer->setVectorAntialias(true);
    renderer->startDoc(&doc);
    return renderer;
}
#endif

#if defined(TESSALINE_OCR)

// Says which page OCR reads now, for the caption of the file being read.
void tellOcrPage(int page, int lastPage) {
    answer(WorkerProtocol::ocrPageLine(page, lastPage));
}

// Pages are drawn at this resolution for Tesseract, in grey...
constexpr double OcrDpi = 300;
// ... unless the picture would be larger than this (a poster, say): then at less.
constexpr double MaxOcrPixels = 64.0 * 1024 * 1024;
constexpr double MaxOcrSide = 30000;

// While a page is drawn for OCR: poppler's renderer leaves out what it cannot allocate (a
// transparency group, a scaled picture) and goes on, saying so only on standard error ("Out of
// memory", "Bogus memory allocation size"), caught here, or in an error message.
volatile std::sig_atomic_t drawingForOcr = 0;
volatile std::sig_atomic_t drawingFailed = 0;
volatile std::sig_atomic_t drawingMessages = -1;

// True when what was written to the file tells of a failed allocation. Safe in a signal handler.
bool saysOutOfMemory(int file) {
    constexpr char Word[] = "memory";
    constexpr size_t WordLength = sizeof Word - 1;
    char chunk[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t read = ::pread(file, chunk, sizeof chunk, at);
        if (read < ssize_t(WordLength))
            return false;
        if (::memmem(chunk, size_t(read), Word, WordLength))
            return true;
        // The next chunk overlaps this one by less than the word, so no word is cut in two.
        at += read - ssize_t(WordLength - 1);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reports on standard error, and no report may be lost in a file: there is no
// memory limit to run out of there.
constexpr bool WatchStandardError = false;
#else
constexpr bool WatchStandardError = true;
#endif

// Standard error goes to a file of its own while the page is drawn, for saysOutOfMemory to
// read; what was said there is passed on to standard error after.
class OcrDrawing {
public:
    OcrDrawing() {
        drawingFailed = 0;
        drawingForOcr = 1;
        if (!WatchStandardError)
            return;
        m_standardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        const int messages = ::memfd_create("tessaline-drawing", MFD_CLOEXEC);
        // Without the file the drawing cannot be vouched for.
        if (m_standardError < 0 || messages < 0 || ::dup2(messages, STDERR_FILENO) < 0) {
            if (messages >= 0)
                ::close(messages);
            restore();
            throw std::bad_alloc();
        }
        drawingMessages = messages;
    }
    ~OcrDrawing() { restore(); }
    OcrDrawing(const OcrDrawing &) = delete;
    OcrDrawing &operator=(const OcrDrawing &) = delete;

    // False when the renderer left something out for want of memory.
    bool whole() const { return !drawingFailed && !saysOutOfMemory(drawingMessages); }

private:
    void restore() {
        drawingForOcr = 0;
        if (m_standardError >= 0) {
            ::dup2(m_standardError, STDERR_FILENO);
            ::close(m_standardError);
            m_standardError = -1;
        }
        const int messages = drawingMessages;
        drawingMessages = -1;
        if (messages < 0)
            return;
        char chunk[4096];
        ssize_t read = 0;
        for (off_t at = 0;
             at < 64 * 1024 && (read = ::pread(messages, chunk, sizeof chunk, at)) > 0;
             at += read) {
            if (::write(STDERR_FILENO, chunk, size_t(read)) != read)
                break;
        }
        ::close(messages);
    }

    int m_standardError = -1;
};

// The picture library goes on with a null picture when an allocation fails, and Tesseract may
// then crash on it, as the renderer may after one: a crash after such a failure is the memory
// limit at work too. Any other crash stays a crash.
void onCrash(int signal) {
    const int messages = drawingMessages;
    if (converting && (allocationFailed || drawingFailed ||
                       (drawingForOcr && messages >= 0 && saysOutOfMemory(messages))))
        answerOutOfMemory();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The picture library's messages go to the log; one of a failed allocation fails the page.
void onPictureLibraryMessage(const char *message) {
    if (std::strstr(message, "alloc") || std::strstr(message, "not made"))
        allocationFailed = 1;
    if (mayLog())
        std::fputs(message, stderr);
}

// Language data as Tesseract reads it: a count of components, the offset of each (-1: absent),
// then the components one after the other, each as long as the distance to the next offset. The
// first component holds settings that Tesseract applies as it loads the language.
constexpr uint32_t MaxDataComponents = 1000;
constexpr size_t MaxSettingBytes = 1000;

// The settings language data may make: those the published languages make, all about reading.
// Any other could name a file for Tesseract to write, send its debug output anywhere (onto the
// answers, say) or open windows; it is left out.
constexpr std::string_view LanguageSettings[] = {
    "allow_blob_division",
    "assume_fixed_pitch_char_segment",
    "chop_enable",
    "classify_integer_matcher_multiplier",
    "classify_misfit_junk_penalty",
    "edges_children_count_limit",
    "edges_children_fix",
    "edges_max_children_layers",
    "edges_max_children_per_outline",
    "edges_use_new_outline_complexity",
    "enable_new_segsearch",
    "language_model_ngram_nonmatch_score",
    "language_model_ngram_on",
    "language_model_ngram_scale_factor",
    "language_model_ngram_space_delimited_language",
    "language_model_penalty_punc",
    "language_model_use_sigmoidal_certainty",
    "merge_fragments_in_matrix",
    "pageseg_devanagari_split_strategy",
    "preserve_interword_spaces",
    "segment_nonalphabetic_script",
    "segment_penalty_dict_nonword",
    "segment_penalty_garbage",
    "segsearch_max_char_wh_ratio",
    "segsearch_max_futile_classifications",
    "stopper_nondict_certainty_base",
    "tessedit_char_blacklist",
    "tessedit_load_sublangs",
    "tessedit_ocr_engine_mode",
    "textord_excess_blobsize",
    "textord_force_make_prop_words",
    "textord_max_noise_size",
    "textord_min_linesize",
    "textord_no_rejects",
    "textord_noise_normratio",
    "textord_noise_rejwords",
    "textord_noise_sizelimit",
    "textord_occupancy_threshold",
    "textord_single_height_mode",
    "textord_space_size_is_variable",
    "textord_tabfind_aligned_gap_fraction",
    "textord_tabfind_force_vertical_text",
    "textord_tabfind_vertical_horizontal_mix",
    "textord_tabfind_vertical_text",
    "textord_tabfind_vertical_text_ratio",
    "textord_tabvector_vertical_box_ratio",
    "textord_tabvector_vertical_gap_fraction",
    "textord_use_cjk_fp_model",
    "tosp_force_wordbreak_on_punct",
    "tosp_old_sp_kn_th_factor",
    "tosp_old_to_constrain_sp_kn",
    "tosp_old_to_method",
    "tosp_only_small_gaps_for_kern",
    "tosp_use_pre_chopping",
};

// Tesseract's language names ("eng", "chi_sim", "eng+deu"), nothing that reaches outside its data
// folder.
bool isLanguageName(std::string_view language) {
    return !language.empty() && std::all_of(language.cbegin(), language.cend(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+';
    });
}

// The settings text with only the allowed settings, each line written anew as "name value", so
// that Tesseract reads exactly what was judged here.
std::string allowedSettings(std::string_view text) {
    std::string kept;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const size_t nameEnd = line.find_first_of(" \t");
        if (nameEnd == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, nameEnd);
        const std::string_view value = line.substr(line.find_first_not_of(" \t", nameEnd));
        const bool known = std::find(std::cbegin(LanguageSettings), std::cend(LanguageSettings),
                                     name) != std::cend(LanguageSettings);
        const bool plain = value.size() <= MaxSettingBytes &&
                           std::none_of(value.cbegin(), value.cend(), [](char c) {
                               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                           });
        if (!known || !plain || (name == "tessedit_load_sublangs" && !isLanguageName(value)))
            continue;
        kept.append(name).append(1, ' ').append(value).append(1, '\n');
    }
    return kept;
}

// Reads language data for Tesseract with its settings cut down to the allowed ones; false for
// data whose layout is not as described above.
bool readLanguageData(const char *fileName, std::vector<char> *data) {
    std::FILE *file = std::fopen(fileName, "rb");
    if (!file)
        return false;
    data->clear();
    char chunk[64 * 1024];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        data->insert(data->end(), chunk, chunk + read);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    const size_t size = data->size();
    uint32_t count = 0;
    if (!whole || size < sizeof count)
        return false;
    std::memcpy(&count, data->data(), sizeof count);
    // Data written on a machine of the other byte order is read swapped, and stays so.
    const bool swapped = count > MaxDataComponents;
    if (swapped)
        count = __builtin_bswap32(count);
    const size_t header = sizeof count + size_t(count) * sizeof(int64_t);
    if (count == 0 || count > MaxDataComponents || size < header)
        return false;
    std::vector<int64_t> offsets(count);
    std::memcpy(offsets.data(), data->data() + sizeof count, count * sizeof(int64_t));
    int64_t last = 0;
    for (int64_t &offset : offsets) {
        if (swapped)
            offset = int64_t(__builtin_bswap64(uint64_t(offset)));
        if (offset == -1)
            continue;
        if (offset < last || offset > int64_t(size))
            return false;
        last = offset;
    }
    if (offsets[0] < 0)
        return true;
    size_t next = 1;
    while (next < count && offsets[next] == -1)
        ++next;
    const int64_t settingsSize = (next < count ? offsets[next] : int64_t(size)) - offsets[0];
    if (settingsSize > int64_t(size - header))
        return false;
    const std::string kept =
        allowedSettings(std::string_view(data->data() + header, size_t(settingsSize)));
    // The settings kept stand in the place of the settings; the components after them move.
    const int64_t shift = int64_t(kept.size()) - settingsSize;
    if (kept.empty())
        offsets[0] = -1;
    for (size_t i = 1; i < count; ++i) {
        if (offsets[i] >= 0)
            offsets[i] += shift;
    }
    std::vector<char> rewritten(data->cbegin(), data->cbegin() + sizeof count);
    for (int64_t offset : offsets) {
        const auto bytes = swapped ? __builtin_bswap64(uint64_t(offset)) : uint64_t(offset);
        const char *from = reinterpret_cast<const char *>(&bytes);
        rewritten.insert(rewritten.end(), from, from + sizeof bytes);
    }
    rewritten.insert(rewritten.end(), kept.cbegin(), kept.cend());
    rewritten.insert(rewritten.end(),
                     data->cbegin() + std::ptrdiff_t(header + size_t(settingsSize)), data->cend());
    *data = std::move(rewritten);
    return true;
}

// Loads Tesseract with the language, its data read through readLanguageData; 0 when it loaded.
int loadLanguage(tesseract::TessBaseAPI &api, const char *language) {
    // Tesseract's messages go to standard error, the worker's log, which no setting of the data
    // can redirect (see allowedSettings).
    api.SetVariable("debug_file", "");
    return api.Init(nullptr, 0, language, tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr,
                    false, readLanguageData);
}

// Tesseract, loaded once per worker with the language asked for, again only when it changes. It
// goes before the worker ends, while Tesseract's own caches are still there to take it back.
class Recogniser {
public:
    bool use(const std::string &language) {
        if (m_api && language == m_language)
            return true;
        if (!isLanguageName(language))
            return false;
        m_api = std::make_unique<tesseract::TessBaseAPI>();
        if (loadLanguage(*m_api, language.c_str()) != 0) {
            m_api.reset();
            return false;
        }
        m_language = language;
        return true;
    }

    // What Tesseract reads on the page, drawn with the document's renderer; empty for nothing.
    std::string read(SplashOutputDev &renderer, PDFDoc &doc, int page) {
        if (!show(renderer, doc, page))
            return {};
        const std::unique_ptr<char[]> text(m_api->GetUTF8Text());
        m_api->Clear();
        // What was read after a failed allocation may miss a part of the page.
        if (allocationFailed)
            throw std::bad_alloc();
        return text ? std::string(text.get()) : std::string();
    }

    // The words Tesseract reads on the page with their boxes in points, as the converter's own
    // words have them; empty for none.
    std::vector<WorkerProtocol::PageWord> readWords(SplashOutputDev &renderer, PDFDoc &doc,
                                                    int page) {
        std::vector<WorkerProtocol::PageWord> words;
        double dpi = 0;
        if (!show(renderer, doc, page, &dpi) || m_api->Recognize(nullptr) != 0) {
            m_api->Clear();
            return words;
        }
        const double toPoints = 72 / dpi;
        const std::unique_ptr<tesseract::ResultIterator> word(m_api->GetIterator());
        int line = -1;
        if (word) {
            do {
                if (word->Empty(tesseract::RIL_WORD))
                    continue;
                if (line < 0 || word->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                    ++line;
                int left = 0, top = 0, right = 0, bottom = 0;
                const std::unique_ptr<char[]> text(word->GetUTF8Text(tesseract::RIL_WORD));
                if (!text || !word->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                    continue;
                words.push_back({left * toPoints, top * toPoints, right * toPoints,
                                 bottom * toPoints, line, text.get()});
            } while (word->Next(tesseract::RIL_WORD));
        }
        m_api->Clear();
        if (allocationFailed)
            throw std::bad_alloc();
        return words;
    }

private:
    // Draws the page for Tesseract and hands it the picture; false when there is none to read.
    bool show(SplashOutputDev &renderer, PDFDoc &doc, int page, double *usedDpi = nullptr) {
        const double widthInches = doc.getPageMediaWidth(page) / 72;
        const double heightInches = doc.getPageMediaHeight(page) / 72;
        double dpi = OcrDpi;
        if (widthInches > 0 && heightInches > 0) {
            dpi = std::min(dpi, std::sqrt(MaxOcrPixels / (widthInches * heightInches)));
            dpi = std::min(dpi, MaxOcrSide / std::max(widthInches, heightInches));
        }
        {
            // A page drawn in part would be read in part, as if the rest had no text.
            const OcrDrawing drawing;
            doc.displayPage(&renderer, page, dpi, dpi, 0, true, false, false);
            if (!drawing.whole())
                throw std::bad_alloc();
        }
        SplashBitmap *bitmap = renderer.getBitmap();
        if (bitmap && !bitmap->getDataPtr())
            throw std::bad_alloc();
        if (!bitmap || bitmap->getWidth() < 3 || bitmap->getHeight() < 3)
            return false;
        m_api->SetImage(bitmap->getDataPtr(), bitmap->getWidth(), bitmap->getHeight(), 1,
                        bitmap->getRowSize());
        m_api->SetSourceResolution(int(dpi));
        if (usedDpi)
            *usedDpi = dpi;
        return true;
    }

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::string m_language;
};

// Recognised text as a page of the converter's text: lines ended by line feeds, a blank line,
// then the form feed that ends the page. Empty when OCR read nothing.
std::string asPageText(std::string text) {
    for (char &c : text) {
        if (c == '\f' || c == '\r')
            c = '\n';
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (hasTooLittleText(text))
        return {};
    return text + "\n\n\f";
}

#else

// This worker was built without Tesseract: a request for OCR is answered OcrLanguageMissing.
class Recogniser {};

#endif

// Writes the pages one at a time, reading with OCR those with too little text of their own.
// The other pages come out byte for byte as without OCR: the same output device draws them.
// Answers OcrLanguageMissing when Tesseract cannot load the language.
int convertPagesWithOcr(PDFDoc &doc, int firstPage, int lastPage, bool layout, TextFile &out,
                        const std::string &ocrLanguage, Recogniser &recogniser) {
    std::string page;
    TextOutputDev textOut(collectText, &page, layout, 0, false, false);
    if (!textOut.isOk())
        return int(Status::TextNotWritten);
    textOut.setTextEOL(TextOutputDev::defaultEndOfLine());
#if defined(TESSALINE_OCR)
    std::unique_ptr<SplashOutputDev> renderer;
#endif
    for (int number = firstPage; number <= lastPage && !out.failed; ++number) {
        page.clear();
        doc.displayPage(&textOut, number, 72, 72, 0, true, false, false);
        if (hasTooLittleText(page)) {
#if defined(TESSALINE_OCR)
            if (!recogniser.use(ocrLanguage))
                return int(Status::OcrLanguageMissing);
            tellOcrPage(number, lastPage);
            if (!renderer)
                renderer = makeRenderer(doc, splashModeMono8);
            if (std::string read = asPageText(recogniser.read(*renderer, doc, number));
                !read.empty())
                page = std::move(read);
#else
            (void)ocrLanguage;
            (void)recogniser;
            return int(Status::OcrLanguageMissing);
#endif
        }
        writeBytes(out, page);
    }
    return 0;
}

// The pages the document has. A linearized file states its count up front, and poppler takes
// that word for it: a file of one page claiming two billion would be walked page by missing page
// for minutes. The page tree's own count, which poppler bounds by the objects in the file, has
// the last word; the pages beyond it have no text in either case.
int pageCount(PDFDoc &doc) {
    const int stated = doc.getNumPages();
    return doc.isLinearized() ? std::min(stated, doc.getCatalog()->getNumPages()) : stated;
}

// Opens the document; its status (see openFailed) when it cannot be opened.
std::unique_ptr<PDFDoc> openDocument(const std::string &pdfPath, const std::string &password,
                                     int &status) {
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
    if (!doc->isOk()) {
        status = WorkerProtocol::openFailed(doc->getErrorCode());
        return nullptr;
    }
    return doc;
}

// Notes a file about to be made, so that it goes when the request fails or the worker must go.
void noteCreated(const std::string &path, char (&created)[4096]) {
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0 && path.size() < sizeof created)
        std::memcpy(created, path.c_str(), path.size() + 1);
}

int convert(const WorkerProtocol::Request &request, Recogniser &recogniser) {
    const std::string &textPath = request.textPath;
    // "-" would send the text to the answer channel; anything but a path is refused.
    if (textPath.empty() || textPath == "-")
        return int(Status::TextNotWritten);
    int status = 0;
    const std::unique_ptr<PDFDoc> doc = openDocument(request.pdfPath, request.password, status);
    if (!doc)
        return status;
    const int pages = pageCount(*doc);
    if (request.tellPages)
        answer(WorkerProtocol::pageCountLine(pages));
    int firstPage = request.firstPage;
    int lastPage = request.lastPage;
    if (firstPage < 1)
        firstPage = 1;
    if (lastPage < 1 || lastPage > pages)
        lastPage = pages;
    if (lastPage < firstPage)
        return int(Status::EmptyPageRange);
    noteCreated(textPath, createdTextPath);
    TextFile out;
    out.file = std::fopen(textPath.c_str(), "wb");
    if (!out.file)
        return int(Status::TextNotWritten);
    if (request.ocrLanguage.empty()) {
        TextOutputDev textOut(writeText, &out, request.layout, 0, false, false);
        if (!textOut.isOk()) {
            std::fclose(out.file);
            return int(Status::TextNotWritten);
        }
        textOut.setTextEOL(TextOutputDev::defaultEndOfLine());
        doc->displayPages(&textOut, firstPage, lastPage, 72, 72, 0, true, false, false);
    } else if (const int failed = convertPagesWithOcr(*doc, firstPage, lastPage, request.layout,
                                                      out, request.ocrLanguage, recogniser);
               failed != 0) {
        std::fclose(out.file);
        return failed;
    }
    const bool flushed = std::fflush(out.file) == 0 && !std::ferror(out.file);
    const bool closed = std::fclose(out.file) == 0;
    if (out.failed || !flushed || !closed)
        return int(Status::TextNotWritten);
    return 0;
}

#if defined(TESSALINE_PAGE_IMAGES)

// The words of the page as the converter finds them, boxes in points: in reading order, or top
// to bottom in layout mode, as the text has them.
std::vector<WorkerProtocol::PageWord> pageWords(PDFDoc &doc, int page, bool layout) {
    std::vector<WorkerProtocol::PageWord> words;
    TextOutputDev textOut(nullptr, layout, 0, false, false, false);
    if (!textOut.isOk())
        return words;
    doc.displayPage(&textOut, page, 72, 72, 0, true, false, false);
    const std::unique_ptr<TextWordList> list = textOut.makeWordList();
    const TextWord *previous = nullptr;
    int line = -1;
    for (int i = 0; list && i < list->getLength(); ++i) {
        const TextWord *word = list->get(i);
        // Each word knows the next on its line: a word that follows none starts a line.
        if (!previous || previous->getNext() != word)
            ++line;
        previous = word;
        WorkerProtocol::PageWord kept;
        word->getBBox(&kept.xMin, &kept.yMin, &kept.xMax, &kept.yMax);
        kept.line = line;
        const std::unique_ptr<GooString> text(word->getText());
        kept.text = text ? text->toStr() : std::string();
        words.push_back(std::move(kept));
    }
    return words;
}

// Writes the bitmap as a binary PPM; false when it could not be written whole.
bool writePicture(SplashBitmap &bitmap, const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const int width = bitmap.getWidth();
    const int height = bitmap.getHeight();
    bool written = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0;
    const unsigned char *row = bitmap.getDataPtr();
    for (int y = 0; written && y < height; ++y, row += bitmap.getRowSize())
        written = std::fwrite(row, 3, size_t(width), file) == size_t(width);
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && written && flushed;
}

#endif

// Draws one page into the request's image path and lists its words into its text path.
int drawPage(const WorkerProtocol::Request &request, Recogniser &recogniser) {
    if (request.textPath.empty() || request.textPath == "-" || request.imagePath == "-")
        return int(Status::TextNotWritten);
#if defined(TESSALINE_PAGE_IMAGES)
    int status = 0;
    const std::unique_ptr<PDFDoc> doc = openDocument(request.pdfPath, request.password, status);
    if (!doc)
        return status;
    const int pages = pageCount(*doc);
    if (request.tellPages)
        answer(WorkerProtocol::pageCountLine(pages));
    const int page = std::max(1, request.firstPage);
    if (page > pages)
        return int(Status::EmptyPageRange);
    double dpi = std::clamp(request.dpi, WorkerProtocol::MinImageDpi, WorkerProtocol::MaxImageDpi);
    const double widthInches = doc->getPageMediaWidth(page) / 72;
    const double heightInches = doc->getPageMediaHeight(page) / 72;
    if (widthInches > 0 && heightInches > 0)
        dpi =
            std::min(dpi, std::sqrt(WorkerProtocol::MaxImagePixels / (widthInches * heightInches)));
    std::vector<WorkerProtocol::PageWord> words = pageWords(*doc, page, request.layout);
#if defined(TESSALINE_OCR)
    // A scanned page: the words OCR reads on it, when it reads any.
    if (!request.ocrLanguage.empty()) {
        std::string text;
        for (const WorkerProtocol::PageWord &word : words)
            text += word.text;
        if (hasTooLittleText(text)) {
            if (!recogniser.use(request.ocrLanguage))
                return int(Status::OcrLanguageMissing);
            tellOcrPage(page, page);
            const std::unique_ptr<SplashOutputDev> grey = makeRenderer(*doc, splashModeMono8);
            if (auto read = recogniser.readWords(*grey, *doc, page); !read.empty())
                words = std::move(read);
        }
    }
#else
    (void)recogniser;
    if (!request.ocrLanguage.empty())
        return int(Status::OcrLanguageMissing);
#endif
    noteCreated(request.textPath, createdTextPath);
    noteCreated(request.imagePath, createdImagePath);
    std::string listed;
    for (WorkerProtocol::PageWord &word : words) {
        // From points to pixels of the picture.
        const double scale = dpi / 72;
        word.xMin *= scale;
        word.yMin *= scale;
        word.xMax *= scale;
        word.yMax *= scale;
        listed += WorkerProtocol::pageWordLine(word);
    }
    std::FILE *file = std::fopen(request.textPath.c_str(), "wb");
    if (!file)
        return int(Status::TextNotWritten);
    const bool written = std::fwrite(listed.data(), 1, listed.size(), file) == listed.size();
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    if (std::fclose(file) != 0 || !written || !flushed)
        return int(Status::TextNotWritten);
    const std::unique_ptr<SplashOutputDev> renderer = makeRenderer(*doc, splashModeRGB8);
    doc->displayPage(renderer.get(), page, dpi, dpi, 0, true, false, false);
    SplashBitmap *bitmap = renderer->getBitmap();
    if (bitmap && !bitmap->getDataPtr())
        throw std::bad_alloc();
    if (!bitmap || !writePicture(*bitmap, request.imagePath))
        return int(Status::TextNotWritten);
    return 0;
#else
    (void)recogniser;
    return int(Status::NoPageImages);
#endif
}

// Prints the languages Tesseract finds installed, one a line ("osd", which finds a page's
// orientation, reads no text and is left out).
int listLanguages() {
#if defined(TESSALINE_OCR)
    tesseract::TessBaseAPI api;
    // The languages are looked for where Init looked, whether or not its default loaded.
    loadLanguage(api, nullptr);
    std::vector<std::string> languages;
    api.GetAvailableLanguagesAsVector(&languages);
    std::string list;
    for (const std::string &language : languages) {
        if (language != "osd")
            list += language + '\n';
    }
    return answer(list.data(), list.size()) ? 0 : 1;
#else
    return 1;
#endif
}

// Poppler's messages go to the log as pdftotext prints them. One that tells of a failed allocation
// while a page is drawn for OCR means the page was not drawn whole.
void onPopplerError(ErrorCategory category, Goffset position, const char *message) {
    if (!message)
        return;
#if defined(TESSALINE_OCR)
    if (drawingForOcr && (::strcasestr(message, "alloc") || ::strcasestr(message, "memory")))
        drawingFailed = 1;
#endif
    if (!mayLog())
        return;
    static constexpr const char *Categories[] = {
        "Syntax Warning", "Syntax Error",     "Config Error",          "Command Line Error",
        "I/O Error",      "Permission Error", "Unimplemented Feature", "Internal Error"};
    const auto index = size_t(category);
    const char *name = index < std::size(Categories) ? Categories[index] : "Error";
    if (position >= 0)
        std::fprintf(stderr, "%s (%lld): %s\n", name, static_cast<long long>(position), message);
    else
        std::fprintf(stderr, "%s: %s\n", name, message);
}

// Keeps the answer channel to itself (see answerChannel); false when it cannot.
bool separateAnswers() {
    answerChannel = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (answerChannel < 0)
        return false;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0)
        return true;
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool moved = nowhere >= 0 && ::dup2(nowhere, STDOUT_FILENO) >= 0;
    if (nowhere >= 0)
        ::close(nowhere);
    return moved;
}

unsigned long optionValue(int argc, char *argv[], const char *name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::strtoul(argv[i + 1], nullptr, 10);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    // Run with --check, it only shows that it can run here, and which protocol it speaks.
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
        const std::string line = WorkerProtocol::checkLine();
        const bool told = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
        return told && std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!separateAnswers())
        return 1;
    // A text past the file size limit is a write that fails, answered 2, not the worker's end.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 1 && std::strcmp(argv[1], "--languages") == 0)
        return listLanguages();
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
#if defined(TESSALINE_OCR)
    leptSetStderrHandler(onPictureLibraryMessage);
    if (limitMemory) {
        std::signal(SIGSEGV, onCrash);
        std::signal(SIGBUS, onCrash);
    }
#endif

    globalParams = std::make_unique<GlobalParams>();
    setErrorCallback(onPopplerError);
    Recogniser recogniser;
    WorkerProtocol::Request request;
    while (WorkerProtocol::readRequest(stdin, request)) {
        boundLog();
        messagesLeft = MaxMessagesPerRequest;
        int status = 0;
        allocationFailed = 0;
        converting = 1;
        // Its parent ends a conversion at the time limit; this ends it without the parent.
        if (timeLimit > 0)
            ::alarm(unsigned(timeLimit + 2));
        try {
            status = request.imagePath.empty() ? convert(request, recogniser)
                                               : drawPage(request, recogniser);
        } catch (const std::bad_alloc &) {
            status = int(Status::OutOfMemory);
        }
        if (status != 0 && createdTextPath[0] != '\0')
            ::unlink(createdTextPath);
        if (status != 0 && createdImagePath[0] != '\0')
            ::unlink(createdImagePath);
        createdTextPath[0] = '\0';
        createdImagePath[0] = '\0';
        ::alarm(0);
        converting = 0;
        answer(WorkerProtocol::statusLine(status));
        // Whatever ran out of memory is left as it is: the worker goes at once.
        if (status == int(Status::OutOfMemory))
            ::_exit(status);
    }
    return 0;
}
