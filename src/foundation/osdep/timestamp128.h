// A point in time as 128-bit signed fixed-point seconds since 1904-01-01
// 00:00:00 UTC: a signed 64-bit count of whole seconds, then an unsigned
// 64-bit binary fraction of a second.  The registrar compares the
// modification times of registration files in this form.
//
// The two halves are kept as they are, rather than as one number, because
// the 32-bit target has no 128-bit integer: ordering compares the whole part
// as signed and then the fraction as unsigned, which is the order of the
// 128-bit number.
#ifndef VKSUTILS_FOUNDATION_OSDEP_TIMESTAMP128_H
#define VKSUTILS_FOUNDATION_OSDEP_TIMESTAMP128_H

#include <stdint.h>

namespace zq {
namespace vyn {
namespace osdep {

struct Timestamp128 {
    int64_t seconds;    // whole seconds since 1904-01-01 00:00:00 UTC
    uint64_t fraction;  // binary fraction of a second

    // Seconds from 1904-01-01 to 1970-01-01 00:00:00 UTC.
    static constexpr int64_t k_UnixEpochSeconds = 2082844800;

    // The value that stands for "no time": the most negative whole part and
    // a zero fraction.
    static constexpr Timestamp128 noTime() { return Timestamp128{INT64_MIN, 0}; }
    constexpr bool isNoTime() const { return seconds == INT64_MIN && fraction == 0; }
};

constexpr bool operator==(const Timestamp128& a, const Timestamp128& b) {
    return a.seconds == b.seconds && a.fraction == b.fraction;
}
constexpr bool operator!=(const Timestamp128& a, const Timestamp128& b) { return !(a == b); }
constexpr bool operator<(const Timestamp128& a, const Timestamp128& b) {
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.fraction < b.fraction);
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_TIMESTAMP128_H
