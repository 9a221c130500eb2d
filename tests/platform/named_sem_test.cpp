// Named semaphores: names of their own per root and architecture, the POSIX
// calls behind them, and the clean-up of what a process created.

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/child_process.h"
#include "support/temp_root.h"
#include "task_support.h"
#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_task.h"

namespace {

using zqrt_test::k_bound;

// Answers the mapped name, or "<error>" when the mapping fails. The marker does not begin with
// '/', so the names test stops at its first check instead of comparing one failure with another.
std::string hostName(const char* name) {
    char out[ZQRT_SEM_NAME_MAX];
    if (zqrtSemName(name, out, sizeof out) != 0) return "<error>";
    return out;
}

// The file that holds a named semaphore.
std::string hostPath(const char* name) {
    char out[ZQRT_SEM_PATH_MAX];
    if (zqrtSemHostPath(name, out, sizeof out) != 0) return "<error>";
    return out;
}

// A false answer tells something only after an earlier true one, which is why the clean-up test
// asserts that both files exist before it unlinks them.
bool existsOnHost(const char* name) { return std::filesystem::exists(hostPath(name)); }

bool isSafe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Each test gets a root of its own, and since names depend on the root, the "lock" of one test is
// not the "lock" of another. Tests that switch the root set it back from m_root before they go on.
class NamedSemaphores : public zqrt_test::TaskTest {
protected:
    // A failure is reported here with EXPECT, because ASSERT cannot be used in a function that
    // returns a value; callers that go on to use the handle assert it themselves. Without O_EXCL
    // an existing semaphore is opened as it is.
    zqrt_sem_t* open(const char* name, unsigned value) {
        zqrt_sem_t* semaphore = zqrtSemOpen(name, O_CREAT, 0, value);
        EXPECT_NE(semaphore, ZQRT_SEM_FAILED) << name << ": " << errno;
        return semaphore;
    }
    static int value(zqrt_sem_t* semaphore) {
        // Starts at -1, so that a failed read is not taken for a count of 0.
        int current = -1;
        EXPECT_EQ(zqrtSemGetvalue(semaphore, &current), 0);
        return current;
    }

