// Binary and mutual-exclusion semaphores, each on a host mutex and condition
// variable, reached through a table of identifiers so that a stale
// identifier is refused rather than followed.
//
// A mutual-exclusion semaphore is a futex lock word of its own, as the
// host's mutexes are: free, held, or held with tasks that may sleep on it.
// A take claims it by compare-and-swap and a give that finds no sleeper only
// clears it, so neither takes the host mutex; a task that must wait marks
// the word and sleeps on it, and a give that finds the mark wakes one
// sleeper, which claims the word like everyone else (a running task may
// take the lock before the woken one).  Each thread keeps the semaphores it
// used last in a small cache of its own, so that the table's lock is not
// taken on every call either.

#include <errno.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "task_lock.h"
#include "task_registry.h"
#include "ticks.h"
#include "zqrt/zqrt_sem.h"

namespace {

enum class Kind { binary, mutex };

// lock guards full and flushes; deleted is set, and a binary semaphore's
// waiters counted, under it too (both are atomic because a mutex's calls
// read them, and count their own waiters, without it).  changed is
// signalled when a binary semaphore may have become available, was
// flushed or deleted; waitersCame when a task starts to wait, or the
// semaphore was deleted.
//
// A mutex's word is claimed and released as described above; owner and
// depth are written by the task that holds the word only (owner is atomic
// because others read it), depth is read by it alone.  waiters counts the
// tasks in a blocking take, for zqrtSemWaitForWaiters; watchers counts the
// calls of that waiting for them.
struct Semaphore {
    Semaphore(Kind k, int o) : kind(k), options(o) {}
    const Kind kind;
    const int options;
    std::mutex lock;
    std::condition_variable changed;
    std::condition_variable waitersCame;
    bool full = false;                 // binary
    std::atomic<TASK_ID> owner{0};     // mutex: the task that holds it, or 0
    unsigned depth = 0;                // mutex: how often the owner took it
    uint64_t flushes = 0;              // binary: semFlush calls so far
    std::atomic<unsigned> waiters{0};  // tasks waiting in semTake
    std::atomic<bool> deleted{false};
    std::atomic<uint32_t> word{0};      // mutex: k_free, k_held, k_contended, k_gone
    std::atomic<unsigned> watchers{0};  // calls waiting in zqrtSemWaitForWaiters
};

// The states of a mutex's word.  k_gone, once deleted, makes every sleeper
// return.
constexpr uint32_t k_free = 0;
constexpr uint32_t k_held = 1;
constexpr uint32_t k_contended = 2;
constexpr uint32_t k_gone = 3;

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "a futex is a plain 32-bit word");

using SemaphorePtr = std::shared_ptr<Semaphore>;

// s_table's lock guards its fields.  A thread's cache holds a semaphore by
// a shared pointer, so that one deleted meanwhile stays valid until the
// call that uses it ends.  Never destroyed, like the task registry.
struct Table {
    std::mutex lock;
    std::unordered_map<SEM_ID, SemaphorePtr> semaphores;
    uintptr_t nextId = 1;
};

Table& table() {
    static Table* s_table = new Table;
    return *s_table;
}

SEM_ID add(Kind kind, int options, bool full) {
    try {
        auto semaphore = std::make_shared<Semaphore>(kind, options);
        semaphore->full = full;
        Table& t = table();
        std::lock_guard<std::mutex> hold(t.lock);
        SEM_ID id;
        do {
            id = static_cast<SEM_ID>(t.nextId++);
        } while (id == 0 || id == ERROR || t.semaphores.count(id) != 0);
        t.semaphores.emplace(id, std::move(semaphore));
        return id;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return 0;
    }
}

SemaphorePtr findInTable(SEM_ID id) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto found = t.semaphores.find(id);
    if (found == t.semaphores.end()) return nullptr;
    return found->second;
}

// The calling thread's recent semaphores, by identifier.  The slots are
// plain thread-local data, read on every call; the references that keep
// their semaphores alive sit beside them in an object that is touched only
// when a slot changes and that empties the slots when the thread ends.  An
// entry is trusted only while its semaphore is not deleted; a deleted one
// sends the lookup back to the table, which no longer knows it (or, should
// the identifiers ever wrap round, knows the new one).
constexpr size_t k_cacheSize = 8;

struct CacheSlot {
    SEM_ID id;
    Semaphore* semaphore;
};
ZQRT_HOT_TLS CacheSlot t_cache[k_cacheSize];
ZQRT_HOT_TLS bool t_cacheGone;  // the thread's references are released

