/*
 * Tasks of the stand-in: the real-time system's task calls on POSIX threads.
 *
 * Every thread that meets the stand-in has a task identity.  A task made by
 * taskSpawn has the name, priority, options and stack size it was spawned
 * with.  The process's main thread is "tMain"; any other thread the stand-in
 * did not make (a std::thread, a test runner's worker) becomes "tHost<n>" the
 * first time it needs an identity.  Both get ZQRT_HOST_TASK_PRIORITY,
 * ZQRT_HOST_TASK_OPTIONS and ZQRT_HOST_TASK_STACK_SIZE.  An identity ends
 * with its thread, and the name of a finished task is free again.
 *
 * Priorities (0 most urgent, 255 least) are recorded and reported, never
 * applied to the host's scheduler.  Task names need not be unique; a lookup
 * by name finds the oldest living task of that name.
 *
 * Where a call takes a task identifier, 0 means the calling task (the record
 * of delays excepted, where it means every task).
 */
#ifndef ZQRT_TASK_H
#define ZQRT_TASK_H

#include <stddef.h>
#include <stdint.h>

#include "zqrt/zqrt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Task options the module passes; others are recorded as given. */
#define VX_FP_TASK 0x0008
#define VX_NO_STACK_FILL 0x0100

/* The identity of threads the stand-in did not spawn. */
#define ZQRT_HOST_TASK_PRIORITY 100
#define ZQRT_HOST_TASK_OPTIONS VX_FP_TASK
#define ZQRT_HOST_TASK_STACK_SIZE 0x10000

/* The room for a task's name in the records below, terminator included. */
#define ZQRT_TASK_NAME_MAX 64

/*
 * The entry of a spawned task: it receives the ten arguments of taskSpawn.
 * An entry that uses fewer still declares all ten, so that the call is
 * well defined.  What it answers is ignored.
 */
typedef int (*zqrtTaskEntry)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                             intptr_t, intptr_t, intptr_t);

/*
 * A task's control block, as taskTcb hands it out.  The name is cut to fit
 * the array; lookups by name use the whole name.
 */
typedef struct WIND_TCB {
    TASK_ID id;
    char name[ZQRT_TASK_NAME_MAX];
    int priority;
    int options;
    size_t stackSize;
} WIND_TCB;

/* What taskInfoGet reports of a task. */
typedef struct TASK_DESC {
    TASK_ID td_id;
    char td_name[ZQRT_TASK_NAME_MAX];
    int td_priority;
    int td_options;
    size_t td_stackSize;
} TASK_DESC;

/*
 * Starts a task: a new thread that calls entry with the ten arguments and
 * ends when entry returns.  A null name gives "t<n>".  The host thread gets
 * at least the host's default stack, whatever size is recorded.  Answers the
 * task's identifier, which is known to the name lookups before the task
 * runs; or ERROR with errno EINVAL (no entry, a priority outside 0..255),
 * ENOMEM, or the host's reason the thread could not start.
 */
TASK_ID taskSpawn(const char* name, int priority, int options, size_t stackSize,
                  zqrtTaskEntry entry, intptr_t arg1, intptr_t arg2, intptr_t arg3, intptr_t arg4,
                  intptr_t arg5, intptr_t arg6, intptr_t arg7, intptr_t arg8, intptr_t arg9,
                  intptr_t arg10);

/* The calling task's identifier; a thread without one is given one first. */
TASK_ID taskIdSelf(void);

/* The oldest living task of that name, or ERROR with errno ESRCH (EINVAL for
 * a null name). */
TASK_ID taskNameToId(const char* name);

/* A task's name, or a null pointer for an unknown task.  The text lives as
 * long as the task. */
const char* taskName(TASK_ID task);

/*
 * A copy of the task's control block, or a null pointer (errno EINVAL) for an
 * unknown task.  The copy belongs to the calling thread and stays valid until
 * that thread's next taskTcb call, so that reading it never races with a
 * change made on another thread.
 */
WIND_TCB* taskTcb(TASK_ID task);

/* Fills *options, *priority or *info for the task; ERROR with errno EINVAL
 * for an unknown task or a null pointer. */
STATUS taskOptionsGet(TASK_ID task, int* options);
STATUS taskPriorityGet(TASK_ID task, int* priority);
STATUS taskInfoGet(TASK_ID task, TASK_DESC* info);

/* Records a new priority (0..255) for the task; ERROR with errno EINVAL for
 * an unknown task or a priority outside that range. */
STATUS taskPrioritySet(TASK_ID task, int priority);

/*
 * Suspends the caller for that many clock ticks (sysClkRateGet per second);
 * 0 only yields the processor.  Every call is recorded (see
 * zqrtDelayHistory).  A holder of taskLock keeps it through a yield, but not
 * while it sleeps: the lock is released and taken back.  ERROR with errno
 * EINVAL for a negative count.
 */
STATUS taskDelay(int ticks);

/*
 * The preemption lock, on the host a process-wide lock that the holder may
 * take again (every taskLock needs one taskUnlock).  While its holder blocks
 * in a call of the stand-in (semTake, taskDelay of 1 or more ticks,
 * zqrtSemWait, zqrtTaskWaitExit), the lock is released, and it is taken
 * back, at the same depth, before that call returns; a yield (taskDelay of
 * 0) does not block and keeps it.  A task that ends while holding it
 * releases it.  taskUnlock by a task that does not hold it answers ERROR
 * with errno EPERM.
 */
STATUS taskLock(void);
STATUS taskUnlock(void);

/*
 * For tests: waits until the task has ended (its identity is gone, its name
 * free) or the timeout in ticks (WAIT_FOREVER, NO_WAIT or a count) runs out.
 * OK when the task is gone, also when it was never known; ERROR with errno
 * ETIMEDOUT, or EAGAIN for NO_WAIT, when it still runs; ERROR with EDEADLK
 * when a task waits for itself.
 */
STATUS zqrtTaskWaitExit(TASK_ID task, int timeout);

/*
 * For tests: the ticks of the recorded taskDelay calls of one task, or of
 * every task when task is ZQRT_EVERY_TASK, oldest first.  Copies up to
 * capacity of them into ticks (which may be null when capacity is 0) and
 * answers how many there are.  The record keeps the first
 * ZQRT_DELAY_HISTORY_MAX calls since it was last cleared.
 */
#define ZQRT_EVERY_TASK ((TASK_ID)0)
#define ZQRT_DELAY_HISTORY_MAX 4096
size_t zqrtDelayHistory(TASK_ID task, int* ticks, size_t capacity);
void zqrtDelayHistoryClear(void);

/*
 * The calling thread's identifier as trace lines print it: the POSIX thread
 * handle of the caller, cut to the 32 bits the board's handles have.
 */
int32_t zqrtCallerId(void);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_TASK_H */
