// Threads: task names, what a thread inherits from its starter, priorities,
// waiting and joining, and the failures start() and setPriority() raise.

#include "foundation/osdep/thread.h"

#include <errno.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "foundation/osdep/os_exception.h"
#include "thread_probe.h"
#include "thread_test_support.h"

namespace {

using vks_test::Gate;
using vks_test::k_bound;
using vks_test::ProbeThread;
using vks_test::ProbeThreads;
using vks_test::TaskFacts;
using zq::vyn::osdep::PosixError;
using zq::vyn::osdep::Thread;

// The number n of a name "tZqVyn<n>", or -1.
long nameNumber(const std::string& name) {
    const std::string prefix = "tZqVyn";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return -1;
    char* end = nullptr;
    const long n = strtol(name.c_str() + prefix.size(), &end, 10);
    return *end == '\0' ? n : -1;
}

// Runs f and answers the errno of the PosixError it raised (0 for none).
template <typename F>
int posixErrorOf(F f) {
    try {
        f();
    } catch (const PosixError& e) {
        EXPECT_EQ(e.getErrorCode(), 42);
        return e.whatcode();
    }
    return 0;
}

// A thread held inside run() until the test lets it go, with its task's
// identifier known once it runs.
struct HeldThread {
    explicit HeldThread(ProbeThreads& threads)
        : thread(threads.make([this] {
              task.store(taskIdSelf());
              running.open();
              return release.pass() ? 0 : 1;
          })) {}
    // Starts it and waits (within the bound) until run() has begun.
    bool begin() {
        thread.begin();
        return running.pass();
    }
    bool finish() {
        release.open();
        return thread.finish();
    }
    Gate running;
    Gate release;
    std::atomic<TASK_ID> task{0};
    ProbeThread& thread;
};

// Thread::wait() from a task of its own: false when it did not return
// within the bound (the waiter is then left blocked, touching nothing).
bool waitReturns(Thread& thread) {
    const TASK_ID waiter = zqrt_test::spawnBody("tWait", [&thread] { thread.wait(); });
    return waiter != ERROR && zqrtTaskWaitExit(waiter, k_bound) == OK;
}

// The counter of names is module-wide, so the numbers are checked relative
// to the first one seen (which is 0 in a process of its own).
TEST(Thread, TasksAreNamedInOrderSkippingNamesInUse) {
    ProbeThreads threads;
    ProbeThread& first = threads.make();
    first.begin();
    ASSERT_TRUE(first.finish());
    const long n = nameNumber(first.facts.name);
    ASSERT_GE(n, 0) << first.facts.name;

    ProbeThread& second = threads.make();
    second.begin();
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(nameNumber(second.facts.name), n + 1);

    // A task of another module holds the next name: it is skipped.
    Gate gate;
    const std::string taken = "tZqVyn" + std::to_string(n + 2);
    const TASK_ID holder = zqrt_test::spawnBody(taken.c_str(), [&gate] { gate.pass(); });
    ASSERT_NE(holder, ERROR);
    ProbeThread& third = threads.make();
    third.begin();
    ASSERT_TRUE(third.finish());
    EXPECT_EQ(nameNumber(third.facts.name), n + 3);
    gate.open();
    EXPECT_EQ(zqrtTaskWaitExit(holder, k_bound), OK);

    // A thread still running does not hold the counter back.
    HeldThread running(threads);
    ASSERT_TRUE(running.begin());
    ProbeThread& next = threads.make();
    next.begin();
    ASSERT_TRUE(next.finish());
    ASSERT_TRUE(running.finish());
    EXPECT_EQ(nameNumber(running.thread.facts.name), n + 4);
    EXPECT_EQ(nameNumber(next.facts.name), n + 5);
}

struct InheritCase {
    const char* what;
    int callerPriority;
    int callerOptions;
    size_t callerStack;
    size_t requested;
    int32_t disableStackProfiling;
    int priority;
    int options;
    size_t stack;
};

// A thread gets its starter's priority and the starter's options within
// the mask 0xFF006180, and a stack of at least 32768 bytes.
TEST(Thread, StartsWithTheStartersPriorityOptionsAndStack) {
    const InheritCase cases[] = {
        {"small stack", 100, VX_FP_TASK, 0x10000, 4096, 0, 100, 0, 32768},
        {"just below the minimum", 100, 0, 0x10000, 32767, 0, 100, 0, 32768},
        {"the minimum", 100, 0, 0x10000, 32768, 0, 100, 0, 32768},
        {"larger stack", 100, 0, 0x10000, 100000, 0, 100, 0, 100000},
        {"the starter's stack", 37, 0, 0x9000, 0, 0, 37, 0, 0x9000},
        {"the starter's tiny stack", 37, 0, 0x1000, 0, 0, 37, 0, 32768},
        {"every option bit", 200, -1, 0x10000, 0, 0, 200, static_cast<int>(0xFF006180u), 0x10000},
        {"only masked bits", 5, 0x00FF9E7F, 0x10000, 0, 0, 5, 0, 0x10000},
        {"no stack fill", 100, VX_FP_TASK, 0x10000, 0, 1, 100, VX_NO_STACK_FILL, 0x10000},
    };
    for (const InheritCase& c : cases) {
        SCOPED_TRACE(c.what);
        zq_vyn_osdep_Thread_DisableStackProfiling = c.disableStackProfiling;
        TaskFacts inside;
        bool finished = false;
        const TASK_ID starter = zqrt_test::spawnBody(
            "tStarter",
            [&] {
                ProbeThreads threads;
                ProbeThread& thread = threads.make();
                thread.begin(c.requested);
                finished = thread.finish();
                inside = thread.facts;
            },
            c.callerPriority, c.callerOptions, c.callerStack);
        ASSERT_NE(starter, ERROR);
        ASSERT_EQ(zqrtTaskWaitExit(starter, k_bound), OK);
        ASSERT_TRUE(finished);
        EXPECT_EQ(inside.priority, c.priority);
        EXPECT_EQ(inside.options, c.options);
        EXPECT_EQ(inside.stackSize, c.stack);
    }
    zq_vyn_osdep_Thread_DisableStackProfiling = 0;
}

TEST(Thread, SetPriorityCountsDownFromOneHundred) {
    ProbeThreads threads;
    HeldThread held(threads);
    ASSERT_TRUE(held.begin());
    const struct {
        int32_t argument;
        int system;
    } cases[] = {{50, 50}, {10, 90}, {0, 100}, {100, 0}, {-155, 255}};
    for (const auto& c : cases) {
        held.thread.setPriority(c.argument);
        int priority = -1;
        EXPECT_EQ(taskPriorityGet(held.task.load(), &priority), OK);
        EXPECT_EQ(priority, c.system) << c.argument;
    }
    // Only the thread's task moved.
    int own = -1;
    EXPECT_EQ(taskPriorityGet(0, &own), OK);
    EXPECT_EQ(own, ZQRT_HOST_TASK_PRIORITY);

    // Priorities the system refuses.
    EXPECT_EQ(posixErrorOf([&] { held.thread.setPriority(101); }), EINVAL);
    EXPECT_EQ(posixErrorOf([&] { held.thread.setPriority(-156); }), EINVAL);
    EXPECT_EQ(posixErrorOf([&] { held.thread.setPriority(INT32_MIN); }), EINVAL);
    ASSERT_TRUE(held.finish());

    // A thread whose task has ended, and one that never had a task (which
    // must not move the caller's priority instead).
    EXPECT_EQ(posixErrorOf([&] { held.thread.setPriority(50); }), EINVAL);
    ProbeThread& unstarted = threads.make();
    EXPECT_EQ(posixErrorOf([&] { unstarted.setPriority(50); }), ESRCH);
    EXPECT_EQ(taskPriorityGet(0, &own), OK);
    EXPECT_EQ(own, ZQRT_HOST_TASK_PRIORITY);
}

TEST(Thread, IsCurrentOnlyOnItsOwnTask) {
    ProbeThreads threads;
    HeldThread held(threads);
    ASSERT_TRUE(held.begin());
    EXPECT_FALSE(held.thread.isCurrent());
    ASSERT_TRUE(held.finish());
    EXPECT_TRUE(held.thread.facts.current);
    EXPECT_FALSE(threads.make().isCurrent());
}

// Waiters blocked together are all released by the first one's flush; one
// that comes later returns at once.
TEST(Thread, EveryWaiterReturnsOnceRunHasReturned) {
    ProbeThreads threads;
    std::atomic<bool> runReturned{false};
    Gate release;
    ProbeThread& thread = threads.make([&] {
        const bool passed = release.pass();
        runReturned = true;
        return passed ? 0 : 1;
    });
    thread.begin();

    constexpr int k_waiters = 3;
    std::atomic<int> arrived{0};
    std::atomic<int> early{0};
    std::atomic<int> returned{0};
    TASK_ID waiters[k_waiters];
    for (TASK_ID& waiter : waiters) {
        waiter = zqrt_test::spawnBody("tWaiter", [&] {
            ++arrived;
            thread.wait();
            if (!runReturned) ++early;
            ++returned;
        });
        ASSERT_NE(waiter, ERROR);
    }
    // Give the waiters every chance to block together before run() returns;
    // the test holds whenever they arrive, it just finds a missing flush
    // most reliably so.
    EXPECT_TRUE(vks_test::waitUntil([&] { return arrived.load() == k_waiters; }));
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    release.open();
    for (TASK_ID waiter : waiters) EXPECT_EQ(zqrtTaskWaitExit(waiter, k_bound), OK);
    EXPECT_EQ(returned.load(), k_waiters);
    EXPECT_EQ(early.load(), 0);

    EXPECT_TRUE(waitReturns(thread));  // after the others: joined already
    ASSERT_TRUE(thread.finish());
}

TEST(Thread, JoinMakesItStartableAgain) {
    ProbeThreads threads;
    ProbeThread& thread = threads.make();
    thread.begin();
    ASSERT_TRUE(thread.finish());
    const std::string firstName = thread.facts.name;

    thread.begin();
    ASSERT_TRUE(thread.finish());
    EXPECT_EQ(thread.runs.load(), 2);
    EXPECT_NE(thread.facts.name, firstName);

    // Waiting for, and joining, a thread that is not started return at once.
    EXPECT_TRUE(waitReturns(thread));
    thread.join();
    ProbeThread& never = threads.make();
    EXPECT_TRUE(waitReturns(never));
    never.join();
    EXPECT_EQ(never.runs.load(), 0);
}

// The second start of a running thread would lose the first task's
// semaphore and leave its waiters waiting: it is refused.
TEST(Thread, StartingAStartedThreadIsRefused) {
    ProbeThreads threads;
    HeldThread held(threads);
    ASSERT_TRUE(held.begin());
    EXPECT_EQ(posixErrorOf([&] { held.thread.start(); }), EBUSY);
    ASSERT_TRUE(held.finish());
    EXPECT_EQ(held.thread.runs.load(), 1);
}

TEST(Thread, FailedSpawnRaisesAndLeavesTheThreadNotStarted) {
    ProbeThreads threads;
    ProbeThread& thread = threads.make();
    // No host can give a stack of the whole address space.
    EXPECT_EQ(posixErrorOf([&] { thread.start(SIZE_MAX); }), EINVAL);
    EXPECT_TRUE(waitReturns(thread));  // not started: nothing to wait for
    EXPECT_EQ(thread.runs.load(), 0);
    thread.begin();
    ASSERT_TRUE(thread.finish());
    EXPECT_EQ(thread.runs.load(), 1);
}

// An exception that run() lets out ends the task without ending the
// process, and the waiters still see the thread finish.
TEST(Thread, ExceptionFromRunStillReleasesWaiters) {
    ProbeThreads threads;
    ProbeThread& thread = threads.make([]() -> int32_t { throw std::runtime_error("lost"); });
    thread.begin();
    ASSERT_TRUE(thread.finish());
    EXPECT_EQ(thread.runs.load(), 1);
}

TEST(Thread, YieldDelaysNoTicks) {
    zqrtDelayHistoryClear();
    Thread::yield();
    EXPECT_EQ(vks_test::delaysOf(taskIdSelf()), std::vector<int>{0});
}

}  // namespace
