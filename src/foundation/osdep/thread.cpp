#include "foundation/osdep/thread.h"

#include <errno.h>
#include <stdio.h>

#include "foundation/osdep/os_exception.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_task.h"

extern "C" {
int32_t zq_vyn_osdep_Thread_DisableStackProfiling = 0;
}

namespace zq {
namespace vyn {
namespace osdep {

namespace {

constexpr size_t k_MinimumStackSize = 0x8000;
// The option bits a thread inherits from its starter.
constexpr uint32_t k_InheritedOptions = 0xFF006180u;
// The system's scale runs the other way round from setPriority's.
constexpr int64_t k_PriorityBase = 100;

const char k_TaskNameFormat[] = "tZqVyn%u";
constexpr size_t k_TaskNameSize = 24;

// Numbers the task names; shared by every thread of the module.
std::atomic<uint32_t> s_threadCount{0};

// Raises PosixError for an error number of our own choosing, with the C
// library's text for it, as for a failing call.
[[noreturn]] void raiseErrno(int number) {
    errno = number;
    throw PosixError();
}

}  // namespace

// The entry of every thread's task.  It records the task's identifier
// before run() can ask isCurrent(), and gives the done semaphore after run()
// has returned -- also when run() let an exception out, which would
// otherwise end the process and leave every waiter waiting.  After the give
// the Thread may be gone at any moment: nothing of it is touched then.
struct ThreadEntry {
    static int thread_func(intptr_t argument, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                           intptr_t, intptr_t, intptr_t, intptr_t) {
        Thread* self = reinterpret_cast<Thread*>(argument);
        self->task.store(taskIdSelf(), std::memory_order_relaxed);
        const SEM_ID done = self->done;
        int32_t result = -1;
        try {
            result = self->run();
        } catch (...) {
        }
        semGive(done);
        return result;
    }
};

Thread::Thread() noexcept : task(0), done(0), joined(0), started(0) {}

Thread::~Thread() = default;

void Thread::start(size_t stackSize) {
    if (started) raiseErrno(EBUSY);
    const SEM_ID semaphore = semBCreate(SEM_Q_PRIORITY, SEM_EMPTY);
    if (semaphore == 0) throw PosixError();
    started = 1;
    joined = 0;
    done = semaphore;
    try {
        const TASK_ID self = taskIdSelf();
        const WIND_TCB* tcb = taskTcb(self);
        if (tcb == nullptr) throw PosixError();
        const int priority = tcb->priority;

        int options = 0;
        if (taskOptionsGet(self, &options) != OK) throw PosixError();

        if (stackSize == 0) {
            TASK_DESC info;
            if (taskInfoGet(self, &info) != OK) throw PosixError();
            stackSize = info.td_stackSize;
        }
        if (stackSize < k_MinimumStackSize) stackSize = k_MinimumStackSize;

        // The counter moves past every name it tries, so that names count up
        // across all threads even where one is skipped.
        char name[k_TaskNameSize];
        do {
            snprintf(name, sizeof name, k_TaskNameFormat, s_threadCount.fetch_add(1));
        } while (taskNameToId(name) != ERROR);

        uint32_t bits = static_cast<uint32_t>(options);
        if (zq_vyn_osdep_Thread_DisableStackProfiling != 0) bits |= VX_NO_STACK_FILL;
        bits &= k_InheritedOptions;

        const TASK_ID spawned =
            taskSpawn(name, priority, static_cast<int>(bits), stackSize, &ThreadEntry::thread_func,
                      reinterpret_cast<intptr_t>(this), 0, 0, 0, 0, 0, 0, 0, 0, 0);
        if (spawned == ERROR) throw PosixError();
        task.store(spawned, std::memory_order_relaxed);
    } catch (...) {
        semDelete(semaphore);
        done = 0;
        started = 0;
        throw;
    }
}

// The test of joined and the take form one step under the preemption lock;
// the take gives the lock up while it blocks, so the other waiters (and the
// task itself) run meanwhile.  The first waiter to see the task finish
// flushes the semaphore, which releases every other waiter.
void Thread::wait() {
    taskLock();
    if (!joined && done != 0) {
        semTake(done, WAIT_FOREVER);
        joined = 1;
        semFlush(done);
    }
    taskUnlock();
}

void Thread::join() {
    wait();
    taskLock();
    const SEM_ID semaphore = done;
    done = 0;
    started = 0;
    taskUnlock();
    if (semaphore != 0) semDelete(semaphore);
}

void Thread::setPriority(int32_t priority) {
    const TASK_ID id = task.load(std::memory_order_relaxed);
    // Task 0 would be the caller: a thread without a task has no priority.
    if (id == 0) raiseErrno(ESRCH);
    const int64_t system = k_PriorityBase - static_cast<int64_t>(priority);
    if (system < INT32_MIN || system > INT32_MAX) raiseErrno(EINVAL);
    if (taskPrioritySet(id, static_cast<int>(system)) != OK) throw PosixError();
}

bool Thread::isCurrent() const { return task.load(std::memory_order_relaxed) == taskIdSelf(); }

void Thread::yield() { taskDelay(0); }

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
