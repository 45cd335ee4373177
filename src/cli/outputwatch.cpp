/*
 * Tells whether the reader of standard output has gone, either at once through readerGone or
 * continuously through OutputWatch's thread. The thread polls the descriptor beside a private wake
 * pipe. The destructor writes a byte to that pipe to end the thread, joins it, then closes both
 * ends, so no callback is queued once the watch is destroyed.
 */
#include "cli/outputwatch.h"

#include <QFileDevice>
#include <QMetaObject>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPipeOrSocket(int fd) {
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

// Asking for no event still reports an error or a hang-up: the write end of a pipe whose reader
// closed reports POLLERR, a socket whose peer left POLLHUP.
constexpr short Gone = POLLERR | POLLHUP;

} // namespace

OutputWatch::OutputWatch(int fd, QObject *context, std::function<void()> onGone) {
    // Regular files and terminals are not watched: no thread starts, and the destructor only
    // closes pipe ends that were opened.
    if (!isPipeOrSocket(fd) || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    // Everything the thread uses is captured by value, so it reads no member of the watch after
    // construction.
    m_thread = std::thread([fd, wake = m_wake[0], context, onGone = std::move(onGone)] {
        pollfd watched[2] = {{fd, 0, 0}, {wake, POLLIN, 0}};
        for (;;) {
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // A byte on the wake pipe means the destructor is waiting to join.
            if (watched[1].revents != 0)
                return;
            if (watched[0].revents & Gone) {
                // Queued, so onGone runs in context's thread rather than this one.
                QMetaObject::invokeMethod(context, onGone, Qt::QueuedConnection);
                return;
            }
            if (watched[0].revents != 0) // no longer a descriptor to watch
                return;
        }
    });
}

OutputWatch::~OutputWatch() {
    if (m_thread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (const int end : m_wake) {
        if (end >= 0)
            ::close(end);
    }
}

int descriptorOf(const QTextStream &stream) {
    const auto *device = qobject_cast<const QFileDevice *>(stream.device());
    return device ? device->handle() : -1;
}

bool readerGone(int fd) {
    if (!isPipeOrSocket(fd))
        return false;
    pollfd watched{fd, 0, 0};
    // A zero timeout makes this check return at once instead of waiting.
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & Gone);
}
