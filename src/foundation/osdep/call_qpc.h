// The high-resolution counter (zqTimestamp64) in the units that time-based
// GUIDs count: 100 nanoseconds.
#ifndef VKSUTILS_FOUNDATION_OSDEP_CALL_QPC_H
#define VKSUTILS_FOUNDATION_OSDEP_CALL_QPC_H

#include <stdint.h>

namespace zq {
namespace vyn {
namespace osdep {

class CallQPC {
public:
    // Nanoseconds in one unit of the readings asked for.
    static constexpr uint64_t k_FILETIME = 100;
    // Units per second.
    static constexpr uint64_t k_UnitsPerSecond = 1000000000 / k_FILETIME;

    // A counter of frequency ticks per second; 0 reads as if the counter
    // already counted in units.
    explicit CallQPC(uint64_t frequency = 0) noexcept;

    uint64_t frequency() const noexcept { return m_frequency; }

    // floor(ticks × 10,000,000 / frequency), exact for every pair whose
    // result fits 64 bits, in 64-bit arithmetic only (the 32-bit PowerPC
    // has no wider integers).
    uint64_t toUnits(uint64_t ticks) const noexcept;
    static uint64_t toUnits(uint64_t ticks, uint64_t frequency) noexcept;

    // The current reading of zqTimestamp64, in units.
    uint64_t now() const noexcept;

private:
    uint64_t m_frequency;
    // When the frequency is a whole multiple of k_UnitsPerSecond (as on
    // every counter of round megahertz), the ticks of one unit, so that a
    // reading costs one division; otherwise 0.
    uint64_t m_ticksPerUnit;
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_CALL_QPC_H
