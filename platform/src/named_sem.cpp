// Named semaphores under the stand-in's names: the process's one mapping of
// each, the handles its tasks open on them, the takes and gives, and the
// list of those this process created, which fixtures unlink when they tear a
// root down.

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sem_shared.h"
#include "task_lock.h"
#include "zqrt/zqrt_named_sem.h"

namespace zqrt {
namespace {

constexpr unsigned k_livenessPollMilliseconds = 50;

// One semaphore file as this process maps it.  Kept for the life of the
// process (zqrtSemUnlinkAll drops those no handle uses), so that every task
// sees one address and no open or close maps or unmaps anything.  The fd
// stays open: it carries this process's record lock of liveness, which any
// close of a descriptor of the file would drop, so descriptors of a file
// already mapped are never closed either (spares).
struct Mapping {
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
    std::vector<int> spares;
    SharedSem* shared = nullptr;
    std::atomic<pid_t> livePid{0};  // the process whose liveness fd holds
    unsigned users = 0;             // open handles; guarded by the table's lock
};

// The table's lock guards the mappings, their users, the list of created
// names and the taking of liveness locks.  Never destroyed, like the
// registries.
struct Table {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, Mapping*> mappings;
    std::set<std::string> created;
    unsigned long temporaries = 0;
};

// This process's id, read once and again in a forked child, since every
// lock take needs it and asking the system each time costs more than the
// take.
std::atomic<pid_t> s_processId{0};

Table& table() {
    static Table* s_table = [] {
        Table* made = new Table;
        s_processId = getpid();
        // A child forked while another task opened a semaphore would find
        // the lock taken for good.
        pthread_atfork([] { table().lock.lock(); }, [] { table().lock.unlock(); },
                       [] {
                           s_processId = getpid();
                           table().lock.unlock();
                       });
        return made;
    }();
    return *s_table;
}

// Every handle was opened after table() first ran.
pid_t processId() { return s_processId.load(std::memory_order_relaxed); }

int fail(int error) {
    errno = error;
    return -1;
}

// Maps an open file that should hold a semaphore; nullptr with errno when it
// does not.
SharedSem* mapFile(int fd, struct stat& info) {
    if (fstat(fd, &info) != 0) return nullptr;
    if (!S_ISREG(info.st_mode) || info.st_size < static_cast<off_t>(sizeof(SharedSem))) {
        errno = EINVAL;
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(SharedSem), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return nullptr;
    auto* shared = static_cast<SharedSem*>(memory);
    if (shared->magic != k_semMagic) {
        munmap(memory, sizeof(SharedSem));
        errno = EINVAL;
        return nullptr;
    }
    return shared;
}

// Adds a mapped file to the table, with this process's liveness lock.
Mapping* adopt(Table& t, int fd, SharedSem* shared, const struct stat& info) {
    if (holdLiveness(fd, processId()) != 0) {
        const int error = errno;
        munmap(shared, sizeof(SharedSem));
        close(fd);
        errno = error;
        return nullptr;
    }
    auto* mapping = new Mapping;
    mapping->device = info.st_dev;
    mapping->inode = info.st_ino;
    mapping->fd = fd;
    mapping->shared = shared;
    mapping->livePid = processId();
    t.mappings[{info.st_dev, info.st_ino}] = mapping;
    return mapping;
}

// Opens and maps the file of an existing semaphore.  The caller holds the
// table's lock.
Mapping* openExisting(Table& t, const char* path) {
    struct stat info;
    if (stat(path, &info) == 0) {
        auto found = t.mappings.find({info.st_dev, info.st_ino});
        if (found != t.mappings.end()) return found->second;
    }
    const int fd = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    if (fstat(fd, &info) == 0) {
        // Replaced between the look and the open, by a file we map already.
        auto found = t.mappings.find({info.st_dev, info.st_ino});
        if (found != t.mappings.end()) {
            found->second->spares.push_back(fd);
            return found->second;
        }
    }
    SharedSem* shared = mapFile(fd, info);
    if (shared == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    return adopt(t, fd, shared, info);
}

// Creates the semaphore whole under a temporary name and links it to its
// own, so that no process ever sees it half made.  EEXIST when the name is
// taken.  The caller holds the table's lock.
Mapping* createNew(Table& t, const char* path, const char* hostName, mode_t mode,
                   unsigned value) {
    char temporary[ZQRT_SEM_PATH_MAX + 32];
    snprintf(temporary, sizeof temporary, "/dev/shm/.zqrt-new-%ld-%lu",
             static_cast<long>(getpid()), t.temporaries++);
    const int fd = open(temporary, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return nullptr;
    struct stat info;
    void* memory = MAP_FAILED;
    int error = 0;
    if (fchmod(fd, (mode & 0777) | S_IRUSR | S_IWUSR) != 0 ||
        ftruncate(fd, sizeof(SharedSem)) != 0 || fstat(fd, &info) != 0 ||
        (memory = mmap(nullptr, sizeof(SharedSem), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) ==
            MAP_FAILED) {
        error = errno;
    } else {
        auto* shared = new (memory) SharedSem{k_semMagic, {value}, {0}};
        if (link(temporary, path) == 0) {
            unlink(temporary);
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

// This process's pid, once its liveness lock on the mapping's file is
// held; after a fork the child takes its own.  -1 with errno when the lock
// cannot be had: a lock take without it would make this process look gone.
pid_t ensureLiveness(Mapping& mapping) {
    const pid_t self = processId();
    if (mapping.livePid.load(std::memory_order_acquire) == self) return self;
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (mapping.livePid.load(std::memory_order_relaxed) != self) {
        if (holdLiveness(mapping.fd, self) != 0) return -1;
        mapping.livePid.store(self, std::memory_order_release);
    }
    return self;
}

}  // namespace
}  // namespace zqrt

struct zqrt_sem {
    zqrt::Mapping* mapping;
    bool lock;
};

namespace zqrt {
namespace {

bool invalid(zqrt_sem_t* semaphore) {
    if (semaphore != nullptr) return false;
    errno = EINVAL;
    return true;
}

// One take without waiting: 0, or -1 with EAGAIN when the count is 0 and,
// for a lock, its holder is alive or is this process.
int tryTake(zqrt_sem_t* semaphore) {
    Mapping& mapping = *semaphore->mapping;
    SharedSem& shared = *mapping.shared;
    pid_t self = 0;
    if (semaphore->lock && (self = ensureLiveness(mapping)) < 0) return -1;
    uint32_t word = shared.word.load();
    for (;;) {
        uint32_t next;
        if (countOf(word) == 0) {
            if (!semaphore->lock || !isHeld(word) || holderOf(word) == self ||
                isAlive(mapping.fd, holderOf(word))) {
                return fail(EAGAIN);
            }
            next = k_held | static_cast<uint32_t>(self);  // its holder is gone
        } else if (word == 1 && semaphore->lock) {
            next = k_held | static_cast<uint32_t>(self);
        } else {
            next = word - 1;
        }
        if (shared.word.compare_exchange_weak(word, next)) return 0;
    }
}

}  // namespace
}  // namespace zqrt

using namespace zqrt;

extern "C" int zqrtSemHostPath(const char* name, char* out, size_t size) {
    char hostName[ZQRT_SEM_NAME_MAX];
    if (out == nullptr) return fail(EINVAL);
    if (zqrtSemName(name, hostName, sizeof hostName) != 0) return -1;
    if (static_cast<size_t>(snprintf(out, size, "/dev/shm%s", hostName)) >= size) {
        return fail(ENAMETOOLONG);
    }
    return 0;
}

extern "C" zqrt_sem_t* zqrtSemOpen(const char* name, int oflag, mode_t mode, unsigned int value) {
    const bool lock = (oflag & ZQRT_SEM_LOCK) != 0;
    oflag &= ~ZQRT_SEM_LOCK;
    if (name == nullptr || (oflag & ~(O_CREAT | O_EXCL)) != 0 || value > k_maxCount) {
        errno = EINVAL;
        return ZQRT_SEM_FAILED;
    }
    char hostName[ZQRT_SEM_NAME_MAX];
    char path[ZQRT_SEM_PATH_MAX];
    if (zqrtSemName(name, hostName, sizeof hostName) != 0 ||
        zqrtSemHostPath(name, path, sizeof path) != 0) {
        return ZQRT_SEM_FAILED;
    }
    auto* handle = new (std::nothrow) zqrt_sem{nullptr, lock};
    if (handle == nullptr) {
        errno = ENOMEM;
        return ZQRT_SEM_FAILED;
    }
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    try {
        if ((oflag & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
            handle->mapping = createNew(t, path, hostName, mode, value);
        } else if ((oflag & O_CREAT) == 0) {
            handle->mapping = openExisting(t, path);
        } else {
            // Open it when it is there, else create it; when another process
            // creates or removes it in between, look again.
            for (int attempt = 0; attempt < 16 && handle->mapping == nullptr; ++attempt) {
                handle->mapping = openExisting(t, path);
                if (handle->mapping != nullptr || errno != ENOENT) break;
                handle->mapping = createNew(t, path, hostName, mode, value);
                if (handle->mapping == nullptr && errno != EEXIST) break;
                errno = EAGAIN;
            }
        }
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    if (handle->mapping == nullptr) {
        const int error = errno;
        delete handle;
        errno = error;
        return ZQRT_SEM_FAILED;
    }
    ++handle->mapping->users;
    return handle;
}

extern "C" int zqrtSemClose(zqrt_sem_t* semaphore) {
    if (invalid(semaphore)) return -1;
    {
        Table& t = table();
        std::lock_guard<std::mutex> hold(t.lock);
        --semaphore->mapping->users;
    }
    delete semaphore;
    return 0;
}

extern "C" int zqrtSemPost(zqrt_sem_t* semaphore) {
    if (invalid(semaphore)) return -1;
    SharedSem& shared = *semaphore->mapping->shared;
    uint32_t word = shared.word.load();
    for (;;) {
        if (word == k_maxCount) return fail(EOVERFLOW);
        const uint32_t next = isHeld(word) ? 1 : word + 1;
        if (shared.word.compare_exchange_weak(word, next)) break;
    }
    if (shared.waiters.load() != 0) futexWakeOne(shared.word);
    return 0;
}

extern "C" int zqrtSemTrywait(zqrt_sem_t* semaphore) {
    return invalid(semaphore) ? -1 : tryTake(semaphore);
}

extern "C" int zqrtSemGetvalue(zqrt_sem_t* semaphore, int* value) {
    if (invalid(semaphore) || value == nullptr) return fail(EINVAL);
    *value = static_cast<int>(countOf(semaphore->mapping->shared->word.load()));
    return 0;
}

extern "C" int zqrtSemHolder(zqrt_sem_t* semaphore, pid_t* holder) {
    if (invalid(semaphore) || holder == nullptr) return fail(EINVAL);
    const uint32_t word = semaphore->mapping->shared->word.load();
    *holder = isHeld(word) ? holderOf(word) : 0;
    return 0;
}

// Every sleep is bounded: a lock waiter looks again for a holder that is
// gone, and any waiter recovers the wake-up of a waiter killed right after
// it was woken.  Registering as a waiter before reading the word, and a give
// changing the word before it reads the waiters, means no give is missed.
extern "C" int zqrtSemWait(zqrt_sem_t* semaphore) {
    if (invalid(semaphore)) return -1;
    SharedSem& shared = *semaphore->mapping->shared;
    const int depth = releaseTaskLockForBlocking();
    int result;
    while ((result = tryTake(semaphore)) != 0 && errno == EAGAIN) {
        shared.waiters.fetch_add(1);
        const uint32_t word = shared.word.load();
        if (countOf(word) == 0) futexWait(shared.word, word, k_livenessPollMilliseconds);
        shared.waiters.fetch_sub(1);
    }
    const int error = errno;
    reacquireTaskLock(depth);
    errno = error;
    return result;
}

extern "C" int zqrtSemUnlinkAll(void) {
    Table& t = table();
    std::set<std::string> names;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        names.swap(t.created);
        for (auto it = t.mappings.begin(); it != t.mappings.end();) {
            Mapping* mapping = it->second;
            if (mapping->users != 0) {
                ++it;
                continue;
            }
            munmap(mapping->shared, sizeof(SharedSem));
            close(mapping->fd);
            for (int spare : mapping->spares) close(spare);
            delete mapping;
            it = t.mappings.erase(it);
        }
    }
    int firstError = 0;
    for (const std::string& name : names) {
        const std::string path = "/dev/shm" + name;
        if (unlink(path.c_str()) != 0 && errno != ENOENT && firstError == 0) {
            firstError = errno;
        }
    }
    if (firstError == 0) return 0;
    errno = firstError;
    return -1;
}
