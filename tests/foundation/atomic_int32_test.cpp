// The atomic counter: what each operation answers, wrapping at the ends of
// the range, and no lost change when tasks race.

#include "foundation/osdep/atomic_int32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "thread_test_support.h"

namespace {

using vks_test::k_bound;
using zq::vyn::osdep::AtomicInt32;

TEST(AtomicInt32, OperationsAnswerAsDocumented) {
    AtomicInt32 value;
    EXPECT_EQ(value.load(), 0);
    EXPECT_EQ(value.increment(), 1);
    EXPECT_EQ(value.increment(), 2);
    EXPECT_EQ(value.decrement(), 1);
    EXPECT_EQ(value.exchange(40), 1);
    EXPECT_EQ(value.load(), 40);
    value.store(-7);
    EXPECT_EQ(value.load(), -7);

    // Compare-and-swap answers what it found and stores only on a match.
    EXPECT_EQ(value.compareAndSwap(3, 9), -7);
    EXPECT_EQ(value.load(), -7);
    EXPECT_EQ(value.compareAndSwap(-7, 9), -7);
    EXPECT_EQ(value.load(), 9);

    EXPECT_TRUE(value == 9);
    EXPECT_FALSE(value == 8);
    EXPECT_TRUE(value != 8);
    EXPECT_FALSE(value != 9);
    EXPECT_TRUE(value < 10);
    EXPECT_FALSE(value < 9);
    EXPECT_TRUE(value >= 9);
    EXPECT_FALSE(value >= 10);
}

TEST(AtomicInt32, WrapsAtTheEndsOfTheRange) {
    AtomicInt32 high(INT32_MAX);
    EXPECT_EQ(high.increment(), INT32_MIN);
    EXPECT_EQ(high.decrement(), INT32_MAX);
    AtomicInt32 low(INT32_MIN);
    EXPECT_EQ(low.decrement(), INT32_MAX);
    EXPECT_TRUE(low >= 0);
}

// Reference counting as the interface objects do it: increments and
// decrements from several tasks at once, and claims by compare-and-swap of
// which exactly one may win each value.
TEST(AtomicInt32, NoChangeIsLostBetweenTasks) {
    AtomicInt32 references(1);
    AtomicInt32 ticket(0);
    constexpr int k_tasks = 4;
    constexpr int k_rounds = 5000;
    std::vector<std::atomic<int>> claims(k_tasks * k_rounds);
    TASK_ID tasks[k_tasks];
    for (TASK_ID& task : tasks) {
        task = zqrt_test::spawnBody("tRefs", [&] {
            for (int i = 0; i < k_rounds; ++i) {
                references.increment();
                references.increment();
                references.decrement();
                for (;;) {
                    const int32_t seen = ticket.load();
                    if (ticket.compareAndSwap(seen, seen + 1) == seen) {
                        ++claims[static_cast<size_t>(seen)];
                        break;
                    }
                }
            }
        });
        ASSERT_NE(task, ERROR);
    }
    for (TASK_ID task : tasks) EXPECT_EQ(zqrtTaskWaitExit(task, k_bound), OK);
    EXPECT_EQ(references.load(), 1 + k_tasks * k_rounds);
    EXPECT_EQ(ticket.load(), k_tasks * k_rounds);
    int wrong = 0;
    for (const auto& claim : claims) wrong += claim.load() != 1;
    EXPECT_EQ(wrong, 0);
}

}  // namespace
