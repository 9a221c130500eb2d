#include "foundation/osdep/sleep.h"

#include "zqrt/zqrt_sys.h"
#include "zqrt/zqrt_task.h"

namespace zq {
namespace vyn {
namespace osdep {

namespace {
constexpr uint64_t k_MillisecondsPerSecond = 1000;
constexpr uint64_t k_MaxTicks = 0x7FFFFFFF;
}  // namespace

int32_t sleepTicks(uint32_t milliseconds) {
    const int rate = sysClkRateGet();
    if (rate <= 0) return 0;
    const uint64_t ticks = static_cast<uint64_t>(milliseconds) * static_cast<uint64_t>(rate) /
                           k_MillisecondsPerSecond;
    return static_cast<int32_t>(ticks < k_MaxTicks ? ticks : k_MaxTicks);
}

void Sleep(uint32_t milliseconds) {
    // taskDelay fails only for a negative count, which sleepTicks never gives.
    taskDelay(sleepTicks(milliseconds));
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
