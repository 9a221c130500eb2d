/*
 * Counts file calls by putting its own entries for open, rename and write into the platform's
 * table. Each entry updates one shared set of counts and then forwards its arguments to the
 * function looked up under the same name, whose result it returns unchanged.
 */
#include "file_call_ledger.h"

#include <string.h>
#include <sys/types.h>

#include "zqrt/zqrt_fs.h"

namespace construction_bench {

namespace {

FileCalls s_calls;

bool namesRegistrationFile(const char* path) {
    const char* leaf = strrchr(path, '/');
    // A path without a slash is compared whole.
    return strcmp(leaf != nullptr ? leaf + 1 : path, "vks.vkr") == 0;
}

int countingOpen(const char* path, int flags, mode_t mode) {
    if (namesRegistrationFile(path)) ++s_calls.registrationOpens;
    using Open = int (*)(const char*, int, mode_t);
    return reinterpret_cast<Open>(zqrtGetSyscall("open"))(path, flags, mode);
}

int countingRename(const char* from, const char* to) {
    if (namesRegistrationFile(to)) ++s_calls.registrationReplacements;
    using Rename = int (*)(const char*, const char*);
    return reinterpret_cast<Rename>(zqrtGetSyscall("rename"))(from, to);
}

ssize_t countingWrite(int fd, const void* bytes, size_t count) {
    // Adds the requested size before the call, so a short or failed write still counts in full.
    s_calls.bytesWritten += static_cast<int64_t>(count);
    using Write = ssize_t (*)(int, const void*, size_t);
    return reinterpret_cast<Write>(zqrtGetSyscall("write"))(fd, bytes, count);
}

}  // namespace

void startCounting() {
    s_calls = FileCalls{};
    zqrtSetSyscall("open", reinterpret_cast<zqrtSyscallPtr>(countingOpen));
    zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(countingRename));
    zqrtSetSyscall("write", reinterpret_cast<zqrtSyscallPtr>(countingWrite));
}

// Leaves the counts as they are; only the next start clears them.
void stopCounting() { zqrtResetSyscalls(); }

FileCalls counted() { return s_calls; }

}  // namespace construction_bench
