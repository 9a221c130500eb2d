// Named events: manual and automatic ones, their sharing by name, the
// polling of waits (checked by the ticks of the sleeps asked for, never by
// the time taken), their use as a lock, and what opening raises.

#include "foundation/osdep/named_event.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/osdep/os_exception.h"
#include "support/temp_root.h"
#include "thread_test_support.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

using vks_test::delaysOf;
using vks_test::k_bound;
using zq::vyn::WideString;
using zq::vyn::osdep::NamedEvent;
using zq::vyn::osdep::RefusedNamedEvent;

constexpr bool k_manual = true;
constexpr bool k_automatic = false;
constexpr bool k_set = true;
constexpr bool k_clear = false;

const WCHAR k_name[] = u"CZQ-RTSYSTEMZULINI";

// Where Linux keeps the semaphore of a module's name.
std::string hostFile(const char* name) {
    char host[ZQRT_SEM_PATH_MAX];
    if (zqrtSemHostPath(name, host, sizeof host) != 0) return "";
    return host;
}

// Every test has a root of its own, so its semaphores are its own and are
// unlinked when it ends, and a fresh record of delays.
class NamedEvents : public ::testing::Test {
protected:
    void SetUp() override { zqrtDelayHistoryClear(); }
    vks_test::TempRoot m_root;
};

// What a task that waits reports back.  Shared, so that a task that does
// not end within the bound never writes into a finished test.
struct Waiter {
    std::atomic<int> result{-1};  // -1 still waiting, 0 false, 1 true, 2 raised
    TASK_ID task = ERROR;
};

std::shared_ptr<Waiter> spawnWaiter(bool manualReset, uint32_t timeout) {
    auto waiter = std::make_shared<Waiter>();
    waiter->task = zqrt_test::spawnBody("tWaiter", [waiter, manualReset, timeout] {
        try {
            NamedEvent event(k_name, manualReset, k_clear);
            waiter->result = event.wait(timeout) ? 1 : 0;
        } catch (...) {
            waiter->result = 2;
        }
    });
    return waiter;
}

// event.wait() without a limit, in a task of its own, so that a fault fails
// the test instead of hanging it: a waiter still waiting after the bound is
// released by setting the event.
bool waitWithoutLimit(NamedEvent& event) {
    auto result = std::make_shared<std::atomic<int>>(-1);
    const TASK_ID task = zqrt_test::spawnBody("tUnlimited", [&event, result] {
        try {
            *result = event.wait() ? 1 : 0;
        } catch (...) {
            *result = 2;
        }
    });
    if (task == ERROR) return false;
    if (zqrtTaskWaitExit(task, k_bound) != OK) {
        ADD_FAILURE() << "the wait did not return";
        event.set();
        zqrtTaskWaitExit(task, k_bound);
        return false;
    }
    return result->load() == 1;
}

TEST_F(NamedEvents, ManualEventStaysSetThroughAnyNumberOfWaits) {
    NamedEvent event(k_name, k_manual, k_set);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(waitWithoutLimit(event));
        EXPECT_TRUE(event.wait(0));
        EXPECT_TRUE(event.tryWait());
    }
    EXPECT_TRUE(event.isSet());
    event.reset();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.tryWait());
    event.reset();  // not set: nothing to clear, nothing raised
    EXPECT_FALSE(event.isSet());
    event.set();
    EXPECT_TRUE(event.isSet());
}

TEST_F(NamedEvents, AutomaticEventIsClearedByTheWaitThatObtainsIt) {
    NamedEvent event(k_name, k_automatic, k_set);
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(waitWithoutLimit(event));
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.tryWait());
    event.set();
    EXPECT_TRUE(event.tryWait());
    EXPECT_FALSE(event.wait(0));
    event.set();
    event.reset();
    EXPECT_FALSE(event.isSet());
}

// The semaphore belongs to the name: whoever opens it finds it as it is,
// whatever initial state they ask for, also after every object is gone.
TEST_F(NamedEvents, StateBelongsToTheNameAndOutlivesTheObjects) {
    {
        NamedEvent first(k_name, k_automatic, k_clear);
        NamedEvent second(k_name, k_manual, k_set);
        EXPECT_FALSE(second.isSet());
        first.set();
        EXPECT_TRUE(second.isSet());
    }
    NamedEvent again(k_name, k_automatic, k_clear);
    EXPECT_TRUE(again.isSet());

    NamedEvent other(u"CZQ-RTSYSTEMVKSJARINI", k_automatic, k_clear);
    EXPECT_FALSE(other.isSet());
}

// The name is narrowed: every unit above 0xFF becomes "?".
TEST_F(NamedEvents, NamesAreNarrowedToEightBits) {
    const WCHAR euro[] = {u'L', u'O', u'C', u'K', 0x20AC, 0};
    const WCHAR other[] = {u'L', u'O', u'C', u'K', 0x4E2D, 0};
    NamedEvent a(euro, k_automatic, k_clear);
    NamedEvent b(WideString(other), k_automatic, k_clear);
    NamedEvent c(u"LOCK?", k_automatic, k_clear);
    a.set();
    EXPECT_TRUE(b.isSet());
    EXPECT_TRUE(c.tryWait());
    EXPECT_FALSE(a.isSet());
}

struct PollCase {
    uint32_t timeout;
    std::vector<int> ticks;  // the sleeps, at 60 ticks a second
};

