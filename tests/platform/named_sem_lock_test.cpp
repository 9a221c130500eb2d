// Named semaphores used as locks: the holder recorded by a take, the
// take-over of a holder that is gone, which only lock handles do and never
// among the tasks of one process, the liveness of a forked child, a take of
// a file that is no longer under the lock's name, and the counts and
// buffers refused.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/child_process.h"
#include "support/lock_files.h"
#include "support/temp_root.h"
#include "task_support.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

using vks_test::ChildProcess;

constexpr int k_lock = O_CREAT | ZQRT_SEM_LOCK;
constexpr int k_plain = O_CREAT;

class NamedSemaphoreLocks : public zqrt_test::TaskTest {
protected:
    void SetUp() override {
        // Created here, so that this process unlinks it at the end.
        m_first = zqrtSemOpen("lock", k_lock, 0, 1);
        ASSERT_NE(m_first, ZQRT_SEM_FAILED);
    }
    void TearDown() override {
        zqrtSemClose(m_first);
        TaskTest::TearDown();
    }
    static int value(zqrt_sem_t* semaphore) {
        int current = -1;
        EXPECT_EQ(zqrtSemGetvalue(semaphore, &current), 0);
        return current;
    }
    // A child that takes the lock through a handle of its own, says 'h', and
    // gives it back when told 'g'.
    static int holdUntilTold(ChildProcess& self) {
        zqrt_sem_t* lock = zqrtSemOpen("lock", k_lock, 0, 1);
        if (lock == ZQRT_SEM_FAILED || zqrtSemWait(lock) != 0) return 1;
        self.say('h');
        if (self.listen() != 'g') return 2;
        return zqrtSemPost(lock) == 0 ? 0 : 3;
    }

    vks_test::TempRoot m_root;
    zqrt_sem_t* m_first = ZQRT_SEM_FAILED;
};

TEST_F(NamedSemaphoreLocks, OnlyALockHandleTakesOverFromAHolderThatIsGone) {
    ChildProcess holder(holdUntilTold);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.hear(), 'h');
    zqrt_sem_t* plain = zqrtSemOpen("lock", k_plain, 0, 0);
    ASSERT_NE(plain, ZQRT_SEM_FAILED);
    errno = 0;
    EXPECT_EQ(zqrtSemTrywait(m_first), -1);  // alive
    EXPECT_EQ(errno, EAGAIN);

    holder.kill();
    ASSERT_TRUE(vks_test::diedOfSignal(holder.reap()));
    EXPECT_EQ(value(plain), 0);
    errno = 0;
    EXPECT_EQ(zqrtSemTrywait(plain), -1);  // a plain handle counts only
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(zqrtSemTrywait(m_first), 0);  // taken over: held here now
    EXPECT_EQ(value(plain), 0);
    EXPECT_EQ(zqrtSemTrywait(m_first), -1);
    EXPECT_EQ(zqrtSemPost(plain), 0);  // any give gives it back
    EXPECT_EQ(value(m_first), 1);
    zqrtSemClose(plain);
}

// A task of this process that holds the lock is never taken over, not even
// once its handle is closed: the lock stays held until some task gives it.
TEST_F(NamedSemaphoreLocks, HolderInThisProcessIsNeverTakenOver) {
    zqrt_sem_t* holder = zqrtSemOpen("lock", k_lock, 0, 0);
    ASSERT_NE(holder, ZQRT_SEM_FAILED);
    ASSERT_EQ(zqrtSemTrywait(holder), 0);
    EXPECT_EQ(zqrtSemClose(holder), 0);
    int result = 0;
    int error = 0;
    ASSERT_NE(spawn("tOther",
                    [&] {
                        result = zqrtSemTrywait(m_first);
                        error = errno;
                    }),
              ERROR);
    waitForTasks();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, EAGAIN);
    EXPECT_EQ(zqrtSemTrywait(m_first), -1);
    EXPECT_EQ(zqrtSemPost(m_first), 0);
    EXPECT_EQ(zqrtSemTrywait(m_first), 0);
    EXPECT_EQ(zqrtSemPost(m_first), 0);
}

