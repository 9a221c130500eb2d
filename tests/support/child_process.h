// Child processes for tests of what crosses processes.  Every wait of a test
// on a child is bounded, and a child that does not end in time is killed and
// reaped, so that a fault fails the test instead of hanging it or leaving a
// process behind.  Two ways to make one: ChildProcess, which talks with the
// test a byte at a time through two pipes of its own and is killed when the
// object goes, and runChild, a bare fork whose pipes the test lays itself
// (Pipe) and whose pid it waits on.
#ifndef VKS_TESTS_SUPPORT_CHILD_PROCESS_H
#define VKS_TESTS_SUPPORT_CHILD_PROCESS_H

#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace vks_test {

// The bound of a wait on one step of another process, in milliseconds.
constexpr int k_processBoundMs = 20000;
// The bound of a wait on a child doing a whole test's work, under the test
// runner's own limit.
constexpr int k_testBoundMs = 100000;

// What the waits below answer for a child that did not end in time (it has
// been killed and reaped by then).  No wait status has this value.
constexpr int k_notEnded = -1;

// Whether a wait status says the child died of a signal.  k_notEnded would
// read as one to WIFSIGNALED, so a child that outlived its bound is no kill.
inline bool diedOfSignal(int status) { return status != k_notEnded && WIFSIGNALED(status); }

// The wait status of pid once it has ended; k_notEnded when it has not ended
// by the deadline, or is no child of ours.
int reapBefore(pid_t pid, std::chrono::steady_clock::time_point deadline);
int reapWithin(pid_t pid, int milliseconds);
// Ends pid now; its wait status.
int killAndReap(pid_t pid);
// The exit code of a child that ended by itself within the bound; -1 when it
// died of a signal or was killed for not ending.
int exitCodeWithin(pid_t pid, int milliseconds);

// Runs body in a child process, which ends with exit() and body's status,
// so that a sanitizer's findings in the child still fail its status.
template <typename Body>
pid_t runChild(Body&& body) {
    const pid_t pid = fork();
    if (pid == 0) exit(body());
    return pid;
}

// A pipe; either end may be closed on its own.
class Pipe {
public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool valid() const { return m_fds[0] >= 0; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

    bool writeAll(const void* data, size_t size);
    // Everything until every writer has closed its end.
    std::string readToEnd();
    // One byte, or false at the end.
    bool readByte();

private:
    void closeEnd(int end);
    int m_fds[2];
};

// A child forked from the test, running a piece of test code, talking with
// the test through two pipes, and never returning into the test runner; a
// child still there when the object goes is killed and reaped.
class ChildProcess {
public:
    // Forks; the child runs body and ends with its result as exit code.
    explicit ChildProcess(const std::function<int(ChildProcess&)>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // The test's side: a byte to the child; the child's next byte, or 0 when
    // none came within the bound (or the child ended without one).
    bool tell(char c);
    char hear() { return hearWithin(k_processBoundMs); }
    char hearWithin(int milliseconds);

    // The child's side: a byte to the test; the test's next byte (0 when the
    // test is gone).
    void say(char c);
    char listen();

    void kill();

    // The child's wait status once it has ended, or k_notEnded when it has
    // not ended within the bound (and has been killed for it).
    int reap();

    // Whether the child ended by itself with exit code 0.
    bool endedWell();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = k_notEnded;
    int m_toChild[2] = {-1, -1};
    int m_toParent[2] = {-1, -1};
};

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_CHILD_PROCESS_H
