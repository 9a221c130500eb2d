// The preemption lock as the stand-in's blocking calls see it.
#ifndef ZQRT_SRC_TASK_LOCK_H
#define ZQRT_SRC_TASK_LOCK_H

namespace zqrt {

// A blocking call gives taskLock up while it waits, so that a task waiting
// under the lock never keeps out the task it waits for.  The call releases
// the lock only once it is sure to wait, and after it has registered itself
// as a waiter under its own object's lock (the object's lock is taken before
// the task lock's, never after), so that nothing it waits for can happen
// between the release and the wait.  It takes the lock back after it has
// dropped its object's lock.
//
// releaseTaskLockForBlocking answers the caller's depth of hold (0 when it
// holds none, and then it does nothing); reacquireTaskLock waits until the
// lock is free and takes it at that depth again (nothing for 0).
int releaseTaskLockForBlocking();
void reacquireTaskLock(int depth);

// A task that ends while holding the lock releases it.
void releaseTaskLockAtExit();

}  // namespace zqrt

#endif  // ZQRT_SRC_TASK_LOCK_H
