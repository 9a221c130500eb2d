// Named semaphores under the stand-in's names: the handles tasks open on the
// process's mappings, the takes and gives, the tags that name a lock's
// holder, and lock takes that follow a name to a new file.

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "sem_file.h"
#include "sem_paths.h"
#include "sem_table.h"
#include "task_lock.h"
#include "zqrt/zqrt_named_sem.h"

namespace zqrt {

namespace {

// How often a lock waiter looks whether the holder is still there: a holder
// that dies is noticed within this time.
constexpr unsigned k_livenessPollMilliseconds = 50;

// Draws of a tag before a lock take gives up: each draw that another live
// process holds, or that a record names, is drawn again.
constexpr int k_tagDraws = 64;

// Every lock take needs this process's id, and asking the system each time
// costs more than the take.
std::atomic<pid_t> s_processId{0};

int fail(int error) {
    errno = error;
    return -1;
}

}  // namespace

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

namespace {

// A tag of this process's own on the mapping's file: one whose byte no live
// process holds, and that no record names, since the holder a record names
// may be gone with its byte free.  Nobody but the holder of a tag's byte
// writes that tag, so once the byte is held here no record can come to name
// it.  0 with errno when none could be had.
uint32_t drawFreeTag(Mapping& mapping) {
    for (int draw = 0; draw < k_tagDraws; ++draw) {
        const uint32_t tag = drawTag() & k_tagMask;
        if (tag == 0) continue;
        if (holdTag(mapping.fd, tag) != 0) {
            if (errno == EAGAIN || errno == EACCES) continue;
            return 0;
        }
        const uint32_t word = mapping.shared->word.load();
        if (isHeld(word) && holderOf(word) == tag) {
            releaseTag(mapping.fd, tag);
            continue;
        }
        return tag;
    }
    errno = ENOLCK;
    return 0;
}

// This process's tag on the mapping's file, drawn on the first lock take;
// after a fork the child draws its own.  0 with errno when none can be had:
// a lock take without one would make this process look gone.
uint32_t ensureTag(Mapping& mapping) {
    const pid_t self = processId();
    if (mapping.livePid.load(std::memory_order_acquire) == self) {
        return mapping.tag.load(std::memory_order_relaxed);
    }
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (mapping.livePid.load(std::memory_order_relaxed) != self) {
        const uint32_t tag = drawFreeTag(mapping);
        if (tag == 0) return 0;
        mapping.tag.store(tag, std::memory_order_relaxed);
        mapping.livePid.store(self, std::memory_order_release);
    }
    return mapping.tag.load(std::memory_order_relaxed);
}

}  // namespace
}  // namespace zqrt

struct zqrt_sem {
    // The file this handle takes and gives: the one its name led to when it
    // was opened, and another one once a lock take finds the name leading
    // elsewhere.  Changed under the table's lock.
    std::atomic<zqrt::Mapping*> mapping{nullptr};
    bool lock = false;
    // How the name is opened again then: with O_CREAT or without, and the
    // mode and count of a file made for it.
    int oflag = 0;
    mode_t mode = 0;
    unsigned value = 0;
    char hostName[ZQRT_SEM_NAME_MAX] = {};
    char path[ZQRT_SEM_PATH_MAX] = {};
};

