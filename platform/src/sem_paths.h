// Where the files of named semaphores live on the host, and what their names
// begin with.
#ifndef ZQRT_SRC_SEM_PATHS_H
#define ZQRT_SRC_SEM_PATHS_H

#include <stddef.h>
#include <stdio.h>
#include <string.h>

namespace zqrt {

constexpr char k_semDirectory[] = "/dev/shm";

// The part of a host name, behind its leading slash, that says its root and
// architecture: "zqrt-", 8 hex digits and "-".  Files made on the way to a
// semaphore carry it after a dot, so that whatever a root's processes leave
// can be found by it.
constexpr size_t k_rootPrefixLength = 14;

// Writes the host path of the file of a host name; false when it does not
// fit.
inline bool semPath(const char* hostName, char* out, size_t size) {
    // Every lock open asks, and formatting costs more than the copy.
    const size_t directory = sizeof k_semDirectory - 1;
    const size_t name = strlen(hostName);
    if (directory + name >= size) return false;
    memcpy(out, k_semDirectory, directory);
    memcpy(out + directory, hostName, name + 1);
    return true;
}

}  // namespace zqrt

#endif  // ZQRT_SRC_SEM_PATHS_H
