// Creating and reclaiming temporary files of saves.
//
// The name and the lock are checked together: a file is ours, or someone's
// stale leftover, only while the name still refers to the very file whose
// lock is held.  A creator locks its new file and then checks that its name
// still points at it (a reclaimer may have removed it before the lock was
// taken); a reclaimer takes the lock of a file it met, checks the same, and
// only then removes it.  A writer keeps the lock until after its rename, so
// a live writer's file is never taken for a dead one's.

#include "foundation/osdep/temporary_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zqrt/zqrt_fs.h"

namespace {

constexpr mode_t k_NewFileMode = 0666;  // less the umask, as for any new file

// Whether name still refers to the file open as fd.
bool nameRefersTo(const char* name, int fd) {
    struct stat byName;
    struct stat byDescriptor;
    if (zqrtStat(name, &byName) != 0 || zqrtFstat(fd, &byDescriptor) != 0) return false;
    return byName.st_dev == byDescriptor.st_dev && byName.st_ino == byDescriptor.st_ino;
}

bool lockWithoutWaiting(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Removes name when it is a regular file that no writer holds.  True when
// the name may be tried again.
bool reclaim(const char* name) {
    const int fd = zqrtOpen(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;  // gone meanwhile: try it again
    struct stat status;
    bool freed = false;
    if (zqrtFstat(fd, &status) == 0 && S_ISREG(status.st_mode) && lockWithoutWaiting(fd) &&
        nameRefersTo(name, fd)) {
        freed = zqrtUnlink(name) == 0 || errno == ENOENT;
    }
    zqrtClose(fd);
    return freed;
}

enum class Attempt { Created, Taken, Failed };

Attempt tryCreate(const char* name, TemporaryFile* file) {
    const int fd = zqrtOpen(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, k_NewFileMode);
    if (fd < 0) return errno == EEXIST ? Attempt::Taken : Attempt::Failed;
    // A reclaimer may have met the new file before it was locked and removed
    // it; then the name is no longer ours.
    if (!lockWithoutWaiting(fd) || !nameRefersTo(name, fd)) {
        zqrtClose(fd);
        return Attempt::Taken;
    }
    const int lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0) {
        zqrtUnlink(name);
        zqrtClose(fd);
        return Attempt::Failed;
    }
    file->fd = fd;
    file->lockFd = lockFd;
    return Attempt::Created;
}

}  // namespace

TemporaryFileFailure createTemporaryFile(const PathParts& parts, TemporaryFile* file) {
    for (uint32_t n = 0; n < k_TemporaryNames; ++n) {
        if (!temporaryName(parts, n, file->name, sizeof file->name))
            return TemporaryFileFailure::CannotCreate;
        Attempt attempt = tryCreate(file->name, file);
        if (attempt == Attempt::Taken && reclaim(file->name)) attempt = tryCreate(file->name, file);
        if (attempt == Attempt::Created) return TemporaryFileFailure::None;
        if (attempt == Attempt::Failed) return TemporaryFileFailure::CannotCreate;
    }
    file->name[0] = '\0';
    return TemporaryFileFailure::NoFreeName;
}

int closeTemporaryFile(TemporaryFile* file) {
    if (file->fd < 0) return 0;
    const int result = zqrtClose(file->fd);
    file->fd = -1;
    return result == 0 ? 0 : -1;
}

void releaseTemporaryFile(TemporaryFile* file, bool discard) {
    closeTemporaryFile(file);
    // The file is removed while its lock is still held, so nobody can take
    // the name for a leftover in between.
    if (discard) zqrtUnlink(file->name);
    // The lock's descriptor is closed directly: it holds no data, and it must
    // be closed whatever the file calls are made to do.
    if (file->lockFd >= 0) close(file->lockFd);
    file->lockFd = -1;
}
