// Faults of the platform's file calls.  The platform keeps one table of the
// calls it makes (zqrt/zqrt_fs.h), whose entries a test may replace one by
// one and reset; these are the replacements that the tests of the saves,
// the readers and the registrar share, and the two helpers that install a
// replacement and reach the host's own call behind it.  A replacement stays
// until zqrtResetSyscalls(), which every TempRoot also calls when it goes.
#ifndef VKS_TESTS_SUPPORT_FILE_CALL_FAULTS_H
#define VKS_TESTS_SUPPORT_FILE_CALL_FAULTS_H

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include "zqrt/zqrt_fs.h"

namespace vks_test {

// Replaces the platform's entry of that name (a function of the host call's
// own type).
template <typename Function>
void replaceSyscall(const char* name, Function function) {
    ASSERT_EQ(zqrtSetSyscall(name, reinterpret_cast<zqrtSyscallPtr>(function)), 0) << name;
}

// The host's own function behind an entry, for a replacement to forward to.
template <typename Function>
Function hostSyscall(const char* name) {
    return reinterpret_cast<Function>(zqrtGetSyscall(name));
}

// Calls that fail at once with the error number Error and do nothing, as a
// read-only, full or failing file system answers them.
template <int Error>
int refusedRename(const char*, const char*) {
    errno = Error;
    return -1;
}

template <int Error>
int failingFsync(int) {
    errno = Error;
    return -1;
}

template <int Error>
ssize_t failingWrite(int, const void*, size_t) {
    errno = Error;
    return -1;
}

template <int Error>
int failingUnlink(const char*) {
    errno = Error;
    return -1;
}

// A write that stores nothing and reports no error.
inline ssize_t writeStoresNothing(int, const void*, size_t) { return 0; }

// A close that closes the file and still reports EIO, as a lost write-back
// does.
inline int failingClose(int fd) {
    hostSyscall<int (*)(int)>("close")(fd);
    errno = EIO;
    return -1;
}

// access as a user without the right to write answers it: EACCES for every
// question that asks for W_OK, the host's answer for any other.  Tests may
// run as root, for whom every file is writable.
inline int refuseWriteAccess(const char* path, int mode) {
    if ((mode & W_OK) != 0) {
        errno = EACCES;
        return -1;
    }
    return hostSyscall<int (*)(const char*, int)>("access")(path, mode);
}

// A file system mounted read-only, as the kernel answers it: everything may
// be read, and every call that would change a file or a name answers EROFS.
// Installed until zqrtResetSyscalls().
void installReadOnlyFileSystem();

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_FILE_CALL_FAULTS_H
