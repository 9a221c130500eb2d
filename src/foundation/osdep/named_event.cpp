#include "foundation/osdep/named_event.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/sleep.h"
#include "zqrt/zqrt_named_sem.h"

namespace zq {
namespace vyn {
namespace osdep {

namespace {

// Only the owner may open the lock again: another user's task must not take
// or jam the module's file locks.
constexpr mode_t k_SemaphoreMode = S_IRUSR | S_IWUSR;

constexpr uint32_t k_PollMilliseconds = 50;

// Raises what the failing call of the stand-in says: the refusal of a file
// of the name, when it refused one, or the system's error.
[[noreturn]] void raiseFailure() {
    if (errno == EPERM) {
        if (const char* refusal = zqrtSemRefusal()) throw RefusedNamedEvent(refusal);
    }
    throw PosixError();
}

}  // namespace

RefusedNamedEvent::RefusedNamedEvent(const char* reason) : PosixError(reason, EPERM) {}
RefusedNamedEvent::~RefusedNamedEvent() = default;

NamedEvent::NamedEvent(const WideString& name, bool manualReset, bool initiallySet)
    : NamedEvent(name.c_str(), manualReset, initiallySet) {}

NamedEvent::NamedEvent(const WCHAR* name, bool manualReset, bool initiallySet)
    : NamedEvent(NarrowString(name).c_str(), manualReset, initiallySet) {}

NamedEvent::NamedEvent(const char* name, bool manualReset, bool initiallySet)
    : m_manualReset(manualReset) {
    // An automatic event created set is a lock: its holder is recorded, so
    // that a process that dies holding it does not wedge the others.
    const int flags = O_CREAT | (!manualReset && initiallySet ? ZQRT_SEM_LOCK : 0);
    m_semaphore = zqrtSemOpen(name, flags, k_SemaphoreMode, initiallySet ? 1 : 0);
    if (m_semaphore == ZQRT_SEM_FAILED) raiseFailure();
}

NamedEvent::~NamedEvent() { zqrtSemClose(m_semaphore); }

void NamedEvent::set() {
    if (zqrtSemPost(m_semaphore) != 0) throw PosixError();
}

void NamedEvent::reset() {
    if (zqrtSemTrywait(m_semaphore) != 0 && errno != EAGAIN) raiseFailure();
}

bool NamedEvent::isSet() const {
    int value = 0;
    if (zqrtSemGetvalue(m_semaphore, &value) != 0) throw PosixError();
    return value > 0;
}

bool NamedEvent::tryWait() {
    if (m_manualReset) return isSet();
    if (zqrtSemTrywait(m_semaphore) == 0) return true;
    if (errno == EAGAIN) return false;
    raiseFailure();
}

bool NamedEvent::wait(uint32_t timeout) {
    if (timeout == k_WaitForever) {
        if (m_manualReset) {
            while (!tryWait()) Sleep(k_PollMilliseconds);
            return true;
        }
        if (zqrtSemWait(m_semaphore) != 0) raiseFailure();
        return true;
    }
    for (;;) {
        if (tryWait()) return true;
        if (timeout < k_PollMilliseconds) {
            Sleep(timeout);
            return tryWait();
        }
        Sleep(k_PollMilliseconds);
        timeout -= k_PollMilliseconds;
    }
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
