// taskDelay: the sleeps asked for are recorded per task, in order.

#include <errno.h>
#include <gtest/gtest.h>

#include <vector>

#include "task_support.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_sys.h"
#include "zqrt/zqrt_task.h"

namespace {

using zqrt_test::k_bound;

// Sleeps by known amounts with taskDelay and reads the record back through zqrtDelayHistory, for
// one task or for ZQRT_EVERY_TASK. The record outlives a single test, so the fixture clears it
// before and after each one, and the expected counts hold only the test's own sleeps.
class TaskDelay : public zqrt_test::TaskTest {
protected:
    void SetUp() override { zqrtDelayHistoryClear(); }
    // The base waits for the spawned tasks first; one still running could otherwise add sleeps
    // after the clear.
    void TearDown() override {
        zqrt_test::TaskTest::TearDown();
        zqrtDelayHistoryClear();
    }

    // Asks twice: the null buffer yields just the count, which sizes the vector for the second
    // call. The two agree only while no sleep is recorded in between.
    static std::vector<int> history(TASK_ID task) {
        std::vector<int> ticks(zqrtDelayHistory(task, nullptr, 0));
        EXPECT_EQ(zqrtDelayHistory(task, ticks.data(), ticks.size()), ticks.size());
        return ticks;
    }
};

TEST_F(TaskDelay, ClockRunsAtSixtyTicksPerSecond) { EXPECT_EQ(sysClkRateGet(), 60); }

TEST_F(TaskDelay, RecordsEachTasksSleepsInOrder) {
    const TASK_ID self = taskIdSelf();
    EXPECT_EQ(taskDelay(0), OK);
    EXPECT_EQ(taskDelay(2), OK);

    SEM_ID done = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    const TASK_ID other = spawn("tSleeper", [done] {
        taskDelay(1);
        taskDelay(0);
        semGive(done);
    });
    ASSERT_NE(other, ERROR);
    ASSERT_EQ(semTake(done, k_bound), OK);
    EXPECT_EQ(taskDelay(1), OK);
    waitForTasks();

    EXPECT_EQ(history(self), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(history(other), (std::vector<int>{1, 0}));
    // Three sleeps of this task plus two of tSleeper.
    EXPECT_EQ(history(ZQRT_EVERY_TASK).size(), 5u);

    // A short buffer gets the oldest; the answer still counts them all.
    int first[2] = {-1, -1};
    EXPECT_EQ(zqrtDelayHistory(self, first, 1), 3u);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], -1);

    zqrtDelayHistoryClear();
    EXPECT_TRUE(history(ZQRT_EVERY_TASK).empty());
    semDelete(done);
}

TEST_F(TaskDelay, RecordIsBounded) {
    for (int i = 0; i < ZQRT_DELAY_HISTORY_MAX + 10; ++i) taskDelay(0);
    EXPECT_EQ(zqrtDelayHistory(ZQRT_EVERY_TASK, nullptr, 0),
              static_cast<size_t>(ZQRT_DELAY_HISTORY_MAX));
}

TEST_F(TaskDelay, RefusesNegativeTicks) {
    errno = 0;
    EXPECT_EQ(taskDelay(-1), ERROR);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(history(ZQRT_EVERY_TASK).empty());
}

}  // namespace
