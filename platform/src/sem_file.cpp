// The checks a file of a semaphore's name must pass before it is mapped, and
// the record of why one was refused.

#include "sem_file.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "sem_shared.h"
#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"

namespace zqrt {
namespace {

// The board's system directory, where every file of the store lives; its
// owner is the store's service user.
constexpr char k_systemDirectory[] = "/c/zq-rt/system";

// Group and others may do nothing with a lock: whoever may read it can take
// read locks on its liveness bytes, and whoever may write it can set its
// count.
constexpr mode_t k_othersBits = S_IRWXG | S_IRWXO;

// Tells whether t_refusal holds a current reason; the text itself is never cleared. Both are per
// thread, so an open in one thread cannot overwrite the reason another is about to read.
thread_local bool t_refused = false;
thread_local char t_refusal[ZQRT_SEM_REFUSAL_MAX];

// Always answers Refused, so a failed check can write its reason and return in one statement. A
// reason longer than size is cut, still terminated.
__attribute__((format(printf, 3, 4))) LockFile refuse(char* reason, size_t size, const char* format,
                                                      ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, size, format, arguments);
    va_end(arguments);
    return LockFile::Refused;
}

// The system directory is looked up only when the two cheap comparisons fail. If that lookup
// fails, the owner is not accepted.
bool trustedOwner(uid_t owner) {
    if (owner == geteuid() || owner == 0) return true;
    uid_t service = 0;
    return systemDirectoryOwner(service) && owner == service;
}

}  // namespace

// Looks afresh at each call and keeps no result; owner is left untouched on failure.
bool systemDirectoryOwner(uid_t& owner) {
    char path[ZQRT_HOST_PATH_MAX];
    struct stat info;
    if (zqrtHostPath(k_systemDirectory, path, sizeof path) != 0 || stat(path, &info) != 0) {
        return false;
    }
    owner = info.st_uid;
    return true;
}

// A count of 0, a file already removed, fails too, so openExisting tests for that first and looks
// again instead of refusing.
bool hasOneName(const struct stat& info, char* reason, size_t size) {
    if (info.st_nlink == 1) return true;
    snprintf(reason, size, "a file with %lu names", static_cast<unsigned long>(info.st_nlink));
    return false;
}

// Leaves fd open whatever the answer; the caller closes it or hands it on.
LockFile inspectLockFile(int fd, const struct stat& info, char* reason, size_t size) {
    if (!S_ISREG(info.st_mode)) return refuse(reason, size, "not a regular file");
    if (!trustedOwner(info.st_uid)) {
        return refuse(reason, size,
                      "owned by uid %lu, who is neither this user, root nor the owner of the "
                      "system directory",
                      static_cast<unsigned long>(info.st_uid));
    }
    if (!hasOneName(info, reason, size)) return LockFile::Refused;
    // Mode 0640 leaves 0040 under the mask and is refused; 0600 leaves 0 and passes.
    if ((info.st_mode & k_othersBits) != 0) {
        return refuse(reason, size, "open to other users (mode %04o)",
                      static_cast<unsigned>(info.st_mode & 07777));
    }
    // Mapping a shorter file would raise SIGBUS on access past its last page. This comes before
    // the magic is read, so an old layout is recognised only at this same size.
    if (info.st_size != static_cast<off_t>(sizeof(SharedSem))) {
        return refuse(reason, size, "%lld bytes long, not a semaphore of this system",
                      static_cast<long long>(info.st_size));
    }
    uint32_t magic = 0;
    if (pread(fd, &magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic)) {
        return refuse(reason, size, "unreadable (%s)", strerror(errno));
    }
    if (magic == k_semMagic) return LockFile::Usable;
    if (magic == k_oldSemMagic) return LockFile::OldLayout;
    return refuse(reason, size, "not a semaphore of this system (unknown layout)");
}

// The error comes as an argument because lstat below may change errno. The default case leaves
// errno alone, so openExisting's caller still sees the original failure.
bool refusedAtOpen(int error, const char* path, char* reason, size_t size) {
    struct stat info;
    switch (error) {
        case ELOOP:
            snprintf(reason, size, "a symbolic link");
            return true;
        case EISDIR:
            snprintf(reason, size, "a directory");
            return true;
        case ENXIO:
        case EOPNOTSUPP:
            snprintf(reason, size, "not a regular file");
            return true;
        case EACCES:
        case EPERM:
            // lstat needs no permission on the file itself, so the owner can usually be named even
            // though the open was denied.
            if (lstat(path, &info) == 0) {
                snprintf(reason, size, "owned by uid %lu and not open to this user",
                         static_cast<unsigned long>(info.st_uid));
            } else {
                snprintf(reason, size, "not open to this user");
            }
            return true;
        default:
            return false;
    }
}

void recordRefusal(const char* path, const char* reason) {
    snprintf(t_refusal, sizeof t_refusal, "%s: %s", path, reason);
    t_refused = true;
    // Set last, since the calls before it may change errno.
    errno = EPERM;
}

void forgetRefusal() { t_refused = false; }

}  // namespace zqrt

// The pointer is to the calling thread's own buffer, which that thread's next refusal overwrites.
extern "C" const char* zqrtSemRefusal(void) { return zqrt::t_refused ? zqrt::t_refusal : nullptr; }
