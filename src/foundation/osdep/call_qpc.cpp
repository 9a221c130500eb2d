#include "foundation/osdep/call_qpc.h"

#include "zqrt/zqrt_timestamp.h"

namespace zq {
namespace vyn {
namespace osdep {

namespace {

// floor((r × k) / f) for r < f and k < 2^32, whatever the size of f: the
// 96-bit product is formed in two 64-bit halves and divided by shifting and
// subtracting.  The quotient is below k, and each step's remainder stays
// below f, so one carry bit is all that can spill out of 64 bits.
uint64_t scaleFraction(uint64_t r, uint64_t k, uint64_t f) {
    if (r <= UINT64_MAX / k) return r * k / f;
    const uint64_t high32 = (r >> 32) * k;         // below 2^64
    const uint64_t low32 = (r & 0xFFFFFFFFu) * k;  // below 2^64
    uint64_t lo = low32 + (high32 << 32);
    uint64_t hi = (high32 >> 32) + (lo < low32 ? 1 : 0);
    // hi < f because the quotient fits 64 bits; it is the first remainder.
    uint64_t remainder = hi;
    uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((lo >> bit) & 1u);
        if (carry || remainder >= f) {
            remainder -= f;
            quotient |= uint64_t(1) << bit;
        }
    }
    return quotient;
}

}  // namespace

CallQPC::CallQPC(uint64_t frequency) noexcept
    : m_frequency(frequency),
      m_ticksPerUnit(
          frequency != 0 && frequency % k_UnitsPerSecond == 0 ? frequency / k_UnitsPerSecond : 0) {}

uint64_t CallQPC::toUnits(uint64_t ticks, uint64_t frequency) noexcept {
    if (frequency == 0) return ticks;
    // ticks = whole × frequency + part; whole seconds scale exactly.
    const uint64_t whole = ticks / frequency;
    const uint64_t part = ticks % frequency;
    return whole * k_UnitsPerSecond + scaleFraction(part, k_UnitsPerSecond, frequency);
}

uint64_t CallQPC::toUnits(uint64_t ticks) const noexcept {
    if (m_ticksPerUnit != 0) return ticks / m_ticksPerUnit;
    return toUnits(ticks, m_frequency);
}

uint64_t CallQPC::now() const noexcept { return toUnits(zqTimestamp64()); }

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
