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
 * A semaphore is a small file in /dev/shm holding its count, shared by every
 * process that opens the name.  A process maps each semaphore once and keeps
 * the mapping for as long as it lives, however often its tasks open and
 * close the name: opening is then a lookup, and the one address every task
 * of the process uses keeps the ordering that a give and the take after it
 * establish (a checker of races forgets it when memory is unmapped).
 *
 * Anybody may write into /dev/shm, and the names are easy to foresee, so an
 * existing file of the name is used only when it is a regular file, not a
 * symbolic link, with one name, owned by this user, by root or by the owner
 * of the system directory (/c/zq-rt/system under the root; so that the
 * store's service user and root share their locks), open to its owner alone,
 * and of the size and layout of a semaphore.  Any other file of the name is
 * refused at once: the open fails with EPERM and zqrtSemRefusal says which
 * file and why.  A file of the layout before this one is recognised and
 * replaced.  A semaphore is created open to its owner alone; one created by
 * root is given to the owner of the system directory.
 *
 * A semaphore opened with ZQRT_SEM_LOCK is used as a lock: a take through
 * that handle that brings the count from 1 to 0 records the taking process
 * beside the count, in the same atomic step, and a give clears the record.
 * The record is a tag that the process drew at random for the file and
 * owns by a record lock (fcntl) on the tag's byte of the file, which it
 * holds for as long as it keeps the semaphore mapped and which the system
 * drops when the process ends, however it ends; no live process shares a
 * tag, and a tag that a record names is never drawn again, so process ids
 * that repeat across pid namespaces or are reused do not matter.  A process
 * that dies while it is recorded does not wedge the others: the next lock
 * take that finds the count at 0 held by a tag nobody owns takes the lock
 * over, as robust mutexes do, and so does one that finds the count at 0
 * with nobody recorded.  Among the tasks of one process nothing is taken
 * over: a task that holds the lock and takes it again waits until some task
 * gives it.
 *
 * A lock is the file its name leads to.  Whoever removes a lock file while
 * it is held, or puts another in its place, lets the next opener make or
 * take a new one; a handle opened before, whose take then gets the old
 * file, would come in beside that opener.  So a lock take looks, once it
 * has taken, whether the name still leads to the file it took (the device
 * and inode of its descriptor against a fresh lstat of the path); when it
 * does not, it gives the old file back at once and starts again on the
 * file under the name, opened or made as the handle was.
 *
 * A new semaphore's file gets its room before it is mapped, so that a full
 * /dev/shm (no block or no inode left) fails the open with ENOSPC, where a
 * store into the mapping would raise SIGBUS, and leaves no file behind.
 *
 * Every semaphore this process creates is remembered until
 * zqrtSemUnlinkAll removes them by name; zqrtSemUnlinkRoot removes every
 * semaphore of the current root, whoever made it.  Fixtures call both when
 * they tear a root down, so that no test leaves a semaphore behind.
 */
#ifndef ZQRT_NAMED_SEM_H
#define ZQRT_NAMED_SEM_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The room for a host semaphore name, terminator included. */
#define ZQRT_SEM_NAME_MAX 96

/* The room for the host path of a semaphore's file, terminator included. */
#define ZQRT_SEM_PATH_MAX (ZQRT_SEM_NAME_MAX + 16)

/* The room for the reason of a refusal, terminator included. */
#define ZQRT_SEM_REFUSAL_MAX (ZQRT_SEM_PATH_MAX + 256)

/* An open semaphore; each successful zqrtSemOpen gives one of its own. */
typedef struct zqrt_sem zqrt_sem_t;

/* What zqrtSemOpen answers on failure. */
#define ZQRT_SEM_FAILED ((zqrt_sem_t*)0)

/* Added to zqrtSemOpen's oflag: takes through this handle use the semaphore
 * as a lock whose dead holder is taken over. */
#define ZQRT_SEM_LOCK 0x40000000

/*
 * Writes the host name of the module's semaphore name under the current
 * root.  Answers 0, or -1 with errno EINVAL for a null name or buffer,
 * ENAMETOOLONG when the buffer is too small.
 */
int zqrtSemName(const char* name, char* out, size_t size);

/* Writes the host path of the file that holds the semaphore of the name
 * under the current root; answers as zqrtSemName. */
int zqrtSemHostPath(const char* name, char* out, size_t size);

/*
 * sem_open under the mapped name.  oflag is 0, O_CREAT or O_CREAT | O_EXCL,
 * with ZQRT_SEM_LOCK or not; mode and value apply when the call creates the
 * semaphore.  Of the mode only the owner's bits count, and the owner may
 * always read and write, so that a lock created with the bits 0 can be
 * opened again.  Answers ZQRT_SEM_FAILED with errno set on failure: EINVAL
 * for a null name or a value above 0x7FFFFFFF, EPERM for a file of that
 * name that is refused (above; zqrtSemRefusal says why), ENOSPC when
 * /dev/shm has no room for a new file.  Never waits.
 */
zqrt_sem_t* zqrtSemOpen(const char* name, int oflag, mode_t mode, unsigned int value);

/*
 * Why this thread's last zqrtSemOpen, or lock take that followed its name
 * to a new file, refused the file of the name: the file's host path, a
 * colon and what is wrong with it ("a directory", "owned by uid 1000,
 * ...").  NULL when that call refused nothing.  Valid until the thread's
 * next zqrtSemOpen or lock take.
 */
const char* zqrtSemRefusal(void);

/* sem_close, sem_post, sem_trywait and sem_getvalue; a null semaphore gives
 * -1 with errno EINVAL.  A post beyond 0x7FFFFFFF gives EOVERFLOW.  A lock
 * take gives ENOLCK when this process cannot get a tag for the file (every
 * tag it drew was another live process's), and, when it follows its name to
 * a new file, the errors of zqrtSemOpen.  Closing frees the handle; the
 * process keeps the semaphore mapped. */
int zqrtSemClose(zqrt_sem_t* semaphore);
int zqrtSemPost(zqrt_sem_t* semaphore);
int zqrtSemTrywait(zqrt_sem_t* semaphore);
int zqrtSemGetvalue(zqrt_sem_t* semaphore, int* value);

/* The holder recorded in a lock's count: its tag, 0 when the count was not
 * taken by a lock take; and alive, 1 while some process (this one
 * included) owns that tag.  -1 with errno EINVAL for a null argument. */
int zqrtSemHolder(zqrt_sem_t* semaphore, uint32_t* tag, int* alive);

/* Where the tags of lock takes come from: by default the system's random
 * numbers.  A test sets a source of its own to offer two processes the
 * same tag; a null source restores the default.  A forked child keeps the
 * source of its parent. */
typedef uint32_t (*zqrtSemTagSource)(void);
void zqrtSemSetTagSource(zqrtSemTagSource source);

/*
 * sem_wait, continued after a signal.  A caller that holds taskLock gives
 * the lock up while it waits.  A lock handle looks at least every 50 ms
 * whether the process recorded as the holder is still there, so a holder
 * that dies is noticed within that time.  Fails as zqrtSemTrywait, but
 * for EAGAIN.
 */
int zqrtSemWait(zqrt_sem_t* semaphore);

/*
 * Unlinks every semaphore this process created and forgets them, and unmaps
 * the semaphores that no handle of this process has open.  Those still open
 * stay usable by whoever holds them.  Answers 0, or -1 with the errno of the
 * first unlink that failed for another reason than the name being gone
 * already.
 */
int zqrtSemUnlinkAll(void);

/*
 * Unlinks every semaphore of the current root and architecture, whoever
 * created it (a test's children, processes it killed), and what creations
 * cut short left.  For fixtures that tear a root down; the semaphores stay
 * usable by whoever has them open.  Answers as zqrtSemUnlinkAll.
 */
int zqrtSemUnlinkRoot(void);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_NAMED_SEM_H */
