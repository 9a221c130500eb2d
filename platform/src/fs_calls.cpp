// The stand-in's file calls: each maps its paths and then calls the host
// through the fault-injection table, never directly, so that a test can make
// any single call fail; then it tells a host program's observers how the
// call answered (zqrt/zqrt_host.h).

#include "zqrt/zqrt_fs.h"

#include "host_hooks.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

// Sends file calls through a table of replaceable function pointers. Calls that take a path map it
// first and fail without reaching the table when the mapping fails; calls on descriptors and
// streams go straight to their entry. zqrtGetcwd works the other way round and strips the root
// from the host's answer with this function. The directory sync and the variadic print and scan
// calls are built on other wrappers, so a replacement of "fsync" or "vfprintf" reaches them too.
// The entries are atomic, so they can be exchanged while other threads make calls.
extern "C" char* zqrtStripRoot(char* hostPath);

namespace {

// The host's own calls, given the plain signatures the table stores.
int hostOpen(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

// host keeps the real function as the value to go back to; current is the one that gets called.
struct Syscall {
    const char* name;
    zqrtSyscallPtr host;
    std::atomic<zqrtSyscallPtr> current;
};

// The table is laid out by hand, one call a line: a formatter reads the
// macro's braces as blocks and packs the rows.
// clang-format off
#define ZQRT_SYSCALL(name, function) \
    { name, reinterpret_cast<zqrtSyscallPtr>(function), {reinterpret_cast<zqrtSyscallPtr>(function)} }

enum SyscallIndex {
    k_open, k_close, k_read, k_write, k_lseek, k_fsync, k_ftruncate, k_fstat, k_fchmod,
    k_fchown, k_stat, k_access, k_rename, k_unlink, k_mkdir, k_rmdir, k_opendir, k_readdir,
    k_closedir, k_getcwd, k_chdir, k_fopen, k_fclose, k_fread, k_fwrite, k_fflush, k_geteuid,
    k_fstatat, k_syscallCount
};

// Order matches SyscallIndex.
Syscall s_syscalls[k_syscallCount] = {
    ZQRT_SYSCALL("open", hostOpen),
    ZQRT_SYSCALL("close", close),
    ZQRT_SYSCALL("read", read),
    ZQRT_SYSCALL("write", write),
    ZQRT_SYSCALL("lseek", lseek),
    ZQRT_SYSCALL("fsync", fsync),
    ZQRT_SYSCALL("ftruncate", ftruncate),
    ZQRT_SYSCALL("fstat", fstat),
    ZQRT_SYSCALL("fchmod", fchmod),
    ZQRT_SYSCALL("fchown", fchown),
    ZQRT_SYSCALL("stat", stat),
    ZQRT_SYSCALL("access", access),
    ZQRT_SYSCALL("rename", rename),
    ZQRT_SYSCALL("unlink", unlink),
    ZQRT_SYSCALL("mkdir", mkdir),
    ZQRT_SYSCALL("rmdir", rmdir),
    ZQRT_SYSCALL("opendir", opendir),
    ZQRT_SYSCALL("readdir", readdir),
    ZQRT_SYSCALL("closedir", closedir),
    ZQRT_SYSCALL("getcwd", getcwd),
    ZQRT_SYSCALL("chdir", chdir),
    ZQRT_SYSCALL("fopen", fopen),
    ZQRT_SYSCALL("fclose", fclose),
    ZQRT_SYSCALL("fread", fread),
    ZQRT_SYSCALL("fwrite", fwrite),
    ZQRT_SYSCALL("fflush", fflush),
    ZQRT_SYSCALL("geteuid", geteuid),
    ZQRT_SYSCALL("fstatat", fstatat),
};
// clang-format on

template <typename Function>
Function entry(SyscallIndex index) {
    return reinterpret_cast<Function>(s_syscalls[index].current.load(std::memory_order_acquire));
}

// Names are the host's, such as "open", not "zqrtOpen", and must match exactly.
Syscall* findSyscall(const char* name) {
    if (name == nullptr) return nullptr;
    for (Syscall& call : s_syscalls) {
        if (strcmp(call.name, name) == 0) return &call;
    }
    return nullptr;
}

// A host path on the stack for the length of one call.
struct HostPath {
    char text[ZQRT_HOST_PATH_MAX];
    bool ok;
    // The initialiser of ok also fills text. When ok is false, text is not to be used, and the
    // wrappers return failure with the errno the mapping left.
    explicit HostPath(const char* target) : ok(zqrtHostPath(target, text, sizeof text) == 0) {}
};

// Tells the observers, if any, how a call answered; errno stays the call's.
void report(SyscallIndex index, long long result, bool failed, const char* path = nullptr,
            int fd = -1, int flags = 0, size_t count = 0, const char* toPath = nullptr) {
    if (!zqrtObserving()) return;
    const zqrtFileCall call{
        s_syscalls[index].name, path, toPath, fd, flags, count, result, failed ? 1 : 0,
        failed ? errno : 0};
    zqrtReportFileCall(call);
}

// The calls that answer 0 or -1 on one descriptor or one path.
int onDescriptor(SyscallIndex index, int fd, int result) {
    report(index, result, result != 0, nullptr, fd);
    return result;
}

int onPath(SyscallIndex index, const HostPath& host, int result) {
    report(index, result, result != 0, host.text);
    return result;
}

// A stream's descriptor, looked up only for the observers.
int descriptorOf(FILE* stream) {
    return zqrtObserving() && stream != nullptr ? fileno(stream) : -1;
}

}  // namespace

extern "C" {

// A null function puts the host's own call back. An unknown name answers -1 and leaves errno
// alone.
int zqrtSetSyscall(const char* name, zqrtSyscallPtr function) {
    Syscall* call = findSyscall(name);
    if (call == nullptr) return -1;
    call->current.store(function ? function : call->host, std::memory_order_release);
    return 0;
}

zqrtSyscallPtr zqrtGetSyscall(const char* name) {
    Syscall* call = findSyscall(name);
    // Answers the host's function even while a replacement is installed, so a replacement can
    // forward to it without calling itself.
    return call ? call->host : nullptr;
}

void zqrtResetSyscalls(void) {
    // Entries are restored one by one, so a thread making calls meanwhile may meet a mix of
    // replaced and host functions.
    for (Syscall& call : s_syscalls) call.current.store(call.host, std::memory_order_release);
}

int zqrtOpen(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    HostPath host(path);
    if (!host.ok) return -1;
    int fd = -1;
    const bool readOnly = (flags & O_ACCMODE) == O_RDONLY && (flags & (O_CREAT | O_TRUNC)) == 0;
    if (!readOnly || !zqrtAnsweredOpen(host.text, flags, &fd))
        fd = entry<int (*)(const char*, int, mode_t)>(k_open)(host.text, flags, mode);
    report(k_open, fd, fd < 0, host.text, fd, flags);
    return fd;
}

int zqrtClose(int fd) {
    const int result = entry<int (*)(int)>(k_close)(fd);
    report(k_close, result, result != 0, nullptr, fd);
    return result;
}

ssize_t zqrtRead(int fd, void* buffer, size_t count) {
    const ssize_t result = entry<ssize_t (*)(int, void*, size_t)>(k_read)(fd, buffer, count);
    report(k_read, result, result < 0, nullptr, fd, 0, count);
    return result;
}

ssize_t zqrtWrite(int fd, const void* buffer, size_t count) {
    const ssize_t result = entry<ssize_t (*)(int, const void*, size_t)>(k_write)(fd, buffer, count);
    report(k_write, result, result < 0, nullptr, fd, 0, count);
    return result;
}

off_t zqrtLseek(int fd, off_t offset, int whence) {
    const off_t result = entry<off_t (*)(int, off_t, int)>(k_lseek)(fd, offset, whence);
    report(k_lseek, result, result < 0, nullptr, fd);
    return result;
}

int zqrtFsync(int fd) { return onDescriptor(k_fsync, fd, entry<int (*)(int)>(k_fsync)(fd)); }

int zqrtFtruncate(int fd, off_t length) {
    return onDescriptor(k_ftruncate, fd, entry<int (*)(int, off_t)>(k_ftruncate)(fd, length));
}

int zqrtFstat(int fd, struct stat* info) {
    return onDescriptor(k_fstat, fd, entry<int (*)(int, struct stat*)>(k_fstat)(fd, info));
}

int zqrtFchmod(int fd, mode_t mode) {
    return onDescriptor(k_fchmod, fd, entry<int (*)(int, mode_t)>(k_fchmod)(fd, mode));
}

int zqrtFchown(int fd, uid_t owner, gid_t group) {
    return onDescriptor(k_fchown, fd,
                        entry<int (*)(int, uid_t, gid_t)>(k_fchown)(fd, owner, group));
}

uid_t zqrtGeteuid(void) {
    const uid_t result = entry<uid_t (*)(void)>(k_geteuid)();
    report(k_geteuid, result, false);
    return result;
}

int zqrtStat(const char* path, struct stat* info) {
    HostPath host(path);
    if (!host.ok) return -1;
    return onPath(k_stat, host, entry<int (*)(const char*, struct stat*)>(k_stat)(host.text, info));
}

int zqrtAccess(const char* path, int mode) {
    HostPath host(path);
    if (!host.ok) return -1;
    const int result = entry<int (*)(const char*, int)>(k_access)(host.text, mode);
    report(k_access, result, result != 0, host.text, -1, mode);
    return result;
}

int zqrtRename(const char* from, const char* to) {
    HostPath hostFrom(from);
    HostPath hostTo(to);
    if (!hostFrom.ok || !hostTo.ok) return -1;
    const int result =
        entry<int (*)(const char*, const char*)>(k_rename)(hostFrom.text, hostTo.text);
    report(k_rename, result, result != 0, hostFrom.text, -1, 0, 0, hostTo.text);
    return result;
}

int zqrtUnlink(const char* path) {
    HostPath host(path);
    if (!host.ok) return -1;
    return onPath(k_unlink, host, entry<int (*)(const char*)>(k_unlink)(host.text));
}

int zqrtMkdir(const char* path, mode_t mode) {
    HostPath host(path);
    if (!host.ok) return -1;
    return onPath(k_mkdir, host, entry<int (*)(const char*, mode_t)>(k_mkdir)(host.text, mode));
}

int zqrtRmdir(const char* path) {
    HostPath host(path);
    if (!host.ok) return -1;
    return onPath(k_rmdir, host, entry<int (*)(const char*)>(k_rmdir)(host.text));
}

DIR* zqrtOpendir(const char* path) {
    HostPath host(path);
    if (!host.ok) return nullptr;
    DIR* result = entry<DIR* (*)(const char*)>(k_opendir)(host.text);
    report(k_opendir, result != nullptr, result == nullptr, host.text);
    return result;
}

struct dirent* zqrtReaddir(DIR* directory) {
    // The end of the entries is no failure: readdir tells them apart by
    // errno alone.
    const int before = errno;
    errno = 0;
    struct dirent* result = entry<struct dirent* (*)(DIR*)>(k_readdir)(directory);
    const bool failed = result == nullptr && errno != 0;
    if (!failed) errno = before;
    report(k_readdir, result != nullptr, failed);
    return result;
}

int zqrtClosedir(DIR* directory) {
    const int result = entry<int (*)(DIR*)>(k_closedir)(directory);
    report(k_closedir, result, result != 0);
    return result;
}

int zqrtFstatat(int directoryFd, const char* path, struct stat* info, int flags) {
    using Fstatat = int (*)(int, const char*, struct stat*, int);
    if (path != nullptr && path[0] != '/') {
        // Relative to the descriptor's directory, which the mapping placed
        // already: the name is passed as it is.
        const int result = entry<Fstatat>(k_fstatat)(directoryFd, path, info, flags);
        report(k_fstatat, result, result != 0, path, directoryFd, flags);
        return result;
    }
    HostPath host(path);
    if (!host.ok) return -1;
    const int result = entry<Fstatat>(k_fstatat)(directoryFd, host.text, info, flags);
    report(k_fstatat, result, result != 0, host.text, directoryFd, flags);
    return result;
}

char* zqrtGetcwd(char* buffer, size_t size) {
    char* result = entry<char* (*)(char*, size_t)>(k_getcwd)(buffer, size);
    report(k_getcwd, result != nullptr, result == nullptr, result);
    return result ? zqrtStripRoot(result) : nullptr;
}

int zqrtChdir(const char* path) {
    HostPath host(path);
    if (!host.ok) return -1;
    return onPath(k_chdir, host, entry<int (*)(const char*)>(k_chdir)(host.text));
}

// Flushes the directory itself, which is what makes a new, renamed or removed entry durable;
// syncing a file does not promise that for its name.
int zqrtSyncDirectory(const char* path) {
    int fd = zqrtOpen(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -1;
    int result = zqrtFsync(fd);
    // Closing may overwrite errno, so the value from the sync is kept across it. The result of the
    // close is ignored.
    int saved = errno;
    zqrtClose(fd);
    errno = saved;
    return result;
}

FILE* zqrtFopen(const char* path, const char* mode) {
    HostPath host(path);
    if (!host.ok) return nullptr;
    FILE* result = nullptr;
    const bool readOnly = mode != nullptr && mode[0] == 'r' && strchr(mode, '+') == nullptr;
    if (!readOnly || !zqrtAnsweredFopen(host.text, &result))
        result = entry<FILE* (*)(const char*, const char*)>(k_fopen)(host.text, mode);
    report(k_fopen, result != nullptr, result == nullptr, host.text, result ? fileno(result) : -1);
    return result;
}

int zqrtFclose(FILE* stream) {
    const int fd = descriptorOf(stream);
    const int result = entry<int (*)(FILE*)>(k_fclose)(stream);
    report(k_fclose, result, result != 0, nullptr, fd);
    return result;
}

size_t zqrtFread(void* buffer, size_t size, size_t count, FILE* stream) {
    const size_t result =
        entry<size_t (*)(void*, size_t, size_t, FILE*)>(k_fread)(buffer, size, count, stream);
    report(k_fread, static_cast<long long>(result), result < count && ferror(stream), nullptr,
           descriptorOf(stream), 0, size * count);
    return result;
}

size_t zqrtFwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    const size_t result = entry<size_t (*)(const void*, size_t, size_t, FILE*)>(k_fwrite)(
        buffer, size, count, stream);
    report(k_fwrite, static_cast<long long>(result), result < count, nullptr, descriptorOf(stream),
           0, size * count);
    return result;
}

int zqrtFflush(FILE* stream) {
    const int result = entry<int (*)(FILE*)>(k_fflush)(stream);
    report(k_fflush, result, result != 0, nullptr, descriptorOf(stream));
    return result;
}

}  // extern "C"
