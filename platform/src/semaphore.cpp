// Binary and mutual-exclusion semaphores, each on a host mutex and condition
// variable, reached through a table of identifiers so that a stale
// identifier is refused rather than followed.

#include <errno.h>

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

// lock guards every field below it.  changed is signalled when the
// semaphore may have become available, was flushed or deleted; waitersCame
// when a task starts to wait, or it was deleted.
struct Semaphore {
    Semaphore(Kind k, int o) : kind(k), options(o) {}
    const Kind kind;
    const int options;
    std::mutex lock;
    std::condition_variable changed;
    std::condition_variable waitersCame;
    bool full = false;        // binary
    TASK_ID owner = 0;        // mutex: the task that holds it, or 0
    unsigned depth = 0;       // mutex: how often the owner took it
    uint64_t flushes = 0;     // binary: semFlush calls so far
    unsigned waiters = 0;     // tasks waiting in semTake
    bool deleted = false;
};

using SemaphorePtr = std::shared_ptr<Semaphore>;

// s_table's lock guards its fields.  A call holds its semaphore by a shared
// pointer, so that one deleted meanwhile stays valid until the call ends.
// Never destroyed, like the task registry.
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

SemaphorePtr find(SEM_ID id) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto found = t.semaphores.find(id);
    if (found == t.semaphores.end()) return nullptr;
    return found->second;
}

// Under the semaphore's lock: whether the task could take it now.
bool available(const Semaphore& s, TASK_ID self) {
    return s.kind == Kind::binary ? s.full : (s.owner == 0 || s.owner == self);
}

void takeLocked(Semaphore& s, TASK_ID self) {
    if (s.kind == Kind::binary) {
        s.full = false;
    } else {
        s.owner = self;
        ++s.depth;
    }
}

// A blocking wait under the semaphore's lock, giving taskLock up meanwhile;
// answers whether done() held before the timeout.
template <typename Condition, typename Done>
bool waitLocked(std::unique_lock<std::mutex>& hold, Condition& condition, int timeout,
                Done done, int* heldDepth) {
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

extern "C" STATUS semTake(SEM_ID id, int timeout) {
    if (timeout < WAIT_FOREVER) return fail(EINVAL);
    SemaphorePtr s = find(id);
    if (s == nullptr) return fail(EINVAL);
    TASK_ID self = 0;
    if (s->kind == Kind::mutex) {
        zqrt::Task* task = zqrt::currentTask();
        if (task == nullptr) return fail(ENOMEM);
        self = task->id;
    }

    std::unique_lock<std::mutex> hold(s->lock);
    if (s->deleted) return fail(EINVAL);
    if (available(*s, self)) {
        takeLocked(*s, self);
        return OK;
    }
    if (timeout == NO_WAIT) return fail(EAGAIN);

    const uint64_t flushes = s->flushes;
    ++s->waiters;
    s->waitersCame.notify_all();
    int depth = 0;
    waitLocked(hold, s->changed, timeout, [&] {
        return s->deleted || s->flushes != flushes || available(*s, self);
    }, &depth);
    --s->waiters;

    // A flush releases the waiter without changing the state, so it takes
    // precedence over a give that came at the same time.
    int error = 0;
    if (s->deleted) {
        error = EIDRM;
    } else if (s->flushes == flushes) {
        if (available(*s, self)) {
            takeLocked(*s, self);
        } else {
            error = ETIMEDOUT;
        }
    }
    hold.unlock();
    zqrt::reacquireTaskLock(depth);
    return error == 0 ? OK : fail(error);
}

extern "C" STATUS semGive(SEM_ID id) {
    SemaphorePtr s = find(id);
    if (s == nullptr) return fail(EINVAL);
    if (s->kind == Kind::binary) {
        {
            std::lock_guard<std::mutex> hold(s->lock);
            if (s->deleted) return fail(EINVAL);
            s->full = true;
        }
        s->changed.notify_all();
        return OK;
    }
    zqrt::Task* task = zqrt::currentTaskIfAny();
    const TASK_ID self = task != nullptr ? task->id : 0;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        if (s->deleted) return fail(EINVAL);
        if (self == 0 || s->owner != self) return fail(EPERM);
        if (--s->depth > 0) return OK;
        s->owner = 0;
    }
    s->changed.notify_all();
    return OK;
}

extern "C" STATUS semFlush(SEM_ID id) {
    SemaphorePtr s = find(id);
    if (s == nullptr) return fail(EINVAL);
    if (s->kind != Kind::binary) return fail(ENOTSUP);
    {
        std::lock_guard<std::mutex> hold(s->lock);
        if (s->deleted) return fail(EINVAL);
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
        s->deleted = true;
    }
    s->changed.notify_all();
    s->waitersCame.notify_all();
    return OK;
}

extern "C" STATUS zqrtSemWaitForWaiters(SEM_ID id, unsigned count, int timeout) {
    if (timeout < WAIT_FOREVER) return fail(EINVAL);
    SemaphorePtr s = find(id);
    if (s == nullptr) return fail(EINVAL);
    std::unique_lock<std::mutex> hold(s->lock);
    auto done = [&] { return s->deleted || s->waiters >= count; };
    if (done() && !s->deleted) return OK;
    if (s->deleted) return fail(EINVAL);
    if (timeout == NO_WAIT) return fail(EAGAIN);
    int depth = 0;
    const bool reached = waitLocked(hold, s->waitersCame, timeout, done, &depth);
    const bool deleted = s->deleted;
    hold.unlock();
    zqrt::reacquireTaskLock(depth);
    if (deleted) return fail(EIDRM);
    return reached ? OK : fail(ETIMEDOUT);
}