namespace zqrt {
namespace {

// Closed handles kept for the next opens, under the table's lock: a task
// that opens a file's lock for every call of its own would allocate and free
// a handle each time.  A build that looks for uses after free frees every
// handle at its close.
#if defined(__SANITIZE_ADDRESS__)
constexpr int k_spareHandles = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int k_spareHandles = 0;
#else
constexpr int k_spareHandles = 8;
#endif
#else
constexpr int k_spareHandles = 8;
#endif

zqrt_sem* s_spareHandles[k_spareHandles > 0 ? k_spareHandles : 1];
int s_spareCount = 0;

// A handle to fill, kept or new; nullptr when none can be had.  The caller
// holds the table's lock.
zqrt_sem* takeSpareHandle() {
    if (s_spareCount > 0) return s_spareHandles[--s_spareCount];
    return new (std::nothrow) zqrt_sem;
}

// The caller holds the table's lock.
void keepSpareHandle(zqrt_sem* handle) {
    if (s_spareCount < k_spareHandles) {
        s_spareHandles[s_spareCount++] = handle;
    } else {
        delete handle;
    }
}

bool invalid(zqrt_sem_t* semaphore) {
    if (semaphore != nullptr) return false;
    errno = EINVAL;
    return true;
}

// One take without waiting: 0, or -1 with EAGAIN when the count is 0 and,
// for a lock, a live process other than this one holds it.  A lock handle
// takes a count of 0 over when no live holder is recorded: a holder that is
// gone, or none at all (a count that no lock take brought to 0), since
// nobody would ever give such a lock back.
int tryTake(Mapping& mapping, bool lock) {
    SharedSem& shared = *mapping.shared;
    uint32_t self = 0;
    if (lock && (self = ensureTag(mapping)) == 0) return -1;
    uint32_t word = shared.word.load();
    for (;;) {
        uint32_t next;
        if (countOf(word) == 0) {
            if (!lock) return fail(EAGAIN);
            if (isHeld(word) && (holderOf(word) == self || isAlive(mapping.fd, holderOf(word)))) {
                return fail(EAGAIN);
            }
            next = k_held | self;
        } else if (word == 1 && lock) {
            next = k_held | self;
        } else {
            next = word - 1;
        }
        if (shared.word.compare_exchange_weak(word, next)) return 0;
    }
}

int give(SharedSem& shared) {
    uint32_t word = shared.word.load();
    for (;;) {
        if (word == k_maxCount) return fail(EOVERFLOW);
        const uint32_t next = isHeld(word) ? 1 : word + 1;
        if (shared.word.compare_exchange_weak(word, next)) break;
    }
    if (shared.waiters.load() != 0) futexWakeOne(shared.word);
    return 0;
}

// Points the handle at the file its name leads to now, opened or made as
// the handle was; the file it leaves stays mapped, as every file does.  -1
// with errno, and the refusal recorded, when that file cannot be had.
int followName(zqrt_sem_t* semaphore, Mapping* left) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    // Another task of the handle may have followed it already.
    if (semaphore->mapping.load() != left) return 0;
    Mapping* current = nullptr;
    // The file kept for the name is the one just found elsewhere.
    forgetKept(t, semaphore->path);
    try {
        current = openMapping(t, semaphore->hostName, semaphore->oflag, semaphore->mode,
                              semaphore->value, semaphore->lock);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    if (current == nullptr) return -1;
    ++current->users;
    --left->users;
    semaphore->mapping.store(current);
    return 0;
}

// One take without waiting, as tryTake, of the file the name leads to.  A
// lock is the file under its name: when the file taken was removed or
// replaced (while the take waited, or before), whoever takes the file now
// under the name would come in beside this take.  So the take is given back
// at once, and the name followed to take its file instead.  A lock open
// takes the file kept for its name without looking at the name, so a take
// that finds the file busy looks at the name too (a newcomer must not wait
// on a file that is gone), and a file that has come to have a second name is
// refused here as an open refuses it.
int takeNamed(zqrt_sem_t* semaphore) {
    if (semaphore->lock) forgetRefusal();
    for (;;) {
        Mapping* mapping = semaphore->mapping.load();
        const bool taken = tryTake(*mapping, semaphore->lock) == 0;
        if (!semaphore->lock) return taken ? 0 : -1;
        if (!taken && errno != EAGAIN) return -1;
        char reason[k_reasonMax];
        const Named named = nameLeadsTo(semaphore->path, *mapping, reason, sizeof reason);
        if (named == Named::Same) {
            if (taken) return 0;
            errno = EAGAIN;
            return -1;
        }
        if (taken) give(*mapping->shared);
        if (named == Named::Refused) {
            recordRefusal(semaphore->path, reason);
            return -1;
        }
        if (followName(semaphore, mapping) != 0) return -1;
    }
}

}  // namespace
}  // namespace zqrt

using namespace zqrt;

