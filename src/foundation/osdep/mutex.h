// The recursive lock of the module: the registrar's lock and the registrar
// guard.  A mutual-exclusion semaphore of the real-time system with priority
// queueing, deletion safety and priority inheritance: waiters queue by
// priority, the owner inherits the priority of its most urgent waiter and
// cannot be deleted while it holds the lock.
//
// The owner may take the lock again any number of times; every lock() needs
// one unlock().  Destroying a Mutex that a task holds is not allowed.
//
// Hold it with a MutexHolder for a scope, so that an early return or an
// exception never leaves it taken.
#ifndef VKSUTILS_FOUNDATION_OSDEP_MUTEX_H
#define VKSUTILS_FOUNDATION_OSDEP_MUTEX_H

#include <stdint.h>

namespace zq {
namespace vyn {
namespace osdep {

class Mutex {
public:
    // Raises std::bad_alloc when the system has no semaphore to give: a lock
    // that does not lock is never handed out.
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits without limit.  Neither reports anything; unlock() by a task
    // that does not hold the lock does nothing.
    void lock();
    void unlock();

    // Takes the lock when it is free or the caller's already; false when
    // another task holds it.
    bool tryLock();

    // Whether the calling task holds the lock (reliable from any task: only
    // the owner can find its own identifier there).
    bool isLockedByCurrentTask() const;

private:
    struct State;
    State* m_state;
};

class MutexHolder {
public:
    explicit MutexHolder(Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~MutexHolder() { m_mutex.unlock(); }
    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;

private:
    Mutex& m_mutex;
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_MUTEX_H
