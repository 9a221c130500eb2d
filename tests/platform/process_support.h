// A child process for tests of what crosses processes: forked from the test,
// running a piece of test code, talking with the test through two pipes, and
// never returning into the test runner.  Every wait of the test on it is
// bounded, and a child still there when the object goes is killed and
// reaped, so that a fault fails the test instead of hanging it or leaving a
// process behind.
#ifndef VKS_TESTS_PLATFORM_PROCESS_SUPPORT_H
#define VKS_TESTS_PLATFORM_PROCESS_SUPPORT_H

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>

namespace zqrt_test {

// The bound of every wait on another process, in milliseconds.
constexpr int k_processBoundMs = 20000;

class ChildProcess {
public:
    // Forks; the child runs body and ends with its result as exit code.
    explicit ChildProcess(const std::function<int(ChildProcess&)>& body) {
        if (pipe(m_toChild) != 0) return;
        if (pipe(m_toParent) != 0) {
            closeBoth(m_toChild);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(m_toChild[1]);
            close(m_toParent[0]);
            m_toChild[1] = m_toParent[0] = -1;
            int code = 99;
            try {
                code = body(*this);
            } catch (...) {
                code = 98;
            }
            _exit(code);
        }
        close(m_toChild[0]);
        close(m_toParent[1]);
        m_toChild[0] = m_toParent[1] = -1;
    }

    ~ChildProcess() {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        closeBoth(m_toChild);
        closeBoth(m_toParent);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // The test's side: a byte to the child; the child's next byte, or 0 when
    // none came within the bound (or the child ended without one).
    bool tell(char c) { return write(m_toChild[1], &c, 1) == 1; }
    char hear() { return hearWithin(k_processBoundMs); }
    char hearWithin(int milliseconds) { return readWithin(m_toParent[0], milliseconds); }

    // The child's side: a byte to the test; the test's next byte (0 when the
    // test is gone).
    void say(char c) {
        if (write(m_toParent[1], &c, 1) != 1) _exit(97);
    }
    char listen() { return readWithin(m_toChild[0], -1); }

    void kill() { ::kill(m_pid, SIGKILL); }

    // The child's wait status once it has ended, or -1 when it has not
    // ended within the bound.
    int reap() {
        for (int waited = 0; waited < k_processBoundMs; ++waited) {
            int status = 0;
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_reaped = true;
                return status;
            }
            if (done < 0 && errno != EINTR) return -1;
            const struct timespec millisecond = {0, 1000000};
            nanosleep(&millisecond, nullptr);
        }
        return -1;
    }

    // Whether the child ended by itself with exit code 0.
    bool endedWell() {
        const int status = reap();
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static void closeBoth(int (&ends)[2]) {
        for (int& end : ends) {
            if (end >= 0) close(end);
            end = -1;
        }
    }

    static char readWithin(int fd, int milliseconds) {
        struct pollfd ready = {fd, POLLIN, 0};
        int result;
        while ((result = poll(&ready, 1, milliseconds)) < 0 && errno == EINTR) {
        }
        char c = 0;
        if (result != 1 || read(fd, &c, 1) != 1) return 0;
        return c;
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_toChild[2] = {-1, -1};
    int m_toParent[2] = {-1, -1};
};

}  // namespace zqrt_test

#endif  // VKS_TESTS_PLATFORM_PROCESS_SUPPORT_H
