// Suspending the calling task for a while, in the units of the system
// clock.
#ifndef VKSUTILS_FOUNDATION_OSDEP_SLEEP_H
#define VKSUTILS_FOUNDATION_OSDEP_SLEEP_H

#include <stdint.h>

namespace zq {
namespace vyn {
namespace osdep {

// Delays the calling task by milliseconds × sysClkRateGet() / 1000 clock
// ticks, rounded down: at 60 ticks a second, 16 ms and less only yield the
// processor (0 ticks), 17 ms sleep one tick and 50 ms three.  The product
// is formed in 64 bits, so that a long sleep never wraps round to a short
// one; a delay beyond what taskDelay can take is cut to its largest.
void Sleep(uint32_t milliseconds);

// The ticks Sleep delays for that many milliseconds.
int32_t sleepTicks(uint32_t milliseconds);

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_SLEEP_H
