// The timestamp counter: nanoseconds of the monotonic clock.

#include <gtest/gtest.h>
#include <time.h>

#include "zqrt/zqrt_timestamp.h"

namespace {

uint64_t monotonicNanoseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

TEST(Timestamp, CountsNanosecondsOfTheMonotonicClock) {
    EXPECT_EQ(zqTimestampFreq(), 1000000000u);
    // Read between two readings of the clock, the counter lies between them:
    // its unit and origin are the clock's, with all 64 bits on every host.
    const uint64_t before = monotonicNanoseconds();
    const uint64_t reading = zqTimestamp64();
    const uint64_t after = monotonicNanoseconds();
    EXPECT_LE(before, reading);
    EXPECT_LE(reading, after);
}

TEST(Timestamp, NeverDecreases) {
    uint64_t last = zqTimestamp64();
    for (int i = 0; i < 10000; ++i) {
        const uint64_t now = zqTimestamp64();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
