// Child processes for tests that share the settings files between
// processes: fork, a gate that lets all of them start at once, a pipe that
// carries their results back, and a watchdog, so that a lock that is never
// given back fails the test instead of hanging it.
#ifndef VKS_TESTS_SETTINGS_CONCURRENT_PROCESS_SUPPORT_H
#define VKS_TESTS_SETTINGS_CONCURRENT_PROCESS_SUPPORT_H

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vks_test {

// A pipe; either end may be closed on its own.
class Pipe {
public:
    Pipe() {
        if (pipe(m_fds) != 0) m_fds[0] = m_fds[1] = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool valid() const { return m_fds[0] >= 0; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

    bool writeAll(const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = write(m_fds[1], p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // Everything until every writer has closed its end.
    std::string readToEnd() {
        std::string bytes;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(m_fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return bytes;
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }

    // One byte, or false at the end.
    bool readByte() {
        char byte;
        for (;;) {
            const ssize_t n = read(m_fds[0], &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            return n == 1;
        }
    }

private:
    void closeEnd(int end) {
        if (m_fds[end] >= 0) close(m_fds[end]);
        m_fds[end] = -1;
    }
    int m_fds[2];
};

// Runs body in a child process, which ends with exit() and body's status,
// so that a sanitizer's findings in the child still fail its status.
template <typename Body>
pid_t runChild(Body&& body) {
    const pid_t pid = fork();
    if (pid == 0) exit(body());
    return pid;
}

// The child's exit status, or -1 when it did not exit normally.
inline int waitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the test process if it is still alive after the given time: a lock
// that no one gives back then fails the test at once instead of leaving it
// to the runner's limit.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds) { alarm(seconds); }
    ~Watchdog() { alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

}  // namespace vks_test

#endif  // VKS_TESTS_SETTINGS_CONCURRENT_PROCESS_SUPPORT_H
