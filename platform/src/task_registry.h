// The living tasks of the process: what the task calls report and change.
#ifndef ZQRT_SRC_TASK_REGISTRY_H
#define ZQRT_SRC_TASK_REGISTRY_H

#include <errno.h>
#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "zqrt/zqrt_task.h"

namespace zqrt {

// Priorities run from 0, the most urgent, to this.
constexpr int k_lowestTaskPriority = 255;

// One task.  id, name, entry and arguments are fixed once the task is
// registered; priority, options and stack size change only under the
// registry's lock, and are read only under it.
struct Task {
    TASK_ID id = 0;
    std::string name;
    int priority = 0;
    int options = 0;
    size_t stackSize = 0;
    uint64_t sequence = 0;  // registration order: the oldest of a name wins
    zqrtTaskEntry entry = nullptr;
    intptr_t arguments[10] = {};
};

// The lock over every task's record and the registry itself; signalled
// whenever a task is unregistered.
std::mutex& taskRegistryLock();
std::condition_variable& taskExited();

// Gives the task an identifier and makes it known.  A null name gives
// "t<n>".  Throws std::bad_alloc.
TASK_ID registerTask(std::unique_ptr<Task> task, const char* name);

// Forgets the task, frees it and wakes those waiting for tasks to end.
void unregisterTask(Task* task);

// Under the registry's lock: the task of that identifier, or null; the
// oldest living task of that name, or null.
Task* findTaskLocked(TASK_ID id);
Task* findTaskByNameLocked(const char* name);

// Thread-local data that the semaphores read on every call.  Initial-exec,
// so that reading it is one load instead of a call into the dynamic
// loader: libzqrt is linked by the programs that use it and loaded with
// them, never by dlopen, which is what that model asks.
#define ZQRT_HOT_TLS __thread __attribute__((tls_model("initial-exec")))

// The calling thread's task, or null before it has an identity.
extern ZQRT_HOT_TLS Task* t_current;

// Gives the calling thread an identity; null when there is no memory.
Task* adoptCurrentThread();

// The calling thread's task, given an identity first when it has none; null
// only when there is no memory for one.  setCurrentTask binds a spawned
// task to the thread that runs it (null unbinds it).
inline Task* currentTask() { return t_current != nullptr ? t_current : adoptCurrentThread(); }
void setCurrentTask(Task* task);

// The calling thread's task if it has one yet, without making one.
inline Task* currentTaskIfAny() { return t_current; }

// Runs f(Task&) under the registry's lock on the task of that identifier (0:
// the caller's); answers false, with errno EINVAL, when there is none.
template <typename Function>
bool withTask(TASK_ID id, Function f) {
    if (id == 0) {
        Task* self = currentTask();
        if (self == nullptr) {
            errno = ENOMEM;
            return false;
        }
        id = self->id;
    }
    std::lock_guard<std::mutex> hold(taskRegistryLock());
    Task* task = findTaskLocked(id);
    if (task == nullptr) {
        errno = EINVAL;
        return false;
    }
    f(*task);
    return true;
}

}  // namespace zqrt

#endif  // ZQRT_SRC_TASK_REGISTRY_H