struct CacheReferences {
    SemaphorePtr held[k_cacheSize];
    ~CacheReferences() {
        for (CacheSlot& slot : t_cache) slot = CacheSlot{0, nullptr};
        t_cacheGone = true;
    }
};
thread_local CacheReferences t_cacheReferences;

// The lookup that misses the cache.  keep holds the semaphore for the call
// when the thread's cache is gone (in a thread-local destructor that runs
// after the cache's).
__attribute__((noinline)) Semaphore* findAndCache(SEM_ID id, SemaphorePtr& keep) {
    SemaphorePtr found = findInTable(id);
    if (t_cacheGone) {
        keep = std::move(found);
        return keep.get();
    }
    const size_t index = static_cast<uintptr_t>(id) % k_cacheSize;
    CacheSlot& slot = t_cache[index];
    if (found == nullptr) {
        if (slot.id == id) {
            slot = CacheSlot{0, nullptr};
            t_cacheReferences.held[index].reset();
        }
        return nullptr;
    }
    slot = CacheSlot{id, found.get()};
    t_cacheReferences.held[index] = std::move(found);
    return slot.semaphore;
}

// The semaphore of an identifier when the calling thread's cache holds it,
// or null.
inline Semaphore* findCached(SEM_ID id) {
    const CacheSlot& slot = t_cache[static_cast<uintptr_t>(id) % k_cacheSize];
    Semaphore* s = slot.semaphore;
    if (slot.id == id && s != nullptr && !s->deleted.load(std::memory_order_acquire)) return s;
    return nullptr;
}

// The semaphore of an identifier, or null; valid until the calling thread
// looks up another.
inline Semaphore* find(SEM_ID id, SemaphorePtr& keep) {
    Semaphore* s = findCached(id);
    return s != nullptr ? s : findAndCache(id, keep);
}

// While the process has a single thread, no other task can claim or mark a
// mutex's word, so a plain load and store do what the locked exchange does,
// at a fraction of its cost (the host's own mutexes make the same shortcut).
// Starting the first thread ends it for good, and publishes the word to the
// new thread.
inline bool onlyThread() {
#if __has_include(<sys/single_threaded.h>)
    return __libc_single_threaded != 0;
#else
    return false;
#endif
}

// The task that just claimed a mutex's word records itself.
inline void becomeOwner(Semaphore& s, TASK_ID self) {
    s.owner.store(self, std::memory_order_relaxed);
    s.depth = 1;
}

// The futex calls.  The timeout is relative, in the layout of the plain
// futex call: two longs (the 32-bit call's own, whatever the width of the
// C library's time_t).
struct FutexTimeout {
    long tv_sec;
    long tv_nsec;
};

void futexWait(std::atomic<uint32_t>& word, uint32_t expected, const FutexTimeout* timeout) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout,
            nullptr, 0);
}

void futexWake(std::atomic<uint32_t>& word, int count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr,
            nullptr, 0);
}

// A blocking wait under the semaphore's lock, giving taskLock up meanwhile;
// answers whether done() held before the timeout.
template <typename Condition, typename Done>
bool waitLocked(std::unique_lock<std::mutex>& hold, Condition& condition, int timeout, Done done,
                int* heldDepth) {
    *heldDepth = zqrt::releaseTaskLockForBlocking();
    if (timeout == WAIT_FOREVER) {
        condition.wait(hold, done);
        return true;
    }
    return condition.wait_until(hold, zqrt::deadlineAfterTicks(timeout), done);
}

STATUS fail(int error) {
    errno = error;
    return ERROR;
}

void wakeEverySleeper(Semaphore& s);

