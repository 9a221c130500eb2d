// The system clock: 60 ticks per second, as on the board.

#include "ticks.h"

#include <stdint.h>

#include "zqrt/zqrt_sys.h"

namespace {
constexpr int k_clockRate = 60;
constexpr int64_t k_nanosecondsPerSecond = 1000000000;
}  // namespace

namespace zqrt {

std::chrono::nanoseconds ticksToDuration(int ticks) {
    // At most 2^31 ticks times 10^9 fits the 64 bits comfortably.
    return std::chrono::nanoseconds(static_cast<int64_t>(ticks) * k_nanosecondsPerSecond /
                                    k_clockRate);
}

std::chrono::steady_clock::time_point deadlineAfterTicks(int ticks) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(ticksToDuration(ticks));
}

}  // namespace zqrt

extern "C" int sysClkRateGet(void) { return k_clockRate; }
