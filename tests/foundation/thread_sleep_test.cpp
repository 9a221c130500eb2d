// Sleeping in clock ticks (60 a second), checked by the ticks asked for.

#include "foundation/osdep/sleep.h"

#include <gtest/gtest.h>

#include "thread_test_support.h"
#include "zqrt/zqrt_sys.h"

namespace {

using zq::vyn::osdep::Sleep;
using zq::vyn::osdep::sleepTicks;

TEST(Sleep, RoundsDownToWholeTicks) {
    ASSERT_EQ(sysClkRateGet(), 60);
    const struct {
        uint32_t milliseconds;
        int32_t ticks;
    } cases[] = {
        {0, 0},
        {5, 0},
        {16, 0},
        {17, 1},
        {20, 1},
        {49, 2},
        {50, 3},
        {1000, 60},
        {1017, 61},
        // Beyond where milliseconds × 60 wraps 32 bits: no short sleep.
        {71582789, 4294967},
        {0xFFFFFFFFu, 257698037},
    };
    for (const auto& c : cases) EXPECT_EQ(sleepTicks(c.milliseconds), c.ticks) << c.milliseconds;
}

TEST(Sleep, DelaysTheCallerByThoseTicks) {
    zqrtDelayHistoryClear();
    for (uint32_t milliseconds : {5u, 20u, 50u}) Sleep(milliseconds);
    EXPECT_EQ(vks_test::delaysOf(taskIdSelf()), (std::vector<int>{0, 1, 3}));
}

}  // namespace
