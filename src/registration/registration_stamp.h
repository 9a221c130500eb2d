// The time stamp recorded for a product registration file in section
// "Registration": its modification time as the number T of 100-nanosecond
// intervals since 1601-01-01 00:00:00 UTC, written "%d %d" as the low and
// then the high 32 bits of T, each as a signed number.  A file last modified
// at 1970-01-01 00:00:00 UTC gives "-717324288 27111902".
#ifndef VKSUTILS_REGISTRATION_REGISTRATION_STAMP_H
#define VKSUTILS_REGISTRATION_REGISTRATION_STAMP_H

#include <stdint.h>

#include "foundation/osdep/timestamp128.h"

namespace vks_registration {

struct RegistrationStamp {
    int32_t low;
    int32_t high;
};

// The stamp of a modification time.  The arithmetic wraps modulo 2^64, so
// every time gives a value, the no-time value of a file that cannot be
// stat'ed included, and the same time always gives the same stamp.
RegistrationStamp stampOf(const zq::vyn::osdep::Timestamp128& time);

// "%d %d" of the stamp into buffer (at least 24 bytes hold any stamp).
void formatStamp(const RegistrationStamp& stamp, char* buffer, uint32_t size);

// Whether a stored value names the same stamp.  The value is read as "%d %d"
// would read it, on the 32-bit board: a number that cannot be read, an empty
// value included, counts as equal, so a value holding only the low number is
// compared on the low number only.
bool storedStampMatches(const char* stored, const RegistrationStamp& stamp);

// Whether a stamp of lastWrite can tell the file's next change apart.  The
// stamp holds whole seconds, so a file changed again within the second of
// its stamp would look unchanged for good, as version-control tools find of
// racily clean files; so would a file dated ahead of the clock (a board
// whose clock is behind, files unpacked from another machine) changed again
// before the clock passes its date.  A file is settled when its time is
// older than the second in which the merge started reading it (readSecond,
// from currentSecond) by more than k_FileTimeTolerance: file systems that
// keep times in steps of two seconds, and file clocks that trail the
// system's by a tick, leave a later change with a time up to that far
// behind the clock.  A file that is not settled has its MD5 digest recorded
// in "RegistrationDigest" beside its stamp; while that entry is there, the
// digest decides whether the file changed, and the entry goes once the file
// has settled.
constexpr int64_t k_FileTimeTolerance = 2;
bool stampIsSettled(const zq::vyn::osdep::Timestamp128& lastWrite, int64_t readSecond);

// The current second on the system's clock, in the whole seconds since
// 1904-01-01 00:00:00 UTC that file times are given in.
int64_t currentSecond();

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_REGISTRATION_STAMP_H
