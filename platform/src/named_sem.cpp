// Named semaphores under the stand-in's names, and the list of those this
// process created, which fixtures unlink when they tear a root down.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <mutex>
#include <set>
#include <string>

#include "task_lock.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

// s_created's lock guards its names.  Never destroyed, like the registries.
struct Created {
    std::mutex lock;
    std::set<std::string> names;
};

Created& created() {
    static Created* s_created = new Created;
    return *s_created;
}

// An open call that created the semaphore: remember it, or undo it.
sem_t* remember(const char* hostName, sem_t* semaphore) {
    try {
        Created& c = created();
        std::lock_guard<std::mutex> hold(c.lock);
        c.names.insert(hostName);
        return semaphore;
    } catch (const std::bad_alloc&) {
        sem_close(semaphore);
        sem_unlink(hostName);
        errno = ENOMEM;
        return SEM_FAILED;
    }
}

bool invalid(sem_t* semaphore) {
    if (semaphore != nullptr && semaphore != SEM_FAILED) return false;
    errno = EINVAL;
    return true;
}

}  // namespace

extern "C" sem_t* zqrtSemOpen(const char* name, int oflag, mode_t mode, unsigned int value) {
    if (name == nullptr || (oflag & ~(O_CREAT | O_EXCL)) != 0) {
        errno = EINVAL;
        return SEM_FAILED;
    }
    char hostName[ZQRT_SEM_NAME_MAX];
    if (zqrtSemName(name, hostName, sizeof hostName) != 0) return SEM_FAILED;
    if ((oflag & O_CREAT) == 0) return sem_open(hostName, 0);
    mode |= S_IRUSR | S_IWUSR;
    if ((oflag & O_EXCL) != 0) {
        sem_t* made = sem_open(hostName, O_CREAT | O_EXCL, mode, value);
        return made == SEM_FAILED ? SEM_FAILED : remember(hostName, made);
    }
    // Create exclusively, so that we know whether we made it; when it is
    // there already, open it; when it went away in between, try again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        sem_t* made = sem_open(hostName, O_CREAT | O_EXCL, mode, value);
        if (made != SEM_FAILED) return remember(hostName, made);
        if (errno != EEXIST) return SEM_FAILED;
        sem_t* existing = sem_open(hostName, 0);
        if (existing != SEM_FAILED || errno != ENOENT) return existing;
    }
    errno = EAGAIN;
    return SEM_FAILED;
}

extern "C" int zqrtSemClose(sem_t* semaphore) {
    return invalid(semaphore) ? -1 : sem_close(semaphore);
}

extern "C" int zqrtSemPost(sem_t* semaphore) {
    return invalid(semaphore) ? -1 : sem_post(semaphore);
}

extern "C" int zqrtSemTrywait(sem_t* semaphore) {
    return invalid(semaphore) ? -1 : sem_trywait(semaphore);
}

extern "C" int zqrtSemGetvalue(sem_t* semaphore, int* value) {
    if (invalid(semaphore)) return -1;
    if (value == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return sem_getvalue(semaphore, value);
}

extern "C" int zqrtSemWait(sem_t* semaphore) {
    if (invalid(semaphore)) return -1;
    const int depth = zqrt::releaseTaskLockForBlocking();
    int result;
    while ((result = sem_wait(semaphore)) != 0 && errno == EINTR) {
    }
    const int error = errno;
    zqrt::reacquireTaskLock(depth);
    errno = error;
    return result;
}

extern "C" int zqrtSemUnlinkAll(void) {
    std::set<std::string> names;
    {
        Created& c = created();
        std::lock_guard<std::mutex> hold(c.lock);
        names.swap(c.names);
    }
    int firstError = 0;
    for (const std::string& name : names) {
        if (sem_unlink(name.c_str()) != 0 && errno != ENOENT && firstError == 0) {
            firstError = errno;
        }
    }
    if (firstError == 0) return 0;
    errno = firstError;
    return -1;
}
