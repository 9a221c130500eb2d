// taskSpawn: a task is a detached POSIX thread that runs the entry once.

#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include "task_lock.h"
#include "task_registry.h"
#include "zqrt/zqrt_task.h"

namespace {

void* runTask(void* raw) {
    zqrt::Task* task = static_cast<zqrt::Task*>(raw);
    zqrt::setCurrentTask(task);
    const intptr_t* a = task->arguments;
    task->entry(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    zqrt::releaseTaskLockAtExit();
    zqrt::setCurrentTask(nullptr);
    zqrt::unregisterTask(task);
    return nullptr;
}

// The recorded size is the task's; the host thread gets at least the host's
// default, since host code (and a sanitizer) needs more room than the board.
int setHostStack(pthread_attr_t* attributes, size_t requested) {
    size_t hostDefault = 0;
    int result = pthread_attr_getstacksize(attributes, &hostDefault);
    if (result != 0 || requested <= hostDefault) return result;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
    if (requested > SIZE_MAX - pageSize) return EINVAL;
    const size_t rounded = (requested + pageSize - 1) / pageSize * pageSize;
    return pthread_attr_setstacksize(attributes, rounded);
}

int startThread(zqrt::Task* task) {
    pthread_attr_t attributes;
    int result = pthread_attr_init(&attributes);
    if (result != 0) return result;
    result = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (result == 0) result = setHostStack(&attributes, task->stackSize);
    pthread_t thread;
    if (result == 0) result = pthread_create(&thread, &attributes, runTask, task);
    pthread_attr_destroy(&attributes);
    return result;
}

}  // namespace

extern "C" TASK_ID taskSpawn(const char* name, int priority, int options, size_t stackSize,
                             zqrtTaskEntry entry, intptr_t arg1, intptr_t arg2, intptr_t arg3,
                             intptr_t arg4, intptr_t arg5, intptr_t arg6, intptr_t arg7,
                             intptr_t arg8, intptr_t arg9, intptr_t arg10) {
    if (entry == nullptr || priority < 0 || priority > zqrt::k_lowestTaskPriority) {
        errno = EINVAL;
        return ERROR;
    }
    zqrt::Task* task = nullptr;
    TASK_ID id = ERROR;
    try {
        auto made = std::make_unique<zqrt::Task>();
        made->priority = priority;
        made->options = options;
        made->stackSize = stackSize;
        made->entry = entry;
        const intptr_t arguments[10] = {arg1, arg2, arg3, arg4, arg5,
                                        arg6, arg7, arg8, arg9, arg10};
        for (int i = 0; i < 10; ++i) made->arguments[i] = arguments[i];
        task = made.get();
        // Known by name before it runs, as on the board.
        id = zqrt::registerTask(std::move(made), name);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return ERROR;
    }
    // From here on the task may run, end and be freed at any moment.
    const int result = startThread(task);
    if (result != 0) {
        zqrt::unregisterTask(task);
        errno = result;
        return ERROR;
    }
    return id;
}
