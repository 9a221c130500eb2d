// The modification time of a stat'ed file as the path operations answer it.
// Internal to the path unit.
#ifndef VKSUTILS_FOUNDATION_OSDEP_FILE_TIME_H
#define VKSUTILS_FOUNDATION_OSDEP_FILE_TIME_H

#include <stdint.h>
#include <sys/stat.h>
#include <time.h>

#include "foundation/osdep/timestamp128.h"

// The host's time_t must hold times after 2038 (the build asks for 64 bits
// everywhere), or the times would be wrong for them.
static_assert(sizeof(time_t) >= 8, "file times need a 64-bit time_t");

namespace zq {
namespace vyn {
namespace osdep {
namespace path_detail {

// Whole seconds from the host's full time_t: a file dated after 2038 gets
// its true time.  A time too late for the 64-bit whole part (which no file
// system records) is held at the latest one.
inline Timestamp128 modificationTime(const struct stat& info) {
    int64_t seconds;
    if (__builtin_add_overflow(static_cast<int64_t>(info.st_mtime),
                               Timestamp128::k_UnixEpochSeconds, &seconds)) {
        seconds = INT64_MAX;
    }
    return Timestamp128{seconds, 0};
}

}  // namespace path_detail
}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_FILE_TIME_H
