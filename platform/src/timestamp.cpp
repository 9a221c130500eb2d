// The maker's timestamp counter: the host's monotonic clock in nanoseconds.

#include <time.h>

#include "zqrt/zqrt_timestamp.h"

namespace {
constexpr uint64_t k_ticksPerSecond = 1000000000u;
}  // namespace

extern "C" uint64_t zqTimestamp64(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Plain 64-bit arithmetic, which the 32-bit target does in software: the
    // seconds since boot times 10^9 stay far below 2^64.
    return static_cast<uint64_t>(now.tv_sec) * k_ticksPerSecond +
           static_cast<uint64_t>(now.tv_nsec);
}

extern "C" uint64_t zqTimestampFreq(void) { return k_ticksPerSecond; }
