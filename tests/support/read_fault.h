// A file whose read fails part way, through the platform's file-call table:
// the first descriptor opened for reading on a path that ends with a given
// name hands out at most a given number of bytes, and its next read fails
// with EIO, as a bad sector would.  Later opens of that name, and every
// other file, read normally, so a second look at the file finds it whole.
#ifndef VKS_TESTS_SUPPORT_READ_FAULT_H
#define VKS_TESTS_SUPPORT_READ_FAULT_H

#include <errno.h>
#include <fcntl.h>
#include <sys/types.h>

#include <string>

#include "zqrt/zqrt_fs.h"

namespace vks_test {

class ReadFailingPartWay {
public:
    ReadFailingPartWay(const std::string& nameSuffix, size_t bytesBeforeFailure) {
        s_suffix = nameSuffix;
        s_left = bytesBeforeFailure;
        s_fd = -1;
        s_used = false;
        zqrtSetSyscall("open", reinterpret_cast<zqrtSyscallPtr>(&open));
        zqrtSetSyscall("read", reinterpret_cast<zqrtSyscallPtr>(&read));
    }
    ~ReadFailingPartWay() {
        zqrtSetSyscall("open", nullptr);
        zqrtSetSyscall("read", nullptr);
    }
    ReadFailingPartWay(const ReadFailingPartWay&) = delete;
    ReadFailingPartWay& operator=(const ReadFailingPartWay&) = delete;

    // Whether the failure has happened.
    static bool struck() { return s_used && s_fd == -1; }

private:
    static int open(const char* path, int flags, mode_t mode) {
        const int fd = reinterpret_cast<int (*)(const char*, int, mode_t)>(zqrtGetSyscall("open"))(
            path, flags, mode);
        const std::string p(path);
        if (!s_used && fd >= 0 && (flags & O_ACCMODE) == O_RDONLY && p.size() >= s_suffix.size() &&
            p.compare(p.size() - s_suffix.size(), s_suffix.size(), s_suffix) == 0) {
            s_fd = fd;
            s_used = true;
        }
        return fd;
    }

    static ssize_t read(int fd, void* buffer, size_t count) {
        auto host = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(zqrtGetSyscall("read"));
        if (fd != s_fd) return host(fd, buffer, count);
        if (s_left == 0) {
            s_fd = -1;
            errno = EIO;
            return -1;
        }
        const ssize_t got = host(fd, buffer, count < s_left ? count : s_left);
        if (got > 0) s_left -= static_cast<size_t>(got);
        return got;
    }

    static inline std::string s_suffix;
    static inline size_t s_left = 0;
    static inline int s_fd = -1;
    static inline bool s_used = false;
};

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_READ_FAULT_H