// Marks the word contended as it tries to claim it, so that the give that
// frees it wakes a sleeper; sleeps only while the word is still so marked.
// After every wake-up it claims again before it looks at its time, so a
// wake-up meant for the next owner is never lost to a waiter that leaves
// (the mark it leaves behind costs a give one needless wake-up at most).
__attribute__((noinline)) STATUS waitForMutex(Semaphore* s, TASK_ID self, int timeout) {
    // Waiters register without the lock; a call waiting for waiters
    // registers as a watcher first, and is woken through the lock.
    s->waiters.fetch_add(1);
    if (s->watchers.load() != 0) {
        { std::lock_guard<std::mutex> hold(s->lock); }
        s->waitersCame.notify_all();
    }
    const int depth = zqrt::releaseTaskLockForBlocking();
    const auto deadline = timeout == WAIT_FOREVER ? std::chrono::steady_clock::time_point()
                                                  : zqrt::deadlineAfterTicks(timeout);
    int error = 0;
    for (;;) {
        if (s->deleted.load(std::memory_order_acquire)) {
            error = EIDRM;
            break;
        }
        const uint32_t previous = s->word.exchange(k_contended, std::memory_order_acquire);
        if (previous == k_free) {
            becomeOwner(*s, self);
            break;
        }
        if (previous == k_gone) {
            wakeEverySleeper(*s);  // the mark just overwrote the deletion
            error = EIDRM;
            break;
        }
        if (timeout == WAIT_FOREVER) {
            futexWait(s->word, k_contended, nullptr);
            continue;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            error = ETIMEDOUT;
            break;
        }
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const FutexTimeout relative = {static_cast<long>(nanoseconds / 1000000000),
                                       static_cast<long>(nanoseconds % 1000000000)};
        futexWait(s->word, k_contended, &relative);
    }
    s->waiters.fetch_sub(1);
    zqrt::reacquireTaskLock(depth);
    return error == 0 ? OK : fail(error);
}

// After deletion, or when a claim overwrote it.
void wakeEverySleeper(Semaphore& s) {
    s.word.store(k_gone, std::memory_order_release);
    futexWake(s.word, INT32_MAX);
}

// find() has seen the semaphore not deleted; one deleted since is taken or
// given as if the call had come first.
STATUS takeMutex(Semaphore* s, int timeout) {
    zqrt::Task* task = zqrt::currentTask();
    if (task == nullptr) return fail(ENOMEM);
    const TASK_ID self = task->id;
    if (s->owner.load(std::memory_order_relaxed) == self) {
        ++s->depth;
        return OK;
    }
    if (onlyThread()) {
        if (s->word.load(std::memory_order_relaxed) == k_free) {
            s->word.store(k_held, std::memory_order_relaxed);
            becomeOwner(*s, self);
            return OK;
        }
    } else {
        uint32_t expected = k_free;
        if (s->word.compare_exchange_strong(expected, k_held, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
            becomeOwner(*s, self);
            return OK;
        }
    }
    if (timeout == NO_WAIT) return fail(EAGAIN);
    return waitForMutex(s, self, timeout);
}

STATUS giveMutex(Semaphore* s) {
    zqrt::Task* task = zqrt::currentTaskIfAny();
    const TASK_ID self = task != nullptr ? task->id : 0;
    if (self == 0 || s->owner.load(std::memory_order_relaxed) != self) return fail(EPERM);
    if (--s->depth > 0) return OK;
    s->owner.store(0, std::memory_order_relaxed);
    if (onlyThread() && s->word.load(std::memory_order_relaxed) == k_held) {
        s->word.store(k_free, std::memory_order_relaxed);
        return OK;
    }
    const uint32_t previous = s->word.exchange(k_free, std::memory_order_release);
    if (previous == k_contended) {
        futexWake(s->word, 1);
    } else if (previous == k_gone) {
        wakeEverySleeper(*s);
    }
    return OK;
}

__attribute__((noinline)) STATUS takeBinary(Semaphore* s, int timeout) {
    std::unique_lock<std::mutex> hold(s->lock);
    if (s->deleted.load(std::memory_order_relaxed)) return fail(EINVAL);
    if (s->full) {
        s->full = false;
        return OK;
    }
    if (timeout == NO_WAIT) return fail(EAGAIN);

    const uint64_t flushes = s->flushes;
    s->waiters.fetch_add(1);
    s->waitersCame.notify_all();
    int depth = 0;
    waitLocked(
        hold, s->changed, timeout,
        [&] {
            return s->deleted.load(std::memory_order_relaxed) || s->flushes != flushes || s->full;
        },
        &depth);
    s->waiters.fetch_sub(1);

    // A flush releases the waiter without changing the state, so it takes
    // precedence over a give that came at the same time.
    int error = 0;
    if (s->deleted.load(std::memory_order_relaxed)) {
        error = EIDRM;
    } else if (s->flushes == flushes) {
        if (s->full) {
            s->full = false;
        } else {
            error = ETIMEDOUT;
        }
    }
    hold.unlock();
    zqrt::reacquireTaskLock(depth);
    return error == 0 ? OK : fail(error);
}

STATUS take(Semaphore* s, int timeout) {
    return s->kind == Kind::mutex ? takeMutex(s, timeout) : takeBinary(s, timeout);
}

__attribute__((noinline)) STATUS takeUncached(SEM_ID id, int timeout) {
    SemaphorePtr keep;
    Semaphore* s = findAndCache(id, keep);
    if (s == nullptr) return fail(EINVAL);
    return take(s, timeout);
}

__attribute__((noinline)) STATUS giveBinary(Semaphore* s) {
    {
        std::lock_guard<std::mutex> hold(s->lock);
        if (s->deleted.load(std::memory_order_relaxed)) return fail(EINVAL);
        s->full = true;
    }
    s->changed.notify_all();
    return OK;
}

STATUS give(Semaphore* s) { return s->kind == Kind::mutex ? giveMutex(s) : giveBinary(s); }

__attribute__((noinline)) STATUS giveUncached(SEM_ID id) {
    SemaphorePtr keep;
    Semaphore* s = findAndCache(id, keep);
    if (s == nullptr) return fail(EINVAL);
    return give(s);
}

}  // namespace

