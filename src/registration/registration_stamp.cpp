#include "registration/registration_stamp.h"

#include <stdio.h>
#include <time.h>

#include "foundation/c_numbers.h"

namespace vks_registration {

namespace {

// Seconds from 1601-01-01 to 1904-01-01, the origin of Timestamp128.
constexpr uint64_t k_SecondsFrom1601To1904 = 9561628800u;
constexpr uint64_t k_IntervalsPerSecond = 10000000u;

bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" conversion: white space, a sign, decimal digits, saturated as the
// board's strtol does.  False when no digit follows.
bool scanNumber(const char*& cursor, int32_t& value) {
    const char* p = cursor;
    while (isScanSpace(*p)) ++p;
    const char* end = p;
    value = zq::vyn::strtol32(p, &end, 10);
    if (end == p) return false;
    cursor = end;
    return true;
}

}  // namespace

RegistrationStamp stampOf(const zq::vyn::osdep::Timestamp128& time) {
    // The last-write time holds whole seconds; the fraction plays no part.
    const uint64_t seconds = static_cast<uint64_t>(time.seconds) + k_SecondsFrom1601To1904;
    const uint64_t intervals = seconds * k_IntervalsPerSecond;
    return RegistrationStamp{static_cast<int32_t>(static_cast<uint32_t>(intervals)),
                             static_cast<int32_t>(static_cast<uint32_t>(intervals >> 32))};
}

void formatStamp(const RegistrationStamp& stamp, char* buffer, uint32_t size) {
    snprintf(buffer, size, "%d %d", static_cast<int>(stamp.low), static_cast<int>(stamp.high));
}

bool storedStampMatches(const char* stored, const RegistrationStamp& stamp) {
    if (stored == nullptr) return true;
    const char* cursor = stored;
    int32_t low = 0;
    if (!scanNumber(cursor, low)) return true;
    if (low != stamp.low) return false;
    int32_t high = 0;
    if (!scanNumber(cursor, high)) return true;
    return high == stamp.high;
}

bool stampIsSettled(const zq::vyn::osdep::Timestamp128& lastWrite, int64_t readSecond) {
    // The no-time value is older than any second; a clock that could not be
    // read (INT64_MIN) settles nothing.
    if (readSecond < INT64_MIN + k_FileTimeTolerance) return false;
    return lastWrite.seconds < readSecond - k_FileTimeTolerance;
}

int64_t currentSecond() {
    struct timespec now;
    // Without a clock, no file is taken for settled.
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return INT64_MIN;
    return static_cast<int64_t>(now.tv_sec) + zq::vyn::osdep::Timestamp128::k_UnixEpochSeconds;
}

}  // namespace vks_registration