// A forked child uses the handles it inherited; a take records the child,
// which is alive, not its parent.
TEST_F(NamedSemaphoreLocks, ForkedChildHoldsThroughAnInheritedHandle) {
    zqrt_sem_t* inherited = m_first;
    ChildProcess child([inherited](ChildProcess& self) {
        if (zqrtSemWait(inherited) != 0) return 1;
        self.say('h');
        if (self.listen() != 'g') return 2;
        if (zqrtSemPost(inherited) != 0) return 3;
        // Now the parent holds it, and is alive.
        self.say('p');
        if (self.listen() != 't') return 4;
        return zqrtSemTrywait(inherited) == -1 && errno == EAGAIN ? 0 : 5;
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.hear(), 'h');
    EXPECT_EQ(zqrtSemTrywait(m_first), -1);
    ASSERT_TRUE(child.tell('g'));
    ASSERT_EQ(child.hear(), 'p');
    ASSERT_EQ(zqrtSemTrywait(m_first), 0);
    ASSERT_TRUE(child.tell('t'));
    EXPECT_TRUE(child.endedWell());
    EXPECT_EQ(zqrtSemPost(m_first), 0);
}

// A semaphore removed by name and made again is a new one, although this
// process still has the old one open.
TEST_F(NamedSemaphoreLocks, NameMadeAgainIsANewSemaphore) {
    ASSERT_EQ(zqrtSemUnlinkAll(), 0);
    zqrt_sem_t* fresh = zqrtSemOpen("lock", k_plain, 0, 0);
    ASSERT_NE(fresh, ZQRT_SEM_FAILED);
    EXPECT_EQ(value(m_first), 1);
    EXPECT_EQ(value(fresh), 0);
    zqrtSemClose(fresh);
}

// What happens to a lock's name while the lock is held and a second handle,
// opened before, waits to take it.
struct NameChange {
    const char* what;
    void (*change)(const std::string& path);
    bool newcomerHolds;   // a newcomer opens the name afterwards and takes it
    int secondTakeError;  // what the second handle's take then meets; 0: it takes
    const char* refusal;  // what the refusal says of the name's file, if any
};

void removeName(const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }

void replaceBySemaphore(const std::string& path) {
    const std::string fresh = vks_test::semaphoreBytes();
    vks_test::writeFileWithMode(path + ".new", fresh, 0600);
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
}

void replaceByDirectory(const std::string& path) {
    removeName(path);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
}

// The lock is the file the name leads to.  A take of a file that was
// removed or replaced meanwhile is given back, and the file under the name
// is taken instead: so the second handle cannot come in beside a newcomer
// who took the new file.
TEST_F(NamedSemaphoreLocks, ATakeOfAFileNoLongerUnderTheNameTakesTheNamesFileInstead) {
    const NameChange changes[] = {
        {"removed, then made again by a newcomer", removeName, true, EAGAIN, nullptr},
        {"replaced by a new semaphore that a newcomer takes", replaceBySemaphore, true, EAGAIN,
         nullptr},
        {"removed, and made by nobody", removeName, false, 0, nullptr},
        {"replaced by a new semaphore that nobody takes", replaceBySemaphore, false, 0, nullptr},
        {"replaced by a directory", replaceByDirectory, false, EPERM, "a directory"},
    };
    int round = 0;
    for (const NameChange& c : changes) {
        SCOPED_TRACE(c.what);
        const std::string name = "moved lock " + std::to_string(round++);
        const std::string path = vks_test::lockFilePath(name.c_str());
        zqrt_sem_t* holder = zqrtSemOpen(name.c_str(), k_lock, 0, 1);
        ASSERT_NE(holder, ZQRT_SEM_FAILED);
        ASSERT_EQ(zqrtSemTrywait(holder), 0);
        zqrt_sem_t* second = zqrtSemOpen(name.c_str(), k_lock, 0, 1);
        ASSERT_NE(second, ZQRT_SEM_FAILED);
        c.change(path);
        zqrt_sem_t* newcomer = ZQRT_SEM_FAILED;
        if (c.newcomerHolds) {
            newcomer = zqrtSemOpen(name.c_str(), k_lock, 0, 1);
            ASSERT_NE(newcomer, ZQRT_SEM_FAILED);
            ASSERT_EQ(zqrtSemTrywait(newcomer), 0);
        }
        ASSERT_EQ(zqrtSemPost(holder), 0);

        if (c.secondTakeError == 0) {
            EXPECT_EQ(zqrtSemTrywait(second), 0);
        } else {
            errno = 0;
            EXPECT_EQ(zqrtSemTrywait(second), -1);
            EXPECT_EQ(errno, c.secondTakeError);
        }
        EXPECT_EQ(value(holder), 1) << "the file taken off the name is given back";
        if (c.refusal != nullptr) {
            const char* refusal = zqrtSemRefusal();
            EXPECT_EQ(std::string(refusal != nullptr ? refusal : "none"), path + ": " + c.refusal);
            vks_test::removePlanted(path);
        } else {
            if (c.newcomerHolds) {
                ASSERT_EQ(zqrtSemPost(newcomer), 0);
                EXPECT_EQ(zqrtSemTrywait(second), 0);
                EXPECT_EQ(value(newcomer), 0) << "the second handle holds the newcomer's file";
            }
            // What the second handle holds is what any opener of the name finds.
            zqrt_sem_t* opener = zqrtSemOpen(name.c_str(), k_plain, 0, 1);
            ASSERT_NE(opener, ZQRT_SEM_FAILED);
            EXPECT_EQ(value(opener), 0);
            EXPECT_EQ(zqrtSemPost(second), 0);
            EXPECT_EQ(value(opener), 1);
            zqrtSemClose(opener);
        }
        if (newcomer != ZQRT_SEM_FAILED) zqrtSemClose(newcomer);
        zqrtSemClose(second);
        zqrtSemClose(holder);
    }
}

void addSecondName(const std::string& path) {
    ASSERT_EQ(link(path.c_str(), (path + ".second").c_str()), 0);
}

// A lock opened again, by a process that had it open before, after its file
// changed while nobody held it: the take finds what the name holds now.
struct LaterChange {
    const char* what;
    void (*change)(const std::string& path);
    const char* refusal;  // what the take's refusal says of the name's file; null: it takes
};

TEST_F(NamedSemaphoreLocks, ALockOpenedAgainAfterItsFileChangedTakesWhatTheNameHoldsNow) {
    const LaterChange changes[] = {
        {"removed", removeName, nullptr},
        {"replaced by a new semaphore", replaceBySemaphore, nullptr},
        {"given a second name", addSecondName, "a file with 2 names"},
        {"replaced by a directory", replaceByDirectory, "a directory"},
    };
    int round = 0;
    for (const LaterChange& c : changes) {
        SCOPED_TRACE(c.what);
        const std::string name = "changed lock " + std::to_string(round++);
        const std::string path = vks_test::lockFilePath(name.c_str());
        zqrt_sem_t* before = zqrtSemOpen(name.c_str(), k_lock, 0, 1);
        ASSERT_NE(before, ZQRT_SEM_FAILED);
        ASSERT_EQ(zqrtSemTrywait(before), 0);
        ASSERT_EQ(zqrtSemPost(before), 0);
        c.change(path);

        zqrt_sem_t* again = zqrtSemOpen(name.c_str(), k_lock, 0, 1);
        const bool taken = again != ZQRT_SEM_FAILED && zqrtSemTrywait(again) == 0;
        EXPECT_EQ(value(before), 1) << "the file that left the name is never held";
        if (c.refusal != nullptr) {
            EXPECT_FALSE(taken);
            EXPECT_EQ(errno, EPERM);
            const char* refusal = zqrtSemRefusal();
            EXPECT_EQ(std::string(refusal != nullptr ? refusal : "none"), path + ": " + c.refusal);
            vks_test::removePlanted(path);
            unlink((path + ".second").c_str());
        } else {
            EXPECT_TRUE(taken);
            zqrt_sem_t* opener = zqrtSemOpen(name.c_str(), k_plain, 0, 1);
            ASSERT_NE(opener, ZQRT_SEM_FAILED);
            EXPECT_EQ(value(opener), 0) << "the take holds the file under the name";
            EXPECT_EQ(zqrtSemPost(again), 0);
            zqrtSemClose(opener);
        }
        if (again != ZQRT_SEM_FAILED) zqrtSemClose(again);
        zqrtSemClose(before);
    }
}

TEST_F(NamedSemaphoreLocks, RefusesCountsBeyondTheLimit) {
    errno = 0;
    EXPECT_EQ(zqrtSemOpen("other", k_plain, 0, 0x80000000u), ZQRT_SEM_FAILED);
    EXPECT_EQ(errno, EINVAL);

    zqrt_sem_t* full = zqrtSemOpen("full", k_plain, 0, 0x7FFFFFFFu);
    ASSERT_NE(full, ZQRT_SEM_FAILED);
    errno = 0;
    EXPECT_EQ(zqrtSemPost(full), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_EQ(value(full), 0x7FFFFFFF);
    zqrtSemClose(full);

    char small[8];
    errno = 0;
    EXPECT_EQ(zqrtSemHostPath("lock", small, sizeof small), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

}  // namespace
