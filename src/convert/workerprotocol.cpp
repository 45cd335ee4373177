/*
 * Encodes and decodes the messages between the program and its converter workers: requests as
 * length-prefixed fields, page words as space-separated lines, and the short answer and --check
 * lines. Each writer here has a reader that accepts its format and rejects anything else. So
 * encodeRequest and readRequest, pageWordLine and readPageWordLine, and the Line makers and
 * readAnswerLine must change together. Request numbers and answer numbers are read as at most nine
 * digits, which an int holds. Answer lines are built in a fixed buffer, with no heap.
 */
#include "convert/workerprotocol.h"

#include <cmath>
#include <optional>

namespace WorkerProtocol {

namespace {

// Everything --check prints must start with this prefix. versionFromCheck compares it byte for
// byte, so changing it changes which workers are recognised.
constexpr std::string_view CheckPrefix = "tessaline-convert protocol ";
// Lengths and numbers have at most this many digits: an int holds them.
constexpr int MaxDigits = 9;

// Writes one field as length, colon, bytes, comma: "ab" becomes "2:ab," and an empty field "0:,".
// Because of the length, a field may hold commas, colons or any other byte.
void appendField(std::string &request, std::string_view field) {
    request += std::to_string(field.size());
    request += ':';
    request += field;
    request += ',';
}

// Reads one <length>:<bytes>, field; false at end of input or on malformed input.
bool readField(std::FILE *input, std::string &field) {
    std::size_t length = 0;
    // EOF before any digit is the clean end of input between requests. EOF anywhere later fails
    // the field as malformed.
    int c = std::getc(input);
    if (c == EOF)
        return false;
    int digits = 0;
    while (c >= '0' && c <= '9') {
        // Stops a long digit run before the length can grow large. The MaxFieldBytes check below
        // then bounds what resize allocates.
        if (++digits > MaxDigits)
            return false;
        length = length * 10 + std::size_t(c - '0');
        c = std::getc(input);
    }
    if (digits == 0 || c != ':' || length > MaxFieldBytes)
        return false;
    field.resize(length);
    if (length > 0 && std::fread(field.data(), 1, length, input) != length)
        return false;
    // The comma must follow exactly length bytes, so a wrong length fails here instead of shifting
    // the fields after it.
    return std::getc(input) == ',';
}

// A number of at most MaxDigits decimal digits, nothing else.
std::optional<int> number(std::string_view text) {
    // Nine digits reach at most 999999999, below the int limit, so the loop cannot overflow. Empty
    // text, a sign or a space yields nullopt.
    if (text.empty() || text.size() > std::size_t(MaxDigits))
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Parses the field as a number: on text that is not one, value is set to 0 and the result is
// false.
bool readNumberField(std::FILE *input, std::string &field, int &value) {
    if (!readField(input, field))
        return false;
    const std::optional<int> read = number(field);
    value = read.value_or(0);
    return read.has_value();
}

// Appends the number's decimal digits without allocating.
void append(Line &line, int value) {
    char digits[16];
    int count = 0;
    // Counted down from the value itself, so that INT_MIN needs no negation.
    const bool negative = value < 0;
    // Digits come out lowest first. For -42, % and / give -2 then -4, stored as '2' and '4' and
    // written reversed after the sign as "-42". The do loop writes "0" for zero.
    do {
        const int digit = value % 10;
        digits[count++] = char('0' + (negative ? -digit : digit));
        value /= 10;
    } while (value != 0);
    if (negative)
        line.text[line.size++] = '-';
    while (count > 0)
        line.text[line.size++] = digits[--count];
}

void append(Line &line, char c) {
    line.text[line.size++] = c;
}

} // namespace

// Fields go in Request's order, which readRequest reads back one by one. Numbers travel as decimal
// text and flags as "1" or an empty field.
std::string encodeRequest(const Request &request) {
    std::string encoded;
    appendField(encoded, request.pdfPath);
    appendField(encoded, request.textPath);
    appendField(encoded, request.password);
    appendField(encoded, std::to_string(request.firstPage));
    appendField(encoded, std::to_string(request.lastPage));
    appendField(encoded, request.ocrLanguage);
    appendField(encoded, request.tellPages ? "1" : "");
    appendField(encoded, request.layout ? "1" : "");
    appendField(encoded, request.imagePath);
    appendField(encoded, std::to_string(request.dpi));
    return encoded;
}

namespace {
// A flag field: "1" or empty.
bool readFlagField(std::FILE *input, std::string &field, bool &value) {
    // Any text other than "1" or empty fails the request instead of reading as false.
    if (!readField(input, field) || (field != "1" && !field.empty()))
        return false;
    value = field == "1";
    return true;
}
} // namespace

// The && chain stops at the first field that fails and leaves the earlier fields set. flag is
// scratch storage reused for every number and flag field.
bool readRequest(std::FILE *input, Request &request) {
    std::string flag;
    return readField(input, request.pdfPath) && readField(input, request.textPath) &&
           readField(input, request.password) && readNumberField(input, flag, request.firstPage) &&
           readNumberField(input, flag, request.lastPage) &&
           readField(input, request.ocrLanguage) && readFlagField(input, flag, request.tellPages) &&
           readFlagField(input, flag, request.layout) && readField(input, request.imagePath) &&
           readNumberField(input, flag, request.dpi);
}

namespace {
// Hundredths, rounded, as a whole number: words' boxes travel without a locale's decimal point.
long long hundredths(double value) {
    // 3.5 becomes 350; llround rounds halves away from zero.
    return std::llround(value * 100);
}

// A whole number, possibly negative, at the start of text; moves past it and one space.
bool readWhole(std::string_view &text, long long &value) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    const std::size_t digitsStart = at;
    value = 0;
    // At most 15 digits are taken, which a long long holds. A longer run leaves a digit where the
    // space is expected, so the read fails.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digitsStart < 15)
        value = value * 10 + (text[at++] - '0');
    // A number needs at least one digit and a following space, so a line ending right after a
    // number is rejected.
    if (at == digitsStart || at >= text.size() || text[at] != ' ')
        return false;
    if (negative)
        value = -value;
    text.remove_prefix(at + 1);
    return true;
}
} // namespace

std::string pageWordLine(const PageWord &word) {
    // Five numbers, each followed by a space, then the text, which the reader takes as whatever
    // follows the fifth space.
    std::string line =
        std::to_string(hundredths(word.xMin)) + ' ' + std::to_string(hundredths(word.yMin)) + ' ' +
        std::to_string(hundredths(word.xMax)) + ' ' + std::to_string(hundredths(word.yMax)) + ' ' +
        std::to_string(word.line) + ' ';
    for (const char c : word.text)
        line += c == '\n' ? ' ' : c;
    return line + '\n';
}

bool readPageWordLine(std::string_view line, PageWord &word) {
    long long values[5] = {};
    for (long long &value : values) {
        if (!readWhole(line, value))
            return false;
    }
    word.xMin = double(values[0]) / 100;
    word.yMin = double(values[1]) / 100;
    word.xMax = double(values[2]) / 100;
    word.yMax = double(values[3]) / 100;
    word.line = int(values[4]);
    // The remainder, which may be empty or contain spaces, is the word's text.
    word.text = std::string(line);
    return true;
}

Line statusLine(int status) {
    Line line;
    append(line, status);
    append(line, '\n');
    return line;
}

Line pageCountLine(int pages) {
    Line line;
    append(line, 'n');
    append(line, ' ');
    append(line, pages);
    append(line, '\n');
    return line;
}

// "p ", two ints of up to 11 characters each, a space and the line feed make at most 26 bytes,
// within Line's 40.
Line ocrPageLine(int page, int lastPage) {
    Line line;
    append(line, 'p');
    append(line, ' ');
    append(line, page);
    append(line, ' ');
    append(line, lastPage);
    append(line, '\n');
    return line;
}

AnswerLine readAnswerLine(std::string_view line) {
    AnswerLine read;
    // A letter line needs at least one character after "n " or "p ". A shorter one, such as "n ",
    // falls through to the status parse and comes back Unreadable.
    if (line.size() > 2 && (line[0] == 'n' || line[0] == 'p') && line[1] == ' ') {
        const std::string_view numbers = line.substr(2);
        if (line[0] == 'n') {
            if (const std::optional<int> pages = number(numbers)) {
                read.kind = AnswerLine::Kind::PageCount;
                read.pages = *pages;
            }
            return read;
        }
        // For "p 3 9" the space splits page 3 from last 9. A line with no second number is
        // Unreadable.
        const std::size_t space = numbers.find(' ');
        if (space == std::string_view::npos)
            return read;
        const std::optional<int> page = number(numbers.substr(0, space));
        const std::optional<int> last = number(numbers.substr(space + 1));
        if (page && last) {
            read.kind = AnswerLine::Kind::OcrPage;
            read.page = *page;
            read.pages = *last;
        }
        return read;
    }
    // A status is digits only, so text with a sign reads as Unreadable.
    if (const std::optional<int> status = number(line)) {
        read.kind = AnswerLine::Kind::Status;
        read.status = *status;
    }
    return read;
}

std::string checkLine(int version) {
    return std::string(CheckPrefix) + std::to_string(version) + '\n';
}

int versionFromCheck(std::string_view output) {
    // A worker from before the version prints nothing, which maps to Unversioned instead of 0.
    if (output.empty())
        return Unversioned;
    // Both the prefix and the final line feed must be present. For "tessaline-convert protocol
    // 3\n", stripping them leaves "3", while anything that is not a number gives 0.
    if (output.substr(0, CheckPrefix.size()) != CheckPrefix || output.back() != '\n')
        return 0;
    output.remove_prefix(CheckPrefix.size());
    output.remove_suffix(1);
    return number(output).value_or(0);
}

} // namespace WorkerProtocol
