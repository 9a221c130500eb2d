// taskLock: a process-wide lock that nests, keeps other tasks out, and is
// given up while its holder blocks in a call of the stand-in.

#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "task_support.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_task.h"

namespace {

using zqrt_test::k_bound;

class TaskLock : public zqrt_test::TaskTest {};

TEST_F(TaskLock, NestsAndRefusesAnUnlockWithoutALock) {
    errno = 0;
    EXPECT_EQ(taskUnlock(), ERROR);
    EXPECT_EQ(errno, EPERM);
    ASSERT_EQ(taskLock(), OK);
    ASSERT_EQ(taskLock(), OK);

    // Another task does not hold it.
    SEM_ID done = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    STATUS unlocked = OK;
    int error = 0;
    ASSERT_NE(spawn("tUnlocker",
                    [&] {
                        unlocked = taskUnlock();
                        error = errno;
                        semGive(done);
                    }),
              ERROR);
    EXPECT_EQ(semTake(done, k_bound), OK);
    EXPECT_EQ(unlocked, ERROR);
    EXPECT_EQ(error, EPERM);

    EXPECT_EQ(taskUnlock(), OK);
    EXPECT_EQ(taskUnlock(), OK);
    EXPECT_EQ(taskUnlock(), ERROR);
    semDelete(done);
}

TEST_F(TaskLock, KeepsOtherTasksOut) {
    // A plain counter: only the lock orders the increments (and the thread
    // sanitizer checks that it does).
    long counter = 0;
    const int tasks = 4;
    const int rounds = 2000;
    for (int t = 0; t < tasks; ++t) {
        ASSERT_NE(spawn("tCounter",
                        [&] {
                            for (int i = 0; i < rounds; ++i) {
                                taskLock();
                                const long seen = counter;
                                taskDelay(0);  // a yield under the lock keeps others out too
                                counter = seen + 1;
                                taskUnlock();
                            }
                        }),
                  ERROR);
    }
    waitForTasks();
    EXPECT_EQ(counter, static_cast<long>(tasks) * rounds);
}

TEST_F(TaskLock, HolderWaitingInSemTakeLetsOthersIn) {
    ASSERT_EQ(taskLock(), OK);
    ASSERT_EQ(taskLock(), OK);
    SEM_ID done = semBCreate(SEM_Q_PRIORITY, SEM_EMPTY);
    bool entered = false;
    ASSERT_NE(spawn("tEnterer",
                    [&] {
                        taskLock();
                        entered = true;
                        taskUnlock();
                        semGive(done);
                    }),
              ERROR);
    // The task can only give once it had the lock, which this task holds.
    EXPECT_EQ(semTake(done, k_bound), OK);
    EXPECT_TRUE(entered);
    // Held again, at the same depth.
    EXPECT_EQ(taskUnlock(), OK);
    EXPECT_EQ(taskUnlock(), OK);
    EXPECT_EQ(taskUnlock(), ERROR);
    semDelete(done);
}

TEST_F(TaskLock, HolderWaitingForATaskToEndLetsItIn) {
    ASSERT_EQ(taskLock(), OK);
    const TASK_ID task = spawn("tLocker", [] {
        taskLock();
        taskUnlock();
    });
    ASSERT_NE(task, ERROR);
    EXPECT_EQ(zqrtTaskWaitExit(task, k_bound), OK);
    EXPECT_EQ(taskUnlock(), OK);
}

// The waiting scheme of a thread object: under the lock, the first waiter
// takes the done semaphore, marks the thread joined and flushes the
// semaphore for all others; a later waiter sees the mark.  Giving the lock
// up and starting to wait must be one step, or a flush between them is
// missed and that waiter never returns.
struct Joinable {
    SEM_ID done = semBCreate(SEM_Q_PRIORITY, SEM_EMPTY);
    bool joined = false;  // guarded by taskLock
    std::atomic<int> returned{0};
    std::atomic<int> failed{0};

    void wait() {
        taskLock();
        if (!joined) {
            if (semTake(done, k_bound) == OK) {
                joined = true;
                semFlush(done);
            } else {
                ++failed;
            }
        }
        taskUnlock();
        ++returned;
    }
    ~Joinable() { semDelete(done); }
};

TEST_F(TaskLock, EveryWaiterUnderTheLockSeesTheEnd) {
    Joinable joinable;
    const int waiters = 3;
    for (int i = 0; i < waiters; ++i) {
        ASSERT_NE(spawn("tWaiter", [&] { joinable.wait(); }), ERROR);
    }
    ASSERT_EQ(zqrtSemWaitForWaiters(joinable.done, waiters, k_bound), OK);
    ASSERT_EQ(semGive(joinable.done), OK);
    joinable.wait();
    waitForTasks();
    EXPECT_EQ(joinable.returned, waiters + 1);
    EXPECT_EQ(joinable.failed, 0);
}

TEST_F(TaskLock, WaitersRacingTheEndAllReturn) {
    for (int round = 0; round < 100; ++round) {
        Joinable joinable;
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(spawn("tRacer", [&] { joinable.wait(); }), ERROR);
        }
        ASSERT_NE(spawn("tEnder", [&] { semGive(joinable.done); }), ERROR);
        joinable.wait();
        waitForTasks();
        ASSERT_EQ(joinable.returned, 4) << "round " << round;
        ASSERT_EQ(joinable.failed, 0) << "round " << round;
    }
}

TEST_F(TaskLock, EndingHoldersReleaseIt) {
    // A spawned task and a foreign thread that end holding the lock.
    const TASK_ID task = spawn("tForgetful", [] { taskLock(); });
    ASSERT_NE(task, ERROR);
    ASSERT_EQ(zqrtTaskWaitExit(task, k_bound), OK);
    std::thread foreign([] { taskLock(); });
    foreign.join();

    // Checked from a task of its own, so that a lock left held fails the
    // bounded wait below instead of hanging this one.
    SEM_ID done = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    ASSERT_NE(spawn("tChecker",
                    [done] {
                        taskLock();
                        taskUnlock();
                        semGive(done);
                    }),
              ERROR);
    EXPECT_EQ(semTake(done, k_bound), OK);
    semDelete(done);
}

}  // namespace