extern "C" SEM_ID semMCreate(int options) {
    const int known = SEM_Q_PRIORITY | SEM_DELETE_SAFE | SEM_INVERSION_SAFE;
    if ((options & ~known) != 0 ||
        ((options & SEM_INVERSION_SAFE) != 0 && (options & SEM_Q_PRIORITY) == 0)) {
        errno = EINVAL;
        return 0;
    }
    return add(Kind::mutex, options, false);
}

extern "C" SEM_ID semBCreate(int options, SEM_B_STATE initialState) {
    if ((options & ~SEM_Q_PRIORITY) != 0 ||
        (initialState != SEM_EMPTY && initialState != SEM_FULL)) {
        errno = EINVAL;
        return 0;
    }
    return add(Kind::binary, options, initialState == SEM_FULL);
}

// The common case, a cached semaphore, stays small enough to need no frame.
extern "C" STATUS semTake(SEM_ID id, int timeout) {
    if (timeout < WAIT_FOREVER) return fail(EINVAL);
    Semaphore* s = findCached(id);
    return s != nullptr ? take(s, timeout) : takeUncached(id, timeout);
}

extern "C" STATUS semGive(SEM_ID id) {
    Semaphore* s = findCached(id);
    return s != nullptr ? give(s) : giveUncached(id);
}

extern "C" STATUS semFlush(SEM_ID id) {
    SemaphorePtr keep;
    Semaphore* s = find(id, keep);
    if (s == nullptr) return fail(EINVAL);
    if (s->kind != Kind::binary) return fail(ENOTSUP);
    {
        std::lock_guard<std::mutex> hold(s->lock);
        if (s->deleted.load(std::memory_order_relaxed)) return fail(EINVAL);
        ++s->flushes;
    }
    s->changed.notify_all();
    return OK;
}

extern "C" STATUS semDelete(SEM_ID id) {
    SemaphorePtr s;
    {
        Table& t = table();
        std::lock_guard<std::mutex> hold(t.lock);
        auto found = t.semaphores.find(id);
        if (found == t.semaphores.end()) return fail(EINVAL);
        s = std::move(found->second);
        t.semaphores.erase(found);
    }
    {
        std::lock_guard<std::mutex> hold(s->lock);
        s->deleted.store(true, std::memory_order_release);
    }
    s->changed.notify_all();
    s->waitersCame.notify_all();
    if (s->kind == Kind::mutex) wakeEverySleeper(*s);
    return OK;
}

extern "C" STATUS zqrtSemWaitForWaiters(SEM_ID id, unsigned count, int timeout) {
    if (timeout < WAIT_FOREVER) return fail(EINVAL);
    SemaphorePtr keep;
    Semaphore* s = find(id, keep);
    if (s == nullptr) return fail(EINVAL);
    std::unique_lock<std::mutex> hold(s->lock);
    auto done = [&] {
        return s->deleted.load(std::memory_order_relaxed) || s->waiters.load() >= count;
    };
    if (s->deleted.load(std::memory_order_relaxed)) return fail(EINVAL);
    if (done()) return OK;
    if (timeout == NO_WAIT) return fail(EAGAIN);
    s->watchers.fetch_add(1);
    int depth = 0;
    const bool reached = waitLocked(hold, s->waitersCame, timeout, done, &depth);
    s->watchers.fetch_sub(1);
    const bool deleted = s->deleted.load(std::memory_order_relaxed);
    hold.unlock();
    zqrt::reacquireTaskLock(depth);
    if (deleted) return fail(EIDRM);
    return reached ? OK : fail(ETIMEDOUT);
}
