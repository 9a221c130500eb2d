// Opening the file of a semaphore's name: a file this process maps already,
// a file that passes the checks of sem_file.h, a file of the layout before,
// which is replaced, or a new file, made whole under a temporary name and
// renamed to its own only if the name is still free.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <new>

#include "sem_file.h"
#include "sem_paths.h"
#include "sem_table.h"
#include "zqrt/zqrt_named_sem.h"

namespace zqrt {
namespace {

// Rounds of looking again when other processes create, remove or replace
// the file between two steps of this one.
constexpr int k_openAttempts = 16;

// How long a replacer waits for another one to finish with the same old
// file, in milliseconds: a replacement takes microseconds.
constexpr int k_replaceWaitMilliseconds = 100;

int failWith(int error) {
    errno = error;
    return -1;
}

void closeKeepingErrno(int fd) {
    const int error = errno;
    close(fd);
    errno = error;
}

// Adds a mapped file to the table.
Mapping* adopt(Table& t, int fd, SharedSem* shared, const struct stat& info) {
    auto* mapping = new (std::nothrow) Mapping;
    if (mapping != nullptr) {
        mapping->device = info.st_dev;
        mapping->inode = info.st_ino;
        mapping->fd = fd;
        mapping->shared = shared;
        try {
            t.mappings[{info.st_dev, info.st_ino}] = mapping;
            return mapping;
        } catch (const std::bad_alloc&) {
            delete mapping;
        }
    }
    munmap(shared, sizeof(SharedSem));
    close(fd);
    errno = ENOMEM;
    return nullptr;
}

// Maps a file that inspectLockFile found usable; nullptr with errno.
Mapping* mapUsable(Table& t, int fd, const struct stat& info) {
    void* memory = mmap(nullptr, sizeof(SharedSem), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        closeKeepingErrno(fd);
        return nullptr;
    }
    return adopt(t, fd, static_cast<SharedSem*>(memory), info);
}

// Removes the old-layout file open as fd from its name, unless another
// replacer did so first: every replacer of one old file takes the record
// lock of its first byte and removes the name only while the name still
// refers to that file, so no replacer ever removes the new file of another.
// Closes fd.  0 when the name may be looked at again.
int replaceOld(int fd, const char* path, const struct stat& old) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int waited = 0;
    while (fcntl(fd, F_SETLK, &lock) != 0) {
        if ((errno != EAGAIN && errno != EACCES) || waited++ >= k_replaceWaitMilliseconds) {
            closeKeepingErrno(fd);
            return -1;
        }
        const struct timespec millisecond = {0, 1000000};
        nanosleep(&millisecond, nullptr);
    }
    struct stat now;
    int result = 0;
    if (lstat(path, &now) == 0 && now.st_dev == old.st_dev && now.st_ino == old.st_ino &&
        unlink(path) != 0 && errno != ENOENT) {
        char reason[k_reasonMax];
        snprintf(reason, sizeof reason, "a semaphore of an older layout that cannot be removed");
        recordRefusal(path, reason);
        result = -1;
    }
    closeKeepingErrno(fd);  // gives the first byte back
    return result;
}

enum class Opened { Mapped, Missing, LookAgain, Failed };

// Opens and maps the file of an existing semaphore.
Opened openExisting(Table& t, const char* path, Mapping*& mapping) {
    // A file mapped here already passed the checks; but a second name
    // would make two locks one.
    struct stat info;
    if (lstat(path, &info) == 0) {
        auto found = t.mappings.find({info.st_dev, info.st_ino});
        if (S_ISREG(info.st_mode) && info.st_nlink == 1 && found != t.mappings.end()) {
            mapping = found->second;
            return Opened::Mapped;
        }
    } else if (errno == ENOENT) {
        return Opened::Missing;
    }
    // Neither following a link, nor waiting for a FIFO's other end, nor
    // taking a terminal.
    const int fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    char reason[k_reasonMax];
    if (fd < 0) {
        if (errno == ENOENT) return Opened::Missing;
        if (refusedAtOpen(errno, path, reason, sizeof reason)) recordRefusal(path, reason);
        return Opened::Failed;
    }
    if (fstat(fd, &info) != 0) {
        closeKeepingErrno(fd);
        return Opened::Failed;
    }
    auto found = t.mappings.find({info.st_dev, info.st_ino});
    if (found != t.mappings.end()) {
        // A file mapped already (replaced between the look and the open, or
        // linked here): its descriptor is kept, since closing it would drop
        // this process's tag on the file.
        found->second->spares.push_back(fd);
        if (info.st_nlink == 0) return Opened::LookAgain;
        if (hasOneName(info, reason, sizeof reason)) {
            mapping = found->second;
            return Opened::Mapped;
        }
        recordRefusal(path, reason);
        return Opened::Failed;
    }
    if (info.st_nlink == 0) {
        // Removed since the open: another process replaced or unlinked it.
        close(fd);
        return Opened::LookAgain;
    }
    switch (inspectLockFile(fd, info, reason, sizeof reason)) {
        case LockFile::Usable:
            mapping = mapUsable(t, fd, info);
            return mapping != nullptr ? Opened::Mapped : Opened::Failed;
        case LockFile::OldLayout:
            return replaceOld(fd, path, info) == 0 ? Opened::LookAgain : Opened::Failed;
        case LockFile::Refused:
            break;
    }
    close(fd);
    recordRefusal(path, reason);
    return Opened::Failed;
}

// Keeps the file a lock's path leads to for the next open of the path.  A
// file that cannot be kept is looked at again by that open.
void keep(Table& t, const char* path, Mapping* mapping) {
    try {
        const auto kept = t.kept.find(path);
        if (kept != t.kept.end()) {
            kept->second = mapping;
        } else {
            t.kept.emplace(path, mapping);
        }
    } catch (const std::bad_alloc&) {
    }
}

// Gives the whole new file its name, only if the name is free (EEXIST when
// it is not).  Where the system cannot rename without replacing, a second
// link is made and the temporary name removed.
int publish(const char* temporary, const char* path) {
    if (renameat2(AT_FDCWD, temporary, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (link(temporary, path) != 0) return -1;
    unlink(temporary);
    return 0;
}

// Only the owner uses a lock; root's new lock belongs to the owner of the
// system directory, so that the store's service user can open it too.
int giveOwnerAndMode(int fd, mode_t mode) {
    if (fchmod(fd, (mode & S_IRWXU) | S_IRUSR | S_IWUSR) != 0) return -1;
    uid_t service = 0;
    if (geteuid() == 0 && systemDirectoryOwner(service) && service != 0 &&
        fchown(fd, service, static_cast<gid_t>(-1)) != 0) {
        return -1;
    }
    return 0;
}

// The file's bytes get their room before the file is mapped: a store into a
// mapping of a file that has none raises SIGBUS, and a full /dev/shm must be
// an answer (ENOSPC) instead.
int reserveRoom(int fd) {
    int error;
    while ((error = posix_fallocate(fd, 0, sizeof(SharedSem))) == EINTR) {
    }
    return error == 0 ? 0 : failWith(error);
}

// Creates the semaphore whole under a temporary name and renames it to its
// own, so that no process ever sees it half made, and a creation that fails
// leaves nothing behind.  EEXIST when the name is taken.
Mapping* createNew(Table& t, const char* path, const char* hostName, mode_t mode, unsigned value) {
    char temporary[ZQRT_SEM_PATH_MAX + 40];
    snprintf(temporary, sizeof temporary, "%s/.%.*snew-%ld-%lu", k_semDirectory,
             static_cast<int>(k_rootPrefixLength), hostName + 1, static_cast<long>(getpid()),
             t.temporaries++);
    const int fd =
        open(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return nullptr;
    struct stat info;
    void* memory = MAP_FAILED;
    int error = 0;
    if (giveOwnerAndMode(fd, mode) != 0 || reserveRoom(fd) != 0 || fstat(fd, &info) != 0 ||
        (memory = mmap(nullptr, sizeof(SharedSem), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) ==
            MAP_FAILED) {
        error = errno;
    } else {
        auto* shared = new (memory) SharedSem{k_semMagic, {value}, {0}};
        if (publish(temporary, path) == 0) {
            try {
                t.created.insert(hostName);
            } catch (const std::bad_alloc&) {
                unlink(path);
                error = ENOMEM;
            }
            if (error == 0) return adopt(t, fd, shared, info);
        } else {
            error = errno;
        }
        munmap(memory, sizeof(SharedSem));
    }
    unlink(temporary);
    close(fd);
    errno = error;
    return nullptr;
}

}  // namespace

Mapping* openMapping(Table& t, const char* hostName, int oflag, mode_t mode, unsigned value,
                     bool lock) {
    char path[ZQRT_SEM_PATH_MAX];
    if (!semPath(hostName, path, sizeof path)) {
        failWith(ENAMETOOLONG);
        return nullptr;
    }
    if ((oflag & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        Mapping* created = createNew(t, path, hostName, mode, value);
        if (created != nullptr && lock) keep(t, path, created);
        return created;
    }
    if (lock) {
        const auto kept = t.kept.find(path);
        if (kept != t.kept.end()) return kept->second;
    }
    for (int attempt = 0; attempt < k_openAttempts; ++attempt) {
        Mapping* mapping = nullptr;
        switch (openExisting(t, path, mapping)) {
            case Opened::Mapped:
                if (lock) keep(t, path, mapping);
                return mapping;
            case Opened::Failed:
                return nullptr;
            case Opened::LookAgain:
                continue;
            case Opened::Missing:
                break;
        }
        if ((oflag & O_CREAT) == 0) {
            failWith(ENOENT);
            return nullptr;
        }
        mapping = createNew(t, path, hostName, mode, value);
        if (mapping != nullptr && lock) keep(t, path, mapping);
        if (mapping != nullptr || errno != EEXIST) return mapping;
    }
    failWith(EAGAIN);
    return nullptr;
}

void forgetKept(Table& t, const char* path) {
    const auto kept = t.kept.find(path);
    if (kept != t.kept.end()) t.kept.erase(kept);
}

Named nameLeadsTo(const char* path, const Mapping& mapping, char* reason, size_t size) {
    struct stat now;
    if (lstat(path, &now) != 0 || now.st_dev != mapping.device || now.st_ino != mapping.inode) {
        return Named::Elsewhere;
    }
    if (!S_ISREG(now.st_mode)) {
        snprintf(reason, size, "not a regular file");
        return Named::Refused;
    }
    return hasOneName(now, reason, size) ? Named::Same : Named::Refused;
}

}  // namespace zqrt
