// Binary and mutual-exclusion semaphores.

#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "task_support.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_task.h"

namespace {

using zqrt_test::k_bound;

// Every test deletes what it created and leaves no task behind.
class Semaphores : public zqrt_test::TaskTest {
protected:
    SEM_ID binary(SEM_B_STATE state) { return keep(semBCreate(SEM_Q_PRIORITY, state)); }
    SEM_ID mutex() {
        return keep(semMCreate(SEM_Q_PRIORITY | SEM_DELETE_SAFE | SEM_INVERSION_SAFE));
    }
    // Checked with EXPECT_NE because a fatal ASSERT needs a function that returns void, and this
    // one answers the identifier.
    SEM_ID keep(SEM_ID semaphore) {
        EXPECT_NE(semaphore, 0);
        m_semaphores.push_back(semaphore);
        return semaphore;
    }
    // Tasks go first: one may still be blocked on a semaphore, and deleting it under the task
    // would end its take with EIDRM. The result of semDelete is ignored, since a test may have
    // deleted a semaphore itself and a second delete answers ERROR.
    void TearDown() override {
        zqrt_test::TaskTest::TearDown();
        for (SEM_ID semaphore : m_semaphores) semDelete(semaphore);
    }

    // Runs body in a task and answers what it answered, with its errno.
    STATUS inTask(std::function<STATUS()> body, int* error = nullptr) {
        STATUS result = ERROR;
        int seen = 0;
        const TASK_ID task = spawn("tProbe", [&] {
            result = body();
            // errno belongs to the thread that made the call, so it is copied inside the task; the
            // caller's own errno would not show it.
            seen = errno;
        });
        EXPECT_NE(task, ERROR);
        // Waiting for the end comes before result and seen are read, as the task writes both
        // without a lock.
        EXPECT_EQ(zqrtTaskWaitExit(task, k_bound), OK);
        if (error != nullptr) *error = seen;
        return result;
    }

private:
    std::vector<SEM_ID> m_semaphores;
};

TEST_F(Semaphores, BinaryIsTakenOnceAfterEachGive) {
    SEM_ID empty = binary(SEM_EMPTY);
    errno = 0;
    EXPECT_EQ(semTake(empty, NO_WAIT), ERROR);
    EXPECT_EQ(errno, EAGAIN);
    // The first give fills the semaphore and the second finds it full and still answers OK, so of
    // the two takes below only one succeeds.
    EXPECT_EQ(semGive(empty), OK);
    EXPECT_EQ(semGive(empty), OK);  // a binary semaphore does not count
    EXPECT_EQ(semTake(empty, NO_WAIT), OK);
    EXPECT_EQ(semTake(empty, NO_WAIT), ERROR);

    SEM_ID full = binary(SEM_FULL);
    EXPECT_EQ(semTake(full, WAIT_FOREVER), OK);
    EXPECT_EQ(semTake(full, NO_WAIT), ERROR);
}

TEST_F(Semaphores, TimedTakeRunsOutOrGetsAGive) {
    SEM_ID empty = binary(SEM_EMPTY);
    errno = 0;
    // A take that waited and ran out reports ETIMEDOUT, unlike the EAGAIN of a NO_WAIT take.
    EXPECT_EQ(semTake(empty, 2), ERROR);
    EXPECT_EQ(errno, ETIMEDOUT);

    ASSERT_NE(spawn("tGiver",
                    [empty] {
                        // Holds the give back until the test is queued on the semaphore, so that
                        // the take below is released from a wait instead of finding the semaphore
                        // already full.
                        zqrtSemWaitForWaiters(empty, 1, k_bound);
                        semGive(empty);
                    }),
              ERROR);
    EXPECT_EQ(semTake(empty, k_bound), OK);
}

TEST_F(Semaphores, MutexIsRecursiveForItsOwnerOnly) {
    SEM_ID lock = mutex();
    ASSERT_EQ(semTake(lock, WAIT_FOREVER), OK);
    // The owner now holds the mutex twice, so it takes two gives to free it: one leaves it held
    // once, the next releases it, and a third is refused with EPERM.
    ASSERT_EQ(semTake(lock, NO_WAIT), OK);

    int error = 0;
    // Run in a task of its own because the same take from here would succeed by recursion.
    EXPECT_EQ(inTask([lock] { return semTake(lock, NO_WAIT); }, &error), ERROR);
    EXPECT_EQ(error, EAGAIN);
    EXPECT_EQ(inTask([lock] { return semGive(lock); }, &error), ERROR);
    EXPECT_EQ(error, EPERM);

    EXPECT_EQ(semGive(lock), OK);
    EXPECT_EQ(inTask([lock] { return semTake(lock, NO_WAIT); }), ERROR);  // still held once
    EXPECT_EQ(semGive(lock), OK);
    errno = 0;
    EXPECT_EQ(semGive(lock), ERROR);  // no longer held
    EXPECT_EQ(errno, EPERM);

    // Free now; a task that takes it and ends does not give it back.
    EXPECT_EQ(inTask([lock] { return semTake(lock, NO_WAIT); }), OK);
    // The ended task still counts as the owner, so the mutex stays out of reach here.
    EXPECT_EQ(semTake(lock, NO_WAIT), ERROR);
}

TEST_F(Semaphores, MutexKeepsOtherTasksOut) {
    SEM_ID lock = mutex();
    long counter = 0;  // guarded by lock alone
    const int tasks = 4;
    const int rounds = 2000;
    std::atomic<int> failures{0};
    for (int t = 0; t < tasks; ++t) {
        ASSERT_NE(spawn("tCounter",
                        [&] {
                            for (int i = 0; i < rounds; ++i) {
                                // A task that did not get the mutex skips both the increment and
                                // the give, as it owns nothing to give back. Each such round is
                                // counted, and also leaves counter short.
                                if (semTake(lock, k_bound) != OK) {
                                    ++failures;
                                    continue;
                                }
                                ++counter;
                                // Yields while holding the mutex, in rounds 0, 7, 14 up to 1995,
                                // so that other tasks get to run into a held lock.
                                if (i % 7 == 0) taskDelay(0);
                                semGive(lock);
                            }
                        }),
                  ERROR);
    }
    // The tasks use these locals by reference, and counter is read below without the lock, so all
    // of them must have ended first.
    waitForTasks();
    EXPECT_EQ(failures, 0);
    // With no increment lost, 4 tasks of 2000 rounds make 8000.
    EXPECT_EQ(counter, static_cast<long>(tasks) * rounds);
}

TEST_F(Semaphores, FlushReleasesEveryWaiterAndKeepsTheState) {
    SEM_ID empty = binary(SEM_EMPTY);
    const int waiters = 3;
    std::atomic<int> released{0};
    for (int i = 0; i < waiters; ++i) {
        ASSERT_NE(spawn("tFlushed",
                        [&] {
                            if (semTake(empty, k_bound) == OK) ++released;
                        }),
                  ERROR);
    }
    // A flush releases only tasks that are already waiting. One that came to semTake later would
    // find the semaphore empty, run out its bound and be missing from released.
    ASSERT_EQ(zqrtSemWaitForWaiters(empty, waiters, k_bound), OK);
    EXPECT_EQ(semFlush(empty), OK);
    waitForTasks();
    EXPECT_EQ(released, waiters);
    EXPECT_EQ(semTake(empty, NO_WAIT), ERROR);  // still empty

    SEM_ID full = binary(SEM_FULL);
    EXPECT_EQ(semFlush(full), OK);
    EXPECT_EQ(semTake(full, NO_WAIT), OK);  // still full

    errno = 0;
    // Only the binary kind can be flushed; a mutex refuses with ENOTSUP.
    EXPECT_EQ(semFlush(mutex()), ERROR);
    EXPECT_EQ(errno, ENOTSUP);
}

TEST_F(Semaphores, DeleteReleasesWaitersAndForgetsTheIdentifier) {
    const SEM_ID kinds[] = {keep(semBCreate(SEM_Q_FIFO, SEM_EMPTY)), keep(semMCreate(SEM_Q_FIFO))};
    for (SEM_ID semaphore : kinds) {
        ASSERT_NE(semaphore, 0);
        // A free mutex would be taken at once by the task below. An owner that takes it and ends
        // leaves it held, so that the next take has to wait.
        if (semaphore == kinds[1]) {
            ASSERT_NE(spawn("tOwner", [semaphore] { semTake(semaphore, NO_WAIT); }), ERROR);
            waitForTasks();
        }
        // Starts as OK, the opposite of what is expected, so that a take that never answered does
        // not pass.
        STATUS result = OK;
        int error = 0;
        ASSERT_NE(spawn("tDeleted",
                        [&] {
                            result = semTake(semaphore, k_bound);
                            error = errno;
                        }),
                  ERROR);
        // The take must be under way before the delete: a waiter is released with EIDRM, whereas a
        // take that starts afterwards meets an unknown identifier and gets EINVAL.
        ASSERT_EQ(zqrtSemWaitForWaiters(semaphore, 1, k_bound), OK);
        EXPECT_EQ(semDelete(semaphore), OK);
        waitForTasks();
        EXPECT_EQ(result, ERROR);
        EXPECT_EQ(error, EIDRM);

        // The second delete is refused like the other calls, which is what lets TearDown go over
        // these identifiers again.
        const std::function<STATUS()> stale[] = {
            [&] { return semTake(semaphore, NO_WAIT); },
            [&] { return semGive(semaphore); },
            [&] { return semFlush(semaphore); },
            [&] { return semDelete(semaphore); },
        };
        for (const auto& call : stale) {
            errno = 0;
            EXPECT_EQ(call(), ERROR);
            EXPECT_EQ(errno, EINVAL);
        }
    }
    // A new semaphore never takes over a deleted one's identifier.
    SEM_ID fresh = binary(SEM_FULL);
    EXPECT_NE(fresh, kinds[0]);
    EXPECT_NE(fresh, kinds[1]);
}

TEST_F(Semaphores, RefusesBadOptionsAndArguments) {
    struct Creation {
        const char* what;
        std::function<SEM_ID()> create;
        // Whether create should answer an identifier; where it should not, errno must be EINVAL.
        bool made;
    } creations[] = {
        {"mutex 0xD", [] { return semMCreate(0xD); }, true},
        {"mutex fifo", [] { return semMCreate(SEM_Q_FIFO); }, true},
        {"mutex fifo, delete safe", [] { return semMCreate(SEM_DELETE_SAFE); }, true},
        {"mutex inversion safe without priority queue",
         [] { return semMCreate(SEM_INVERSION_SAFE); }, false},
        {"mutex unknown option", [] { return semMCreate(SEM_Q_PRIORITY | 0x1000); }, false},
        {"binary priority, empty", [] { return semBCreate(SEM_Q_PRIORITY, SEM_EMPTY); }, true},
        {"binary delete safe", [] { return semBCreate(SEM_DELETE_SAFE, SEM_EMPTY); }, false},
        {"binary state 2", [] { return semBCreate(SEM_Q_FIFO, 2); }, false},
        {"binary state -1", [] { return semBCreate(SEM_Q_FIFO, -1); }, false},
    };
    for (const Creation& c : creations) {
        errno = 0;
        const SEM_ID made = c.create();
        EXPECT_EQ(made != 0, c.made) << c.what;
        // Whatever was made is kept for TearDown, even where the table expected a refusal.
        if (made != 0) {
            keep(made);
        } else {
            EXPECT_EQ(errno, EINVAL) << c.what;
        }
    }

    // A valid semaphore, so that the take with timeout -2 can only be refused for its timeout.
    SEM_ID empty = binary(SEM_EMPTY);
    struct Call {
        const char* what;
        std::function<STATUS()> call;
    } calls[] = {
        {"timeout below WAIT_FOREVER", [&] { return semTake(empty, -2); }},
        {"take of 0", [] { return semTake(0, NO_WAIT); }},
        {"give of ERROR", [] { return semGive(ERROR); }},
        {"waiters of 0", [] { return zqrtSemWaitForWaiters(0, 1, NO_WAIT); }},
    };
    for (const Call& c : calls) {
        errno = 0;
        EXPECT_EQ(c.call(), ERROR) << c.what;
        EXPECT_EQ(errno, EINVAL) << c.what;
    }
    errno = 0;
    // Nothing waits on the semaphore, so waiting for one waiter runs out after a tick, while a
    // count of 0 is met at once, even with NO_WAIT.
    EXPECT_EQ(zqrtSemWaitForWaiters(empty, 1, 1), ERROR);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(zqrtSemWaitForWaiters(empty, 0, NO_WAIT), OK);
}

}  // namespace