// Tries, and sleeps 50 ms between tries; what is left below 50 ms is slept
// once before the last try.
TEST_F(NamedEvents, TimedWaitPollsEveryFiftyMilliseconds) {
    const PollCase cases[] = {
        {0, {0}}, {20, {1}}, {49, {2}}, {50, {3, 0}}, {120, {3, 3, 1}},
    };
    for (bool manualReset : {k_manual, k_automatic}) {
        NamedEvent event(k_name, manualReset, k_clear);
        for (const PollCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "manual " << manualReset << ", " << c.timeout);
            zqrtDelayHistoryClear();
            EXPECT_FALSE(event.wait(c.timeout));
            EXPECT_EQ(delaysOf(taskIdSelf()), c.ticks);
        }
    }
}

TEST_F(NamedEvents, UnlimitedWaitOfAManualEventPollsUntilItIsSet) {
    NamedEvent event(k_name, k_manual, k_clear);
    auto waiter = spawnWaiter(k_manual, zq::vyn::osdep::k_WaitForever);
    ASSERT_NE(waiter->task, ERROR);
    EXPECT_TRUE(vks_test::waitUntil([&] { return !delaysOf(waiter->task).empty(); }));
    event.set();
    ASSERT_EQ(zqrtTaskWaitExit(waiter->task, k_bound), OK);
    EXPECT_EQ(waiter->result.load(), 1);
    for (int ticks : delaysOf(waiter->task)) EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(event.isSet());
}

TEST_F(NamedEvents, UnlimitedWaitOfAnAutomaticEventWaitsInTheSystem) {
    NamedEvent event(k_name, k_automatic, k_clear);
    auto waiter = spawnWaiter(k_automatic, zq::vyn::osdep::k_WaitForever);
    ASSERT_NE(waiter->task, ERROR);
    event.set();
    if (zqrtTaskWaitExit(waiter->task, k_bound) != OK) {
        event.set();  // let it go, whatever went wrong
        FAIL() << "the waiter did not return";
    }
    EXPECT_EQ(waiter->result.load(), 1);
    EXPECT_TRUE(delaysOf(waiter->task).empty());
    EXPECT_FALSE(event.isSet());
}

TEST_F(NamedEvents, TimedWaitObtainsAnEventSetMeanwhile) {
    NamedEvent event(k_name, k_automatic, k_clear);
    auto waiter = spawnWaiter(k_automatic, 100000);
    ASSERT_NE(waiter->task, ERROR);
    EXPECT_TRUE(vks_test::waitUntil([&] { return !delaysOf(waiter->task).empty(); }));
    event.set();
    ASSERT_EQ(zqrtTaskWaitExit(waiter->task, k_bound), OK);
    EXPECT_EQ(waiter->result.load(), 1);
    for (int ticks : delaysOf(waiter->task)) EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(event.isSet());
}

// An automatic event created set, as the INI manager locks a file: wait()
// takes it, set() gives it back, and the holder cannot take it again.
TEST_F(NamedEvents, AutomaticEventCreatedSetIsALockThatIsNotRecursive) {
    struct Shared {
        long counter = 0;  // guarded by the named lock
        std::atomic<int> recursive{0};
        std::atomic<int> failures{0};
    };
    auto shared = std::make_shared<Shared>();
    constexpr int k_tasks = 3;
    constexpr int k_rounds = 300;
    TASK_ID tasks[k_tasks];
    for (TASK_ID& task : tasks) {
        task = zqrt_test::spawnBody("tLocker", [shared] {
            try {
                NamedEvent lock(k_name, k_automatic, k_set);
                for (int i = 0; i < k_rounds; ++i) {
                    lock.wait();
                    ++shared->counter;
                    if (lock.tryWait()) {
                        ++shared->recursive;
                        lock.set();
                    }
                    lock.set();
                }
            } catch (...) {
                ++shared->failures;
            }
        });
        ASSERT_NE(task, ERROR);
    }
    NamedEvent lock(k_name, k_automatic, k_set);
    bool ended = true;
    for (TASK_ID task : tasks) ended = zqrtTaskWaitExit(task, k_bound) == OK && ended;
    if (!ended) {
        for (int i = 0; i < k_tasks; ++i) lock.set();  // free whoever is stuck
        FAIL() << "a task did not end";
    }
    EXPECT_EQ(shared->counter, static_cast<long>(k_tasks) * k_rounds);
    EXPECT_EQ(shared->recursive.load(), 0);
    EXPECT_EQ(shared->failures.load(), 0);
    ASSERT_TRUE(lock.tryWait());  // given back exactly once per take
    EXPECT_FALSE(lock.tryWait());
}

TEST_F(NamedEvents, NewSemaphoreIsOpenToItsOwnerOnly) {
    NamedEvent event(k_name, k_automatic, k_clear);
    struct stat info;
    ASSERT_EQ(stat(hostFile("CZQ-RTSYSTEMZULINI").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NamedEvents, OpenOfAFileThatIsNoSemaphoreRaisesItsNameAtOnce) {
    // Something that is no semaphore holds the name.
    const std::string blocker = hostFile("CZQ-RTSYSTEMZULINI");
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    struct Remove {
        const std::string& path;
        ~Remove() { rmdir(path.c_str()); }
    } remove{blocker};
    try {
        NamedEvent event(k_name, k_automatic, k_set);
        ADD_FAILURE() << "opened";
    } catch (const RefusedNamedEvent& e) {
        EXPECT_EQ(e.whatcode(), EPERM);
        EXPECT_EQ(e.getErrorCode(), 42);
        EXPECT_EQ(std::string(e.what()), blocker + ": a directory");
    }
}

}  // namespace
