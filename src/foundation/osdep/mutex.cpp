#include "foundation/osdep/mutex.h"

#include <atomic>

#include "foundation/exception.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_task.h"

namespace zq {
namespace vyn {
namespace osdep {

namespace {
constexpr int k_MutexOptions = SEM_Q_PRIORITY | SEM_DELETE_SAFE | SEM_INVERSION_SAFE;
}  // namespace

// The semaphore is recursive for its owner, but the owner's further takes
// are counted here instead of in the semaphore: the semaphore is held once,
// from the outermost lock to the last unlock, which is all that other tasks
// (and priority inheritance) can see, and taking the lock again costs no
// system call.  owner and depth change only while the semaphore is held, by
// its holder: depth is therefore read and written by the owner alone, and
// owner is atomic only because any task may read it.
struct Mutex::State {
    SEM_ID semaphore = 0;
    std::atomic<TASK_ID> owner{0};
    uint32_t depth = 0;
};

Mutex::Mutex() : m_state(new State) {
    m_state->semaphore = semMCreate(k_MutexOptions);
    if (m_state->semaphore == 0) {
        delete m_state;
        throw exception::OutOfMemory();
    }
}

Mutex::~Mutex() {
    semDelete(m_state->semaphore);
    delete m_state;
}

void Mutex::lock() {
    const TASK_ID self = taskIdSelf();
    if (m_state->owner.load(std::memory_order_relaxed) != self) {
        semTake(m_state->semaphore, WAIT_FOREVER);
        m_state->owner.store(self, std::memory_order_relaxed);
    }
    ++m_state->depth;
}

// An unlock by a task that does not hold the lock changes nothing (the
// semaphore would refuse the give), rather than corrupting the bookkeeping
// of the task that does.
void Mutex::unlock() {
    if (m_state->owner.load(std::memory_order_relaxed) != taskIdSelf()) return;
    if (--m_state->depth > 0) return;
    m_state->owner.store(0, std::memory_order_relaxed);
    semGive(m_state->semaphore);
}

bool Mutex::tryLock() {
    const TASK_ID self = taskIdSelf();
    if (m_state->owner.load(std::memory_order_relaxed) != self) {
        if (semTake(m_state->semaphore, NO_WAIT) != OK) return false;
        m_state->owner.store(self, std::memory_order_relaxed);
    }
    ++m_state->depth;
    return true;
}

bool Mutex::isLockedByCurrentTask() const {
    return m_state->owner.load(std::memory_order_relaxed) == taskIdSelf();
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