    vks_test::TempRoot m_root;
};

TEST_F(NamedSemaphores, NamesAreValidAndKeepDistinctNamesDistinct) {
    const std::string longName(300, 'x');
    const std::string longOther = std::string(299, 'x') + "y";
    const std::string longPrefix = "y" + std::string(299, 'x');
    const char* names[] = {
        "lock",
        "/c/zq-rt/system/zul.ini",
        "/c/zq-rt/system/vksjar.ini",
        "a/b",
        "a_b",
        "a b",
        "A/B",
        "",
        "..",
        "\xff\x01",
        longName.c_str(),
        longOther.c_str(),
        longPrefix.c_str(),
    };
    std::set<std::string> seen;
    for (const char* name : names) {
        const std::string mapped = hostName(name);
        ASSERT_EQ(mapped[0], '/') << name;
        EXPECT_LE(mapped.size(), static_cast<size_t>(ZQRT_SEM_NAME_MAX - 1)) << name;
        for (size_t i = 1; i < mapped.size(); ++i) EXPECT_TRUE(isSafe(mapped[i])) << mapped;
        EXPECT_EQ(hostName(name), mapped) << name;
        EXPECT_TRUE(seen.insert(mapped).second) << name << " shares " << mapped;
    }
    // The name still says whose lock it is.
    const std::string settings = hostName("/c/zq-rt/system/zul.ini");
    EXPECT_EQ(settings.substr(settings.size() - 7), "zul.ini");

    // Another root, other names.
    const std::string here = hostName("lock");
    zqrtSetRoot("/somewhere/else");
    EXPECT_NE(hostName("lock"), here);
    zqrtSetRoot(m_root.hostRoot().c_str());
    EXPECT_EQ(hostName("lock"), here);

    char small[8];
    errno = 0;
    EXPECT_EQ(zqrtSemName("lock", small, sizeof small), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    EXPECT_EQ(zqrtSemName(nullptr, small, sizeof small), -1);
    EXPECT_EQ(errno, EINVAL);
}

// Processes of older builds share these files, so the name's bytes never
// change: the root's hash, the name's 64-bit FNV-1a in lowercase hex, the
// name's safe tail.
TEST_F(NamedSemaphores, NameKeepsItsLayoutByteForByte) {
    struct Case {
        const char* name;
        const char* ending;
    };
    const Case cases[] = {
        {"", "-cbf29ce484222325-"},
        {"lock", "-ce14f5ad70f6ece2-lock"},
    };
    for (const Case& c : cases) {
        const std::string mapped = hostName(c.name);
        ASSERT_EQ(mapped.size(), strlen("/zqrt-") + 8 + strlen(c.ending)) << c.name;
        EXPECT_EQ(mapped.substr(0, 6), "/zqrt-") << c.name;
        EXPECT_EQ(mapped.find_first_not_of("0123456789abcdef", 6), 14u) << mapped;
        EXPECT_EQ(mapped.substr(14), c.ending) << c.name;
    }
}

// Closed handles are used again for later opens: one keeps nothing of the
// name or kind it had.
TEST_F(NamedSemaphores, AHandleOpenedAfterACloseKeepsNothingOfTheClosedOne) {
    for (int round = 0; round < 3; ++round) {
        zqrt_sem_t* lock = zqrtSemOpen("first", O_CREAT | ZQRT_SEM_LOCK, 0, 1);
        ASSERT_NE(lock, ZQRT_SEM_FAILED);
        ASSERT_EQ(zqrtSemTrywait(lock), 0);
        ASSERT_EQ(zqrtSemPost(lock), 0);
        ASSERT_EQ(zqrtSemClose(lock), 0);
        // A plain semaphore at 0 is never taken over as a lock would be.
        zqrt_sem_t* plain = open("second", 0);
        ASSERT_NE(plain, ZQRT_SEM_FAILED);
        errno = 0;
        EXPECT_EQ(zqrtSemTrywait(plain), -1);
        EXPECT_EQ(errno, EAGAIN);
        // Its gives and takes are its own name's, not the first one's.
        zqrt_sem_t* firstAgain = zqrtSemOpen("first", 0, 0, 0);
        ASSERT_NE(firstAgain, ZQRT_SEM_FAILED);
        for (zqrt_sem_t* semaphore : {plain, plain, firstAgain}) zqrtSemPost(semaphore);
        EXPECT_EQ(value(plain), 2);
        EXPECT_EQ(value(firstAgain), 2);
        for (zqrt_sem_t* semaphore : {plain, plain, firstAgain}) zqrtSemTrywait(semaphore);
        for (zqrt_sem_t* semaphore : {plain, firstAgain}) EXPECT_EQ(zqrtSemClose(semaphore), 0);
    }
}

TEST_F(NamedSemaphores, CallsActAsThePosixOnes) {
    zqrt_sem_t* semaphore = open("/c/zq-rt/system/zul.ini", 1);
    ASSERT_NE(semaphore, ZQRT_SEM_FAILED);
    EXPECT_TRUE(existsOnHost("/c/zq-rt/system/zul.ini"));
    // The count goes from 1 to 0 with the first trywait, stays there through the refused one,
    // rises to 2 with two posts and ends at 1 after the wait, which need not block.
    EXPECT_EQ(value(semaphore), 1);
    EXPECT_EQ(zqrtSemTrywait(semaphore), 0);
    errno = 0;
    EXPECT_EQ(zqrtSemTrywait(semaphore), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(zqrtSemPost(semaphore), 0);
    EXPECT_EQ(zqrtSemPost(semaphore), 0);
    EXPECT_EQ(value(semaphore), 2);
    EXPECT_EQ(zqrtSemWait(semaphore), 0);
    EXPECT_EQ(value(semaphore), 1);
    EXPECT_EQ(zqrtSemClose(semaphore), 0);
}

TEST_F(NamedSemaphores, OpeningAgainSharesTheSemaphore) {
    // Created with the bits 0, as the module creates its locks.
    zqrt_sem_t* first = open("lock", 0);
    ASSERT_NE(first, ZQRT_SEM_FAILED);
    // ... yet its owner may open it again.
    const auto bits = std::filesystem::status(hostPath("lock")).permissions();
    const auto ownerReadWrite = std::filesystem::perms::owner_read |
                                std::filesystem::perms::owner_write;
    EXPECT_EQ(bits & ownerReadWrite, ownerReadWrite);
    zqrt_sem_t* again = open("lock", 5);  // exists: the value does not apply
    ASSERT_NE(again, ZQRT_SEM_FAILED);
    EXPECT_EQ(value(again), 0);
    EXPECT_EQ(zqrtSemPost(first), 0);
    EXPECT_EQ(value(again), 1);
    zqrt_sem_t* plain = zqrtSemOpen("lock", 0, 0, 0);
    ASSERT_NE(plain, ZQRT_SEM_FAILED);
    EXPECT_EQ(value(plain), 1);

    errno = 0;
    EXPECT_EQ(zqrtSemOpen("lock", O_CREAT | O_EXCL, 0600, 0), ZQRT_SEM_FAILED);
    EXPECT_EQ(errno, EEXIST);
    for (zqrt_sem_t* semaphore : {first, again, plain}) EXPECT_EQ(zqrtSemClose(semaphore), 0);
}

TEST_F(NamedSemaphores, RootsDoNotShare) {
    zqrt_sem_t* here = open("lock", 1);
    // The second root lies inside the first; nesting must not make the two share a name.
    zqrtSetRoot((m_root.hostRoot() + "/other").c_str());
    zqrt_sem_t* there = open("lock", 0);
    // Set back before the assertions, since a failing ASSERT leaves the test at once and would
    // skip it.
    zqrtSetRoot(m_root.hostRoot().c_str());
    ASSERT_NE(here, ZQRT_SEM_FAILED);
    ASSERT_NE(there, ZQRT_SEM_FAILED);
    EXPECT_EQ(value(here), 1);
    EXPECT_EQ(value(there), 0);
    zqrtSemClose(here);
    zqrtSemClose(there);
}

TEST_F(NamedSemaphores, UnlinkAllRemovesWhatThisProcessCreated) {
    zqrt_sem_t* open1 = open("kept open", 0);
    zqrt_sem_t* closed = open("closed", 0);
    ASSERT_NE(open1, ZQRT_SEM_FAILED);
    ASSERT_NE(closed, ZQRT_SEM_FAILED);
    zqrtSemClose(closed);
    // Closing a handle does not remove the semaphore: both files are still there, and only the
    // unlink below takes them away.
    ASSERT_TRUE(existsOnHost("kept open"));
    ASSERT_TRUE(existsOnHost("closed"));

    EXPECT_EQ(zqrtSemUnlinkAll(), 0);
    EXPECT_FALSE(existsOnHost("kept open"));
    EXPECT_FALSE(existsOnHost("closed"));
    errno = 0;
    // Opened without O_CREAT, which would make a new semaphore and hide that the old one is gone.
    EXPECT_EQ(zqrtSemOpen("closed", 0, 0, 0), ZQRT_SEM_FAILED);
    EXPECT_EQ(errno, ENOENT);
    // Whoever holds one open can still use it.
    EXPECT_EQ(zqrtSemPost(open1), 0);
    EXPECT_EQ(value(open1), 1);
    zqrtSemClose(open1);
    EXPECT_EQ(zqrtSemUnlinkAll(), 0);  // nothing left to do
}

// Children, killed ones too, unlink nothing: the fixture's teardown removes
// every semaphore of its root, and what a creation cut short left, and
// nothing of another root.
TEST_F(NamedSemaphores, UnlinkRootRemovesWhatAnyProcessMadeUnderThisRootOnly) {
    vks_test::ChildProcess child([](vks_test::ChildProcess&) {
        return zqrtSemOpen("a child's", O_CREAT, 0600, 0) == ZQRT_SEM_FAILED ? 1 : 0;
    });
    ASSERT_TRUE(child.endedWell());
    zqrt_sem_t* mine = open("mine", 0);
    const std::string other = m_root.hostRoot() + "/other";
    zqrtSetRoot(other.c_str());
    zqrt_sem_t* elsewhere = open("elsewhere", 0);
    zqrtSetRoot(m_root.hostRoot().c_str());
    // "/zqrt-XXXXXXXX-..." begins every name of this root.
    const std::string leftover = "/dev/shm/." + hostName("").substr(1, 14) + "new-99999-0";
    { std::ofstream(leftover) << "cut short"; }
    ASSERT_TRUE(existsOnHost("a child's"));

    EXPECT_EQ(zqrtSemUnlinkRoot(), 0);
    EXPECT_FALSE(existsOnHost("a child's"));
    EXPECT_FALSE(existsOnHost("mine"));
    EXPECT_FALSE(std::filesystem::exists(leftover));
    zqrtSetRoot(other.c_str());
    EXPECT_TRUE(existsOnHost("elsewhere"));
    zqrtSetRoot(m_root.hostRoot().c_str());
    EXPECT_EQ(zqrtSemPost(mine), 0);  // still usable by whoever has it open
    zqrtSemClose(mine);
    zqrtSemClose(elsewhere);
}

TEST_F(NamedSemaphores, RefusesBadArguments) {
    int current = 0;
    errno = 0;
    EXPECT_EQ(zqrtSemOpen(nullptr, O_CREAT, 0, 0), ZQRT_SEM_FAILED);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    // O_TRUNC stands for a flag the call does not accept; it is refused rather than ignored.
    EXPECT_EQ(zqrtSemOpen("lock", O_CREAT | O_TRUNC, 0, 0), ZQRT_SEM_FAILED);
    EXPECT_EQ(errno, EINVAL);
    zqrt_sem_t* bad = ZQRT_SEM_FAILED;
    const int results[] = {zqrtSemClose(bad), zqrtSemPost(bad), zqrtSemTrywait(bad),
                           zqrtSemWait(bad), zqrtSemGetvalue(bad, &current)};
    for (int result : results) EXPECT_EQ(result, -1);
    EXPECT_EQ(errno, EINVAL);
    zqrt_sem_t* semaphore = open("lock", 0);
    errno = 0;
    // The handle is good here, so the refusal can only be about the missing place for the answer.
    EXPECT_EQ(zqrtSemGetvalue(semaphore, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    zqrtSemClose(semaphore);
}

TEST_F(NamedSemaphores, WaitGivesUpTaskLock) {
    zqrt_sem_t* event = open("event", 0);
    ASSERT_NE(event, ZQRT_SEM_FAILED);
    SEM_ID finished = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    std::atomic<bool> rescued{false};
    ASSERT_EQ(taskLock(), OK);
    // The poster needs the lock this task holds while it waits.
    ASSERT_NE(spawn("tPoster",
                    [event] {
                        taskLock();
                        taskUnlock();
                        zqrtSemPost(event);
                    }),
              ERROR);
    // Bounds the wait below, which has no timeout of its own.
    ASSERT_NE(spawn("tWatchdog",
                    [&] {
                        if (semTake(finished, k_bound) != OK) {
                            rescued = true;
                            zqrtSemPost(event);
                        }
                    }),
              ERROR);
    EXPECT_EQ(zqrtSemWait(event), 0);
    semGive(finished);
    EXPECT_FALSE(rescued);
    EXPECT_EQ(taskUnlock(), OK);  // held again after the wait
    EXPECT_EQ(taskUnlock(), ERROR);
    waitForTasks();
    semDelete(finished);
    zqrtSemClose(event);
}

}  // namespace
