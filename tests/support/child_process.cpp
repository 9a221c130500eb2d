/*
 * Forks children, exchanges bytes with them over pipes and collects their wait statuses. The timed
 * waits come down to one polling loop, which kills and reaps the child once its deadline has
 * passed. A ChildProcess forks in its constructor; from then on the test and the child hold
 * opposite ends of the same two pipes. Reaping gives the pid back to the system, so the object
 * records that it has reaped and does not wait on or kill that number again from its destructor.
 */
#include "support/child_process.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

namespace vks_test {

namespace {

void closeBoth(int (&ends)[2]) {
    for (int& end : ends) {
        if (end >= 0) close(end);
        end = -1;
    }
}

// The next byte on fd within the time (-1 for no bound), or 0.
char readWithin(int fd, int milliseconds) {
    struct pollfd ready = {fd, POLLIN, 0};
    int result;
    while ((result = poll(&ready, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    char c = 0;
    // A peer that closed its end also makes poll answer 1; the read then gets 0 bytes, so the end
    // of the pipe and a timeout both come out as 0.
    if (result != 1 || read(fd, &c, 1) != 1) return 0;
    return c;
}

// A wait that blocks: only for a child that has been killed.
int reapKilled(pid_t pid) {
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return done == pid ? status : k_notEnded;
}

}  // namespace

int reapBefore(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    if (pid <= 0) return k_notEnded;  // no fork: never a wait on any child
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return k_notEnded;
        // The clock is checked only after a look at the child, so one that has already ended
        // yields its status even when the deadline is past.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            reapKilled(pid);
            return k_notEnded;
        }
        const struct timespec millisecond = {0, 1000000};
        nanosleep(&millisecond, nullptr);
    }
}

int reapWithin(pid_t pid, int milliseconds) {
    return reapBefore(pid,
                      std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
}

int killAndReap(pid_t pid) {
    if (pid <= 0) return k_notEnded;  // no fork: never a signal to a group
    ::kill(pid, SIGKILL);
    return reapKilled(pid);
}

int exitCodeWithin(pid_t pid, int milliseconds) {
    const int status = reapWithin(pid, milliseconds);
    return status != k_notEnded && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Pipe::Pipe() {
    if (pipe(m_fds) != 0) m_fds[0] = m_fds[1] = -1;
}

Pipe::~Pipe() {
    closeRead();
    closeWrite();
}

bool Pipe::writeAll(const void* data, size_t size) {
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

std::string Pipe::readToEnd() {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // The end comes only when no process holds a write end, this one included, so the caller
        // must close its own with closeWrite() first or the read blocks forever.
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool Pipe::readByte() {
    char byte;
    for (;;) {
        const ssize_t n = read(m_fds[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1;
    }
}

void Pipe::closeEnd(int end) {
    if (m_fds[end] >= 0) close(m_fds[end]);
    // The -1 makes a second close do nothing, so the destructor can follow an explicit closeRead()
    // or closeWrite().
    m_fds[end] = -1;
}

ChildProcess::ChildProcess(const std::function<int(ChildProcess&)>& body) {
    if (pipe(m_toChild) != 0) return;
    if (pipe(m_toParent) != 0) {
        closeBoth(m_toChild);
        return;
    }
    m_pid = fork();
    if (m_pid == 0) {
        // The child drops the test's ends. If it kept the write end of its own input, listen()
        // would never see the end of the pipe after the test is gone.
        close(m_toChild[1]);
        close(m_toParent[0]);
        m_toChild[1] = m_toParent[0] = -1;
        int code = 99;
        try {
            code = body(*this);
        } catch (...) {
            code = 98;
        }
        // _exit skips the exit handlers and stdio buffers inherited from the test runner, which
        // would otherwise run or be flushed a second time.
        _exit(code);
    }
    close(m_toChild[0]);
    close(m_toParent[1]);
    m_toChild[0] = m_toParent[1] = -1;
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !m_reaped) killAndReap(m_pid);
    closeBoth(m_toChild);
    closeBoth(m_toParent);
}

bool ChildProcess::tell(char c) { return write(m_toChild[1], &c, 1) == 1; }

char ChildProcess::hearWithin(int milliseconds) { return readWithin(m_toParent[0], milliseconds); }

void ChildProcess::say(char c) {
    if (write(m_toParent[1], &c, 1) != 1) _exit(97);
}

char ChildProcess::listen() { return readWithin(m_toChild[0], -1); }

void ChildProcess::kill() {
    if (m_pid > 0) ::kill(m_pid, SIGKILL);
}

int ChildProcess::reap() {
    if (!m_reaped) {
        // The status is kept because the system gives it out once; a second waitpid would find no
        // such child.
        m_status = reapWithin(m_pid, k_processBoundMs);
        m_reaped = true;
    }
    return m_status;
}

bool ChildProcess::endedWell() {
    const int status = reap();
    return status != k_notEnded && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vks_test
