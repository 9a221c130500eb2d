// Clock ticks, the unit of every timeout and delay of the stand-in.
#ifndef ZQRT_SRC_TICKS_H
#define ZQRT_SRC_TICKS_H

#include <chrono>

namespace zqrt {

// The host time of that many ticks (not negative), and the moment that many
// ticks from now, on the monotonic clock.
std::chrono::nanoseconds ticksToDuration(int ticks);
std::chrono::steady_clock::time_point deadlineAfterTicks(int ticks);

}  // namespace zqrt

#endif  // ZQRT_SRC_TICKS_H
