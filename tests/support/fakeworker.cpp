// A stand-in for tessaline-convert, speaking its protocol from the same definition: it converts
// each request's whole PDF with pdftotext, and dies (killed, mid-way through the text) on any
// PDF whose name begins with "crash".
//
// Usage: fakeworker [--protocol VERSION|none] [--check]
// --check prints the protocol as the worker does: this build's, or the one given (none: nothing,
// as the workers from before the version was told).
#include "convert/workerprotocol.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using WorkerProtocol::Status;

bool say(const char *text, std::size_t size) {
    return std::fwrite(text, 1, size, stdout) == size && std::fflush(stdout) == 0;
}

// pdftotext's exit code as the worker's status: 1 it could not open the PDF (it does not say
// why), 2 it could not write the text, 3 the document forbids copying its text.
int statusOf(int exitCode) {
    switch (exitCode) {
    case 0:
        return int(Status::Done);
    case 2:
        return int(Status::TextNotWritten);
    case 3:
        return WorkerProtocol::openFailed(8); // poppler's errPermission
    default:
        return WorkerProtocol::openFailed(0);
    }
}

int convert(const WorkerProtocol::Request &request) {
    const std::string::size_type slash = request.pdfPath.rfind('/');
    const std::string name =
        slash == std::string::npos ? request.pdfPath : request.pdfPath.substr(slash + 1);
    if (name.rfind("crash", 0) == 0) {
        if (std::FILE *text = std::fopen(request.textPath.c_str(), "wb")) {
            std::fputs("half", text);
            std::fclose(text);
        }
        ::kill(::getpid(), SIGKILL);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("pdftotext", "pdftotext", request.pdfPath.c_str(), request.textPath.c_str(),
                 static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int result = 0;
    if (child < 0 || ::waitpid(child, &result, 0) != child || !WIFEXITED(result))
        return int(Status::TextNotWritten);
    return statusOf(WEXITSTATUS(result));
}

} // namespace

int main(int argc, char *argv[]) {
    const char *protocol = nullptr;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--protocol") == 0 && i + 1 < argc)
            protocol = argv[++i];
    }
    if (check) {
        std::string line;
        if (!protocol)
            line = WorkerProtocol::checkLine();
        else if (std::strcmp(protocol, "none") != 0)
            line = WorkerProtocol::checkLine(std::atoi(protocol));
        return say(line.data(), line.size()) ? 0 : 1;
    }
    WorkerProtocol::Request request;
    while (WorkerProtocol::readRequest(stdin, request)) {
        const WorkerProtocol::Line answer = WorkerProtocol::statusLine(convert(request));
        if (!say(answer.text, answer.size))
            return 1;
    }
    return 0;
}
