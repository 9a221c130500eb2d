#include "write_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "module_trace.h"
#include "zqrt/zqrt_fs.h"

namespace vkstool {

namespace {

using OpenCall = int (*)(const char*, int, mode_t);
using WriteCall = ssize_t (*)(int, const void*, size_t);
using DescriptorCall = int (*)(int);
using RenameCall = int (*)(const char*, const char*);
using AccessCall = int (*)(const char*, int);
using ChownCall = int (*)(int, uid_t, gid_t);

std::mutex s_lock;
std::map<int, std::string> s_openFiles;
WriteRefusal s_last;

template <typename Call>
Call host(const char* name) {
    return reinterpret_cast<Call>(zqrtGetSyscall(name));
}

std::string pathOf(int fd) {
    const auto found = s_openFiles.find(fd);
    return found == s_openFiles.end() ? std::string() : found->second;
}

void refuse(const char* call, const std::string& path, int cause) {
    s_last = WriteRefusal{call, path, cause};
}

// Forwards to the tool's answer of the trace-control file, which this watch
// replaces in the table.
int watchedOpen(const char* path, int flags, mode_t mode) {
    const int fd = openAsTheModuleSees(path, flags, mode);
    const int cause = errno;
    const bool writes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (fd >= 0 && writes) s_openFiles[fd] = path;
        // A temporary name already taken is tried again, not refused.
        if (fd < 0 && writes && cause != EEXIST) refuse("open", path, cause);
    }
    errno = cause;
    return fd;
}

int watchedClose(int fd) {
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_openFiles.erase(fd);
    }
    return host<DescriptorCall>("close")(fd);
}

ssize_t watchedWrite(int fd, const void* buffer, size_t count) {
    const ssize_t written = host<WriteCall>("write")(fd, buffer, count);
    const int cause = errno;
    if (written < 0 || static_cast<size_t>(written) < count) {
        std::lock_guard<std::mutex> guard(s_lock);
        // A short write is how a full disk first shows; the next write
        // answers ENOSPC, which is the reason kept.
        if (written < 0) refuse("write", pathOf(fd), cause);
    }
    errno = cause;
    return written;
}

// Keeps the refusal of a call on the descriptor fd, whose answer was
// result, and passes the answer on.
int noteDescriptorCall(const char* call, int fd, int result) {
    const int cause = errno;
    if (result != 0) {
        std::lock_guard<std::mutex> guard(s_lock);
        refuse(call, pathOf(fd), cause);
    }
    errno = cause;
    return result;
}

int watchedFsync(int fd) { return noteDescriptorCall("fsync", fd, host<DescriptorCall>("fsync")(fd)); }

// Root gives each file it saves to the owner of the file it replaces; a
// file system that refuses is why the save failed.
int watchedFchown(int fd, uid_t user, gid_t group) {
    return noteDescriptorCall("fchown", fd, host<ChownCall>("fchown")(fd, user, group));
}

int watchedRename(const char* from, const char* to) {
    const int result = host<RenameCall>("rename")(from, to);
    const int cause = errno;
    if (result != 0) {
        std::lock_guard<std::mutex> guard(s_lock);
        refuse("rename", to, cause);
    }
    errno = cause;
    return result;
}

int watchedAccess(const char* path, int mode) {
    const int result = host<AccessCall>("access")(path, mode);
    const int cause = errno;
    // Only a refused write access is a refusal; a missing file is a question.
    if (result != 0 && (mode & W_OK) != 0 && cause != ENOENT) {
        std::lock_guard<std::mutex> guard(s_lock);
        refuse("access", path, cause);
    }
    errno = cause;
    return result;
}

}  // namespace

void watchWrites() {
    zqrtSetSyscall("open", reinterpret_cast<zqrtSyscallPtr>(&watchedOpen));
    zqrtSetSyscall("close", reinterpret_cast<zqrtSyscallPtr>(&watchedClose));
    zqrtSetSyscall("write", reinterpret_cast<zqrtSyscallPtr>(&watchedWrite));
    zqrtSetSyscall("fsync", reinterpret_cast<zqrtSyscallPtr>(&watchedFsync));
    zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(&watchedRename));
    zqrtSetSyscall("fchown", reinterpret_cast<zqrtSyscallPtr>(&watchedFchown));
    zqrtSetSyscall("access", reinterpret_cast<zqrtSyscallPtr>(&watchedAccess));
}

WriteRefusal lastRefusal() {
    std::lock_guard<std::mutex> guard(s_lock);
    return s_last;
}

void forgetRefusals() {
    std::lock_guard<std::mutex> guard(s_lock);
    s_last = WriteRefusal{};
}

}  // namespace vkstool
