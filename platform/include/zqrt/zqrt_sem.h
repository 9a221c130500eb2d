/*
 * Semaphores of the stand-in: the real-time system's binary semaphores, on a
 * host mutex and condition variable each, and its mutual-exclusion
 * semaphores, on a futex lock word each (as fast as the host's own mutexes).
 *
 * An identifier stays unknown once its semaphore is deleted: every call then
 * answers ERROR with errno EINVAL instead of touching freed memory, and
 * identifiers are not reused.  Waiters are woken in the host's order; the
 * queueing option is checked and recorded, not applied.  Priority
 * inheritance and deletion safety are recorded too: the host has no
 * priorities to inherit and the stand-in cannot delete tasks.
 */
#ifndef ZQRT_SEM_H
#define ZQRT_SEM_H

#include <stddef.h>

#include "zqrt/zqrt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Options. */
#define SEM_Q_FIFO 0x0
#define SEM_Q_PRIORITY 0x1
#define SEM_DELETE_SAFE 0x4
#define SEM_INVERSION_SAFE 0x8

/* The initial state of a binary semaphore. */
typedef int SEM_B_STATE;
#define SEM_EMPTY 0
#define SEM_FULL 1

/*
 * A mutual-exclusion semaphore: free when created; its owner may take it
 * again, and every take needs one give.  Options: a queueing option with any
 * of SEM_DELETE_SAFE and SEM_INVERSION_SAFE, the latter only with
 * SEM_Q_PRIORITY.  Answers 0 with errno EINVAL for other options, ENOMEM.
 */
SEM_ID semMCreate(int options);

/*
 * A binary semaphore, SEM_EMPTY or SEM_FULL.  Options: a queueing option
 * only.  Answers 0 with errno EINVAL for other options or states, ENOMEM.
 */
SEM_ID semBCreate(int options, SEM_B_STATE initialState);

/*
 * Takes the semaphore, waiting at most timeout ticks (WAIT_FOREVER: without
 * a limit; NO_WAIT: not at all).  OK when taken, and also when a semFlush
 * released the wait.  ERROR with errno EAGAIN when NO_WAIT found it taken,
 * ETIMEDOUT when the time ran out, EIDRM when it was deleted during the
 * wait, EINVAL for an unknown identifier or a timeout below WAIT_FOREVER.
 * A caller that holds taskLock gives the lock up while it waits.
 */
STATUS semTake(SEM_ID semaphore, int timeout);

/*
 * Gives the semaphore: a binary one becomes full (giving a full one changes
 * nothing); a mutual-exclusion one loses one level of its owner's hold.
 * ERROR with errno EPERM when the caller does not own the mutual-exclusion
 * semaphore, EINVAL for an unknown identifier.
 */
STATUS semGive(SEM_ID semaphore);

/*
 * Releases every task waiting on a binary semaphore, whose state stays as it
 * is.  ERROR with errno ENOTSUP for a mutual-exclusion semaphore, EINVAL for
 * an unknown identifier.
 */
STATUS semFlush(SEM_ID semaphore);

/*
 * Deletes the semaphore; its waiters return ERROR with errno EIDRM.  ERROR
 * with errno EINVAL for an unknown identifier.
 */
STATUS semDelete(SEM_ID semaphore);

/*
 * For tests: waits until at least count tasks are waiting in semTake on the
 * semaphore, or the timeout in ticks runs out (ERROR with errno ETIMEDOUT,
 * or EAGAIN for NO_WAIT; EIDRM when deleted meanwhile, EINVAL for an unknown
 * identifier), so that a test can give, flush or delete under its waiters
 * without sleeping.
 */
STATUS zqrtSemWaitForWaiters(SEM_ID semaphore, unsigned count, int timeout);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_SEM_H */
