/*
 * Named semaphores of the stand-in: the POSIX calls, under names of our own.
 *
 * The name the module passes (a lock name, often a path with slashes) is
 * turned into a valid POSIX semaphore name that also carries a short hash of
 * the root in force (zqrtRoot) and of the architecture: test runs under
 * different roots never share a semaphore, and neither do native and
 * emulated runs, whose semaphore layouts differ although they share
 * /dev/shm.  The name keeps a readable tail of the module's name and a hash
 * of all of it, so that distinct names stay distinct however they are cut
 * or mapped.
 *
 * Every semaphore this process creates is remembered until
 * zqrtSemUnlinkAll removes them by name; fixtures call it when they tear a
 * root down, so that no test leaves a semaphore behind.
 */
#ifndef ZQRT_NAMED_SEM_H
#define ZQRT_NAMED_SEM_H

#include <semaphore.h>
#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The room for a host semaphore name, terminator included. */
#define ZQRT_SEM_NAME_MAX 96

/*
 * Writes the host name of the module's semaphore name under the current
 * root.  Answers 0, or -1 with errno EINVAL for a null name or buffer,
 * ENAMETOOLONG when the buffer is too small.
 */
int zqrtSemName(const char* name, char* out, size_t size);

/*
 * sem_open under the mapped name.  oflag is 0, O_CREAT or O_CREAT | O_EXCL;
 * mode and value apply when the call creates the semaphore, and the mode
 * always grants its owner reading and writing, so that a lock created with
 * the bits 0 can be opened again.  Answers SEM_FAILED with errno set on
 * failure (EINVAL for a null name).
 */
sem_t* zqrtSemOpen(const char* name, int oflag, mode_t mode, unsigned int value);

/* sem_close, sem_post, sem_trywait and sem_getvalue; a null or SEM_FAILED
 * semaphore gives -1 with errno EINVAL. */
int zqrtSemClose(sem_t* semaphore);
int zqrtSemPost(sem_t* semaphore);
int zqrtSemTrywait(sem_t* semaphore);
int zqrtSemGetvalue(sem_t* semaphore, int* value);

/*
 * sem_wait, continued after a signal.  A caller that holds taskLock gives
 * the lock up while it waits.
 */
int zqrtSemWait(sem_t* semaphore);

/*
 * Unlinks every semaphore this process created and forgets them.  Those
 * still open stay usable by whoever holds them.  Answers 0, or -1 with the
 * errno of the first unlink that failed for another reason than the name
 * being gone already.
 */
int zqrtSemUnlinkAll(void);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_NAMED_SEM_H */
