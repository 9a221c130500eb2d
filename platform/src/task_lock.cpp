// taskLock: on the board it stops preemption; on the host it is one
// process-wide lock that its holder may take again.

#include "task_lock.h"

#include <errno.h>

#include <condition_variable>
#include <mutex>

#include "task_registry.h"
#include "zqrt/zqrt_task.h"

namespace zqrt {
namespace {

// s_lock's mutex guards owner.  Never destroyed, for the same reason as the
// task registry.  Its mutex is taken after a blocking call's own object
// lock, and nothing is taken while it is held.
struct PreemptionLock {
    std::mutex mutex;
    std::condition_variable freed;
    TASK_ID owner = 0;
};

PreemptionLock& preemptionLock() {
    static PreemptionLock* s_lock = new PreemptionLock;
    return *s_lock;
}

// The calling thread's depth of hold: only the owner's is above 0.  Written
// only by its own thread, so that nesting, and a blocking call of a thread
// that holds nothing, never touch the shared lock.
thread_local int t_depth = 0;

void take(TASK_ID self, int depth) {
    PreemptionLock& lock = preemptionLock();
    std::unique_lock<std::mutex> hold(lock.mutex);
    lock.freed.wait(hold, [&] { return lock.owner == 0; });
    lock.owner = self;
    t_depth = depth;
}

int release() {
    const int depth = t_depth;
    if (depth == 0) return 0;
    PreemptionLock& lock = preemptionLock();
    {
        std::lock_guard<std::mutex> hold(lock.mutex);
        lock.owner = 0;
    }
    t_depth = 0;
    lock.freed.notify_all();
    return depth;
}

}  // namespace

int releaseTaskLockForBlocking() { return release(); }

void reacquireTaskLock(int depth) {
    if (depth == 0) return;
    // Only a thread with an identity can have held the lock.
    take(currentTaskIfAny()->id, depth);
}

void releaseTaskLockAtExit() { release(); }

}  // namespace zqrt

using namespace zqrt;

extern "C" STATUS taskLock(void) {
    if (t_depth > 0) {
        ++t_depth;
        return OK;
    }
    Task* self = currentTask();
    if (self == nullptr) {
        errno = ENOMEM;
        return ERROR;
    }
    take(self->id, 1);
    return OK;
}

extern "C" STATUS taskUnlock(void) {
    if (t_depth == 0) {
        errno = EPERM;
        return ERROR;
    }
    if (t_depth > 1) {
        --t_depth;
        return OK;
    }
    release();
    return OK;
}
