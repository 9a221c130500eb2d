// The registry of living tasks, and the identities of threads the stand-in
// did not spawn.

#include "task_registry.h"

#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>

#include "task_lock.h"
#include "ticks.h"

namespace zqrt {

ZQRT_HOT_TLS Task* t_current = nullptr;

namespace {

// s_registry's lock guards every field of it and every Task it holds.  The
// registry is never destroyed: detached task threads may still be leaving
// while the process runs its static destructors.
struct Registry {
    std::mutex lock;
    std::condition_variable exited;
    std::map<TASK_ID, std::unique_ptr<Task>> tasks;
    uintptr_t nextId = 1;
    uint64_t nextSequence = 1;
    unsigned nextDefaultName = 1;
    unsigned nextHostName = 1;
};

Registry& registry() {
    static Registry* s_registry = new Registry;
    return *s_registry;
}

// The identity of a thread the stand-in did not spawn; it ends with the
// thread.
struct HostIdentity {
    Task* task = nullptr;
    ~HostIdentity() {
        if (task == nullptr) return;
        releaseTaskLockAtExit();
        if (t_current == task) t_current = nullptr;
        unregisterTask(task);
    }
};

thread_local HostIdentity t_hostIdentity;

bool isMainThread() { return syscall(SYS_gettid) == getpid(); }

Task* adoptCallingThread() {
    auto task = std::make_unique<Task>();
    task->priority = ZQRT_HOST_TASK_PRIORITY;
    task->options = ZQRT_HOST_TASK_OPTIONS;
    task->stackSize = ZQRT_HOST_TASK_STACK_SIZE;
    Task* raw = task.get();
    if (isMainThread()) {
        registerTask(std::move(task), "tMain");
    } else {
        char name[32];
        {
            std::lock_guard<std::mutex> hold(registry().lock);
            snprintf(name, sizeof name, "tHost%u", registry().nextHostName++);
        }
        registerTask(std::move(task), name);
    }
    t_hostIdentity.task = raw;
    return raw;
}

}  // namespace

std::mutex& taskRegistryLock() { return registry().lock; }

std::condition_variable& taskExited() { return registry().exited; }

TASK_ID registerTask(std::unique_ptr<Task> task, const char* name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (name != nullptr) {
        task->name = name;
    } else {
        char made[32];
        snprintf(made, sizeof made, "t%u", r.nextDefaultName++);
        task->name = made;
    }
    // Identifiers are never 0 or ERROR, and never one in use after a wrap.
    TASK_ID id;
    do {
        id = static_cast<TASK_ID>(r.nextId++);
    } while (id == 0 || id == ERROR || r.tasks.count(id) != 0);
    task->id = id;
    task->sequence = r.nextSequence++;
    r.tasks.emplace(id, std::move(task));
    return id;
}

void unregisterTask(Task* task) {
    Registry& r = registry();
    std::unique_ptr<Task> gone;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        auto found = r.tasks.find(task->id);
        if (found == r.tasks.end()) return;
        gone = std::move(found->second);
        r.tasks.erase(found);
    }
    r.exited.notify_all();
}

Task* findTaskLocked(TASK_ID id) {
    Registry& r = registry();
    auto found = r.tasks.find(id);
    return found == r.tasks.end() ? nullptr : found->second.get();
}

Task* findTaskByNameLocked(const char* name) {
    // A walk over the living tasks, which are few.
    Task* oldest = nullptr;
    for (const auto& entry : registry().tasks) {
        Task* task = entry.second.get();
        if (task->name != name) continue;
        if (oldest == nullptr || task->sequence < oldest->sequence) oldest = task;
    }
    return oldest;
}

Task* adoptCurrentThread() {
    if (t_current != nullptr) return t_current;
    try {
        t_current = adoptCallingThread();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return t_current;
}

void setCurrentTask(Task* task) { t_current = task; }

}  // namespace zqrt

using namespace zqrt;

extern "C" TASK_ID taskIdSelf(void) {
    Task* self = currentTask();
    if (self == nullptr) {
        errno = ENOMEM;
        return ERROR;
    }
    return self->id;
}

extern "C" STATUS zqrtTaskWaitExit(TASK_ID task, int timeout) {
    if (timeout < WAIT_FOREVER) {
        errno = EINVAL;
        return ERROR;
    }
    if (task == 0 || (currentTaskIfAny() != nullptr && currentTaskIfAny()->id == task)) {
        errno = EDEADLK;
        return ERROR;
    }
    Registry& r = registry();
    auto gone = [&] { return r.tasks.count(task) == 0; };
    std::unique_lock<std::mutex> hold(r.lock);
    if (gone()) return OK;
    if (timeout == NO_WAIT) {
        errno = EAGAIN;
        return ERROR;
    }
    // Waiting here is blocking in a stand-in call: taskLock is given up.
    const int depth = releaseTaskLockForBlocking();
    bool ended = true;
    if (timeout == WAIT_FOREVER) {
        r.exited.wait(hold, gone);
    } else {
        ended = r.exited.wait_until(hold, deadlineAfterTicks(timeout), gone);
    }
    hold.unlock();
    reacquireTaskLock(depth);
    if (!ended) {
        errno = ETIMEDOUT;
        return ERROR;
    }
    return OK;
}
