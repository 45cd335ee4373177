#pragma once

#include <QObject>
#include <QTextStream>

#include <functional>
#include <thread>

// Standard output as a pipe whose reader may go away, as `| head` does once it has its lines.
// The watch tells at once, also while nothing is being written (a long conversion), so the run
// can end then rather than at its next row.
class OutputWatch final {
public:
    // Watches fd when it is a pipe or a socket; onGone is then called once, in context's thread.
    OutputWatch(int fd, QObject *context, std::function<void()> onGone);
    ~OutputWatch();
    OutputWatch(const OutputWatch &) = delete;
    OutputWatch &operator=(const OutputWatch &) = delete;

private:
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
};

// The file descriptor under a stream writing to a file device, or -1.
int descriptorOf(const QTextStream &stream);
// True when fd is a pipe or socket that nobody reads any more.
bool readerGone(int fd);
