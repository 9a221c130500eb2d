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

// The calling thread's task, given an identity first when it has none; null
// only when there is no memory for one.  setCurrentTask binds a spawned
// task to the thread that runs it (null unbinds it).
Task* currentTask();
void setCurrentTask(Task* task);

// The calling thread's task if it has one yet, without making one.
Task* currentTaskIfAny();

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
