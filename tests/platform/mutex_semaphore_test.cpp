// Mutual-exclusion semaphores under contention: timed takes that run out or
// are served, and waiters of every kind that never miss the give meant for
// them.

#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>

#include "task_support.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_task.h"

namespace {

using zqrt_test::k_bound;

class MutexSemaphores : public zqrt_test::TaskTest {
protected:
    void SetUp() override {
        m_mutex = semMCreate(SEM_Q_PRIORITY | SEM_DELETE_SAFE | SEM_INVERSION_SAFE);
        ASSERT_NE(m_mutex, 0);
    }
    void TearDown() override {
        zqrt_test::TaskTest::TearDown();
        semDelete(m_mutex);
    }
    // With the mutex held by the test: one task queues for it, the give
    // hands it over, and the task takes it exactly once.
    void giveServesOneQueuedTask() {
        std::atomic<int> taken{0};
        ASSERT_NE(spawn("tServed",
                        [&] {
                            if (semTake(m_mutex, k_bound) != OK) return;
                            ++taken;
                            semGive(m_mutex);
                        }),
                  ERROR);
        ASSERT_EQ(zqrtSemWaitForWaiters(m_mutex, 1, k_bound), OK);
        EXPECT_EQ(semGive(m_mutex), OK);
        waitForTasks();
        EXPECT_EQ(taken.load(), 1);
    }
    SEM_ID m_mutex = 0;
};

TEST_F(MutexSemaphores, TimedTakeRunsOutOrIsServedByTheGive) {
    ASSERT_EQ(semTake(m_mutex, WAIT_FOREVER), OK);
    STATUS result = OK;
    int error = 0;
    ASSERT_NE(spawn("tLate",
                    [&] {
                        result = semTake(m_mutex, 2);
                        error = errno;
                    }),
              ERROR);
    waitForTasks();
    EXPECT_EQ(result, ERROR);
    EXPECT_EQ(error, ETIMEDOUT);
    giveServesOneQueuedTask();
}

// Waiters that give up on their time mixed with waiters that never do: if
// a give's wake-up went to a leaving waiter and was lost, a patient one
// would sleep on a free mutex and its task would not end.
TEST_F(MutexSemaphores, LeavingWaitersNeverSwallowAWakeUp) {
    constexpr int k_tasks = 6;
    constexpr int k_rounds = 1500;
    long inside = 0;  // guarded by m_mutex
    std::atomic<int> served{0};
    std::atomic<int> gaveUp{0};
    std::atomic<int> overlaps{0};
    std::atomic<bool> busy{false};
    for (int t = 0; t < k_tasks; ++t) {
        const bool patient = t % 2 == 0;
        ASSERT_NE(spawn("tMixed",
                        [&, patient] {
                            for (int i = 0; i < k_rounds; ++i) {
                                const int timeout = patient ? WAIT_FOREVER
                                                            : (i % 3 == 0 ? NO_WAIT : 1);
                                if (semTake(m_mutex, timeout) != OK) {
                                    ++gaveUp;
                                    continue;
                                }
                                if (busy.exchange(true)) ++overlaps;
                                ++inside;
                                if (i % 5 == 0) taskDelay(0);
                                busy = false;
                                semGive(m_mutex);
                                ++served;
                            }
                        }),
                  ERROR);
    }
    waitForTasks();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(served.load() + gaveUp.load(), k_tasks * k_rounds);
    EXPECT_EQ(inside, static_cast<long>(served.load()));
    EXPECT_EQ(semTake(m_mutex, NO_WAIT), OK);  // free at the end
    EXPECT_EQ(semGive(m_mutex), OK);
}

// Each test runs in a process of its own, so this one starts with a single
// thread, where takes and gives skip the locked instructions: the word they
// leave must still refuse, queue and wake the first tasks started.
TEST_F(MutexSemaphores, StateLeftByTheOnlyThreadServesTheFirstTasks) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(semTake(m_mutex, NO_WAIT), OK);
        ASSERT_EQ(semTake(m_mutex, WAIT_FOREVER), OK);
        ASSERT_EQ(semGive(m_mutex), OK);
        ASSERT_EQ(semGive(m_mutex), OK);
    }
    EXPECT_EQ(semGive(m_mutex), ERROR);  // not held
    ASSERT_EQ(semTake(m_mutex, WAIT_FOREVER), OK);

    STATUS refused = OK;
    ASSERT_NE(spawn("tRefused", [&] { refused = semTake(m_mutex, NO_WAIT); }), ERROR);
    waitForTasks();
    EXPECT_EQ(refused, ERROR);
    giveServesOneQueuedTask();
    EXPECT_EQ(semTake(m_mutex, NO_WAIT), OK);
    EXPECT_EQ(semGive(m_mutex), OK);
}

TEST_F(MutexSemaphores, WaitersOfAHeldMutexAreCounted) {
    ASSERT_EQ(semTake(m_mutex, WAIT_FOREVER), OK);
    std::atomic<int> taken{0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(spawn("tCounted",
                        [&] {
                            if (semTake(m_mutex, k_bound) == OK) {
                                ++taken;
                                semGive(m_mutex);
                            }
                        }),
                  ERROR);
    }
    EXPECT_EQ(zqrtSemWaitForWaiters(m_mutex, 3, k_bound), OK);
    EXPECT_EQ(taken.load(), 0);
    EXPECT_EQ(semGive(m_mutex), OK);
    waitForTasks();
    EXPECT_EQ(taken.load(), 3);
}

}  // namespace
