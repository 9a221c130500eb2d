// Where the files of named semaphores live on the host, and what their names
// begin with.
#ifndef ZQRT_SRC_SEM_PATHS_H
#define ZQRT_SRC_SEM_PATHS_H

#include <stddef.h>

namespace zqrt {

constexpr char k_semDirectory[] = "/dev/shm";

// The part of a host name, behind its leading slash, that says its root and
// architecture: "zqrt-", 8 hex digits and "-".  Files made on the way to a
// semaphore carry it after a dot, so that whatever a root's processes leave
// can be found by it.
constexpr size_t k_rootPrefixLength = 14;

}  // namespace zqrt

#endif  // ZQRT_SRC_SEM_PATHS_H