extern "C" int zqrtSemHostPath(const char* name, char* out, size_t size) {
    char hostName[ZQRT_SEM_NAME_MAX];
    if (out == nullptr) return fail(EINVAL);
    if (zqrtSemName(name, hostName, sizeof hostName) != 0) return -1;
    return semPath(hostName, out, size) ? 0 : fail(ENAMETOOLONG);
}

extern "C" zqrt_sem_t* zqrtSemOpen(const char* name, int oflag, mode_t mode, unsigned int value) {
    forgetRefusal();
    const bool lock = (oflag & ZQRT_SEM_LOCK) != 0;
    oflag &= ~ZQRT_SEM_LOCK;
    if (name == nullptr || (oflag & ~(O_CREAT | O_EXCL)) != 0 || value > k_maxCount) {
        errno = EINVAL;
        return ZQRT_SEM_FAILED;
    }
    char hostName[ZQRT_SEM_NAME_MAX];
    char path[ZQRT_SEM_PATH_MAX];
    if (zqrtSemName(name, hostName, sizeof hostName) != 0) return ZQRT_SEM_FAILED;
    if (!semPath(hostName, path, sizeof path)) {
        errno = ENAMETOOLONG;
        return ZQRT_SEM_FAILED;
    }
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    zqrt_sem* handle = takeSpareHandle();
    if (handle == nullptr) {
        errno = ENOMEM;
        return ZQRT_SEM_FAILED;
    }
    Mapping* mapping = nullptr;
    try {
        mapping = openMapping(t, hostName, oflag, mode, value, lock);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    if (mapping == nullptr) {
        const int error = errno;
        keepSpareHandle(handle);
        errno = error;
        return ZQRT_SEM_FAILED;
    }
    ++mapping->users;
    handle->lock = lock;
    handle->oflag = oflag & O_CREAT;
    handle->mode = mode;
    handle->value = value;
    memcpy(handle->hostName, hostName, sizeof hostName);
    memcpy(handle->path, path, sizeof path);
    handle->mapping.store(mapping);
    return handle;
}

extern "C" int zqrtSemClose(zqrt_sem_t* semaphore) {
    if (invalid(semaphore)) return -1;
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    --semaphore->mapping.load()->users;
    keepSpareHandle(semaphore);
    return 0;
}

extern "C" int zqrtSemPost(zqrt_sem_t* semaphore) {
    return invalid(semaphore) ? -1 : give(*semaphore->mapping.load()->shared);
}

extern "C" int zqrtSemTrywait(zqrt_sem_t* semaphore) {
    return invalid(semaphore) ? -1 : takeNamed(semaphore);
}

extern "C" int zqrtSemGetvalue(zqrt_sem_t* semaphore, int* value) {
    if (invalid(semaphore) || value == nullptr) return fail(EINVAL);
    *value = static_cast<int>(countOf(semaphore->mapping.load()->shared->word.load()));
    return 0;
}

extern "C" int zqrtSemHolder(zqrt_sem_t* semaphore, uint32_t* tag, int* alive) {
    if (invalid(semaphore) || tag == nullptr || alive == nullptr) return fail(EINVAL);
    const Mapping& mapping = *semaphore->mapping.load();
    const uint32_t word = mapping.shared->word.load();
    *tag = isHeld(word) ? holderOf(word) : 0;
    // The system never reports this process's own record locks.
    const bool mine = mapping.livePid.load() == processId() && mapping.tag.load() == *tag;
    *alive = *tag != 0 && (mine || isAlive(mapping.fd, *tag)) ? 1 : 0;
    return 0;
}

// Every sleep is bounded: a lock waiter looks again for a holder that is
// gone, and any waiter recovers the wake-up of a waiter killed right after
// it was woken.  Registering as a waiter before reading the word, and a give
// changing the word before it reads the waiters, means no give is missed.
extern "C" int zqrtSemWait(zqrt_sem_t* semaphore) {
    if (invalid(semaphore)) return -1;
    const int depth = releaseTaskLockForBlocking();
    int result;
    while ((result = takeNamed(semaphore)) != 0 && errno == EAGAIN) {
        SharedSem& shared = *semaphore->mapping.load()->shared;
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
