// What the task calls report of a task, and the priority they record.

#include <errno.h>
#include <stdio.h>

#include "task_registry.h"
#include "zqrt/zqrt_task.h"

using namespace zqrt;

namespace {

// taskTcb's copy for the calling thread.
thread_local WIND_TCB t_controlBlock;

// Size is deduced from the destination array, so a longer name is cut to fit and still terminated:
// an array of 8 gets at most 7 characters and the null.
template <size_t Size>
void copyName(char (&out)[Size], const std::string& name) {
    snprintf(out, Size, "%s", name.c_str());
}

}  // namespace

extern "C" TASK_ID taskNameToId(const char* name) {
    if (name == nullptr) {
        errno = EINVAL;
        return ERROR;
    }
    // Held until the id has been read, since unregisterTask may destroy the task once the lock is
    // free. Of several tasks sharing a name, the one registered first is found.
    std::lock_guard<std::mutex> hold(taskRegistryLock());
    Task* task = findTaskByNameLocked(name);
    if (task == nullptr) {
        errno = ESRCH;
        return ERROR;
    }
    return task->id;
}

// The result points into the task's own string, not a copy, so it lasts no longer than the task's
// registration.
extern "C" const char* taskName(TASK_ID id) {
    const char* name = nullptr;
    withTask(id, [&](Task& task) { name = task.name.c_str(); });
    return name;
}

// Each thread has one block, which its next successful call overwrites; writing to it does not
// change the task.
extern "C" WIND_TCB* taskTcb(TASK_ID id) {
    WIND_TCB copy;
    const bool known = withTask(id, [&](Task& task) {
        copy.id = task.id;
        copyName(copy.name, task.name);
        copy.priority = task.priority;
        copy.options = task.options;
        copy.stackSize = task.stackSize;
    });
    if (!known) return nullptr;
    // Reached only for a known task, so a failed lookup leaves the thread's earlier result intact.
    t_controlBlock = copy;
    return &t_controlBlock;
}

extern "C" STATUS taskOptionsGet(TASK_ID id, int* options) {
    if (options == nullptr) {
        errno = EINVAL;
        return ERROR;
    }
    return withTask(id, [&](Task& task) { *options = task.options; }) ? OK : ERROR;
}

extern "C" STATUS taskPriorityGet(TASK_ID id, int* priority) {
    if (priority == nullptr) {
        errno = EINVAL;
        return ERROR;
    }
    return withTask(id, [&](Task& task) { *priority = task.priority; }) ? OK : ERROR;
}

extern "C" STATUS taskInfoGet(TASK_ID id, TASK_DESC* info) {
    if (info == nullptr) {
        errno = EINVAL;
        return ERROR;
    }
    // Filled first and handed over whole, so *info is untouched when the id is unknown.
    TASK_DESC copy;
    const bool known = withTask(id, [&](Task& task) {
        copy.td_id = task.id;
        copyName(copy.td_name, task.name);
        copy.td_priority = task.priority;
        copy.td_options = task.options;
        copy.td_stackSize = task.stackSize;
    });
    if (!known) return ERROR;
    *info = copy;
    return OK;
}

extern "C" STATUS taskPrioritySet(TASK_ID id, int priority) {
    // Both ends are accepted, and the range is checked before the id is looked up.
    if (priority < 0 || priority > zqrt::k_lowestTaskPriority) {
        errno = EINVAL;
        return ERROR;
    }
    // Only the recorded number changes; nothing here asks the host to reschedule the thread.
    return withTask(id, [&](Task& task) { task.priority = priority; }) ? OK : ERROR;
}
