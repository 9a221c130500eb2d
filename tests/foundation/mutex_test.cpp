// The recursive lock: its owner's bookkeeping, other tasks kept out, and the
// holder that gives it back on every way out of a scope.

#include "foundation/osdep/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

#include "thread_test_support.h"

namespace {

using vks_test::k_bound;
using zq::vyn::osdep::Mutex;
using zq::vyn::osdep::MutexHolder;

// Runs body in a task of its own and answers what it answered; false when
// the task did not end within the bound.
bool inTask(std::function<bool()> body) {
    bool result = false;
    const TASK_ID task = zqrt_test::spawnBody("tOther", [&] { result = body(); });
    if (task == ERROR) return false;
    if (zqrtTaskWaitExit(task, k_bound) != OK) {
        ADD_FAILURE() << "the task did not end";
        return false;
    }
    return result;
}

// Whether another task could take the lock now (it gives it back at once).
bool freeForOthers(Mutex& mutex) {
    return inTask([&] {
        if (!mutex.tryLock()) return false;
        mutex.unlock();
        return true;
    });
}

TEST(Mutex, OwnerTakesItAgainAndEveryLockNeedsItsUnlock) {
    Mutex mutex;
    EXPECT_FALSE(mutex.isLockedByCurrentTask());
    EXPECT_TRUE(freeForOthers(mutex));

    mutex.lock();
    mutex.lock();
    EXPECT_TRUE(mutex.tryLock());  // the owner's own, a third level
    mutex.unlock();
    mutex.unlock();
    EXPECT_TRUE(mutex.isLockedByCurrentTask());
    EXPECT_FALSE(freeForOthers(mutex));
    EXPECT_FALSE(inTask([&] { return mutex.isLockedByCurrentTask(); }));

    mutex.unlock();
    EXPECT_FALSE(mutex.isLockedByCurrentTask());
    EXPECT_TRUE(freeForOthers(mutex));
}

TEST(Mutex, UnlockByATaskThatDoesNotHoldItChangesNothing) {
    Mutex mutex;
    mutex.lock();
    inTask([&] {
        mutex.unlock();
        return true;
    });
    EXPECT_TRUE(mutex.isLockedByCurrentTask());
    EXPECT_FALSE(freeForOthers(mutex));
    mutex.unlock();
    mutex.unlock();  // not held any more: nothing happens
    EXPECT_TRUE(freeForOthers(mutex));
    ASSERT_TRUE(mutex.tryLock());
    EXPECT_TRUE(mutex.isLockedByCurrentTask());
    mutex.unlock();
    EXPECT_FALSE(mutex.isLockedByCurrentTask());
}

TEST(Mutex, HolderGivesItBackOnEveryWayOut) {
    Mutex mutex;
    {
        MutexHolder outer(mutex);
        MutexHolder inner(mutex);
        EXPECT_TRUE(mutex.isLockedByCurrentTask());
    }
    EXPECT_FALSE(mutex.isLockedByCurrentTask());
    EXPECT_THROW(
        {
            MutexHolder hold(mutex);
            throw std::runtime_error("left early");
        },
        std::runtime_error);
    EXPECT_FALSE(mutex.isLockedByCurrentTask());
    EXPECT_TRUE(freeForOthers(mutex));
}

// Tasks that take the lock, nested, around a plain counter: no increment
// is lost, and each task sees itself alone inside.
TEST(Mutex, KeepsOtherTasksOut) {
    Mutex mutex;
    long counter = 0;  // guarded by mutex
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    constexpr int k_tasks = 4;
    constexpr int k_rounds = 2000;
    TASK_ID tasks[k_tasks];
    for (TASK_ID& task : tasks) {
        task = zqrt_test::spawnBody("tCounter", [&] {
            for (int i = 0; i < k_rounds; ++i) {
                MutexHolder outer(mutex);
                if (++inside != 1) ++overlaps;
                {
                    MutexHolder inner(mutex);
                    ++counter;
                }
                if (!mutex.isLockedByCurrentTask()) ++overlaps;
                --inside;
            }
        });
        ASSERT_NE(task, ERROR);
    }
    for (TASK_ID task : tasks) EXPECT_EQ(zqrtTaskWaitExit(task, k_bound), OK);
    ASSERT_TRUE(mutex.tryLock());  // every task gave it back
    EXPECT_EQ(counter, static_cast<long>(k_tasks) * k_rounds);
    mutex.unlock();
    EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
