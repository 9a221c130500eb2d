// An event shared by name between tasks and modules, on a POSIX named
// semaphore whose value is the event's state (above 0: set).
//
// A manual event stays set until reset(); an automatic one is cleared by the
// wait that obtains it.  An automatic event created initially set is a lock
// that is not recursive: wait() takes it, set() gives it back; the INI
// manager locks its files so.  Such a lock belongs to the process that took
// it: a process that dies holding it (killed, say) does not wedge the
// others, since the next task that waits for it in another process finds
// the holder gone and takes the lock over.  Among the tasks of one process
// it stays as on the board: a task that holds it and waits again waits
// until some task sets it.  The lock is the file its name leads to: a take
// of a file that was removed or replaced meanwhile gives it back and takes
// the file under the name instead, so it never comes in beside whoever
// made or took that file.
//
// The semaphore outlives every object that opened it: it keeps its value in
// the system, and is never removed by name.  Opening a name that exists
// takes the semaphore as it is, whatever initial state is asked for.
#ifndef VKSUTILS_FOUNDATION_OSDEP_NAMED_EVENT_H
#define VKSUTILS_FOUNDATION_OSDEP_NAMED_EVENT_H

#include <stdint.h>

#include "foundation/osdep/os_exception.h"
#include "foundation/string_base.h"
#include "vksutils/vkstypes.h"

// The platform's handle of an open semaphore (zqrt/zqrt_named_sem.h).
struct zqrt_sem;

namespace zq {
namespace vyn {
namespace osdep {

// wait() without a time limit.
constexpr uint32_t k_WaitForever = 0xFFFFFFFFu;

// What opening raises when a file of the event's name is there that the
// platform refuses to take for a semaphore (another user's, no regular
// file, a symbolic link, another layout): what() names the file and what is
// wrong with it, and the code is EPERM.  Nothing waits on such a file.  A
// lock's take raises it too when the name came to lead to such a file.
class RefusedNamedEvent : public PosixError {
public:
    explicit RefusedNamedEvent(const char* reason);
    ~RefusedNamedEvent() override;
};

class NamedEvent {
public:
    // Opens, or creates readable and writable by its owner only, the
    // semaphore of the name narrowed to 8-bit text (units above 0xFF become
    // "?").  Raises RefusedNamedEvent for a file of the name that is
    // refused, PosixError when it cannot be opened for another reason (with
    // ENOSPC when there is no room for a new one).
    NamedEvent(const WideString& name, bool manualReset, bool initiallySet);
    NamedEvent(const WCHAR* name, bool manualReset, bool initiallySet);
    // The same for a name that is 8-bit text already.
    NamedEvent(const char* name, bool manualReset, bool initiallySet);

    // Closes the semaphore.  A failure to close cannot be reported from a
    // destructor, and leaves nothing to undo: it is dropped.
    ~NamedEvent();

    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    // Each raises PosixError when the system call fails (RefusedNamedEvent
    // as above).
    void set();
    // Clears one signal; an event that is not set stays as it is.
    void reset();
    bool isSet() const;

    // Without waiting: a manual event answers isSet() and stays as it is; an
    // automatic event takes the signal when there is one.
    bool tryWait();

    // True when the event was obtained, false when the time ran out.
    // Without a limit a manual event is polled every 50 ms and an automatic
    // one waits in the system.  With a limit the event is polled every
    // 50 ms, the remainder below 50 ms slept once before a last try; a wait
    // of 0 tries, yields, and tries once more.
    bool wait(uint32_t timeoutMilliseconds = k_WaitForever);

private:
    // Held in the event itself, so that opening one allocates nothing of
    // its own: a settings call opens its file's lock every time.
    zqrt_sem* m_semaphore = nullptr;
    bool m_manualReset = false;
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_NAMED_EVENT_H
