// An abstract task of the real-time system: derive, implement run(), start
// it, and join it before the object goes away.
//
// Lifecycle: constructed (not started) -> start() -> running -> run()
// returns (finished) -> wait() has seen it (joined) -> join() -> not started
// again, and startable again.  The destructor does nothing to the task: it
// neither stops it nor waits for it, so the owner joins a started thread
// before destroying it.
//
// Every thread's task is named "tZqVyn<n>", n counting up across all threads
// of the module from 0 and skipping names another task holds.
#ifndef VKSUTILS_FOUNDATION_OSDEP_THREAD_H
#define VKSUTILS_FOUNDATION_OSDEP_THREAD_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "zqrt/zqrt_types.h"

// When not 0, threads are spawned without filling their stacks with the
// pattern that stack profiling reads (VX_NO_STACK_FILL).  Nothing in the
// module changes it; it is there to be set from the board's shell.
extern "C" int32_t zq_vyn_osdep_Thread_DisableStackProfiling;

namespace zq {
namespace vyn {
namespace osdep {

class Thread {
public:
    Thread() noexcept;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The task's work; what it answers is the task's result.
    virtual int32_t run() = 0;

    // Spawns the task with the calling task's priority and options and a
    // stack of stackSize bytes (0: the calling task's size; anything below
    // 32768 becomes 32768).  Raises PosixError with errno when a system call
    // fails, and PosixError with EBUSY for a thread that was started and not
    // joined yet; a failed start leaves the thread not started.
    void start(size_t stackSize = 0);

    // Returns once run() has returned; any number of tasks may wait, and a
    // thread that was never started is not waited for.
    void wait();

    // wait(), then releases what start() set up, so that the thread may be
    // started again or destroyed.
    void join();

    // Sets the task's priority to 100 - priority on the system's scale
    // (where smaller runs first): higher arguments are more urgent, 0 maps
    // to 100 and 100 to 0.  Raises PosixError for a priority the system
    // refuses (EINVAL), and with ESRCH when the thread has no task.
    void setPriority(int32_t priority);

    // Whether the calling task is this thread's task.
    bool isCurrent() const;

    // Gives the processor to the other ready tasks of the same priority.
    static void yield();

private:
    friend struct ThreadEntry;

    // task is written by start() and by the task itself as it begins (the
    // same value), so that isCurrent() is right inside run() even before
    // taskSpawn has returned to the starter.  joined is read and written
    // under taskLock only.  done and started belong to the owner.
    std::atomic<TASK_ID> task;
    SEM_ID done;
    uint8_t joined;
    uint8_t started;
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_THREAD_H
