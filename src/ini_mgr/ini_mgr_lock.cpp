/*
 * Turns a settings path into a held lock: the path gives the event's name, the event is opened and
 * then waited on. When either step fails, the lock is emptied, an error that an operator can act
 * on is traced, and the exception goes on to the caller.
 */
#include "ini_mgr/ini_mgr_lock.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "foundation/osdep/os_exception.h"
#include "frame/trace.h"
#include "ini_mgr/ini_mgr_lock_name.h"
#include "zqrt/zqrt_named_sem.h"

using zq::vyn::osdep::NamedEvent;
using zq::vyn::osdep::PosixError;
using zq::vyn::osdep::RefusedNamedEvent;

namespace {

constexpr size_t k_ShortLockName = 256;

constexpr char k_RefusedLockFile[] =
    "Error: settings file %s cannot be locked: its lock file is refused (%s); "
    "stop the store, then remove that file";
constexpr char k_NoRoomForLockFile[] =
    "Error: settings file %s cannot be locked: no room for its lock file %s (%s); "
    "make room in /dev/shm";
constexpr char k_UnusableLockFile[] =
    "Error: settings file %s cannot be locked: its lock file %s cannot be made or taken (%s)";

void traceRefused(const char* path, const char* refusal) {
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, k_RefusedLockFile, path, refusal);
    VKS_TRACE(TRACE_ERROR, message);
}

void traceUnusable(const char* path, const char* lockName, int error) {
    char lockFile[ZQRT_SEM_PATH_MAX];
    // Without a host path to show, the message falls back to the bare lock name.
    if (zqrtSemHostPath(lockName, lockFile, sizeof lockFile) != 0) {
        // Cut to the room: the name may be longer than any host path.
        snprintf(lockFile, sizeof lockFile, "%.*s", static_cast<int>(sizeof lockFile - 1),
                 lockName);
    }
    // Both formats take the same three arguments in the same order, so the error only selects the
    // wording.
    const bool noRoom = error == ENOSPC || error == EDQUOT;
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, noRoom ? k_NoRoomForLockFile : k_UnusableLockFile, path,
             lockFile, strerror(error));
    VKS_TRACE(TRACE_ERROR, message);
}

}  // namespace

void iniMgrTakeLock(const char* path, std::optional<NamedEvent>& lock) {
    // The name of a path of ordinary length stays on the stack.
    char shortName[k_ShortLockName];
    // Declared outside the try block because lockName may point into it, and the handlers still
    // use that name.
    std::string longName;
    const char* lockName = shortName;
    // The stack buffer serves names of up to 255 characters plus the terminator; longer ones go to
    // the heap.
    if (!iniMgrLockNameIn(path, shortName, sizeof shortName)) {
        longName = iniMgrLockName(path);
        lockName = longName.c_str();
    }
    try {
        // Created set, so the first taker's wait passes at once; being automatic, the event lets
        // one waiter through per set.
        lock.emplace(lockName, false, true);
        lock->wait();
    } catch (const RefusedNamedEvent& refused) {
        // The wait may have raised after the event was opened, so it is dropped to leave the
        // caller an empty lock.
        lock.reset();
        traceRefused(path, refused.what());
        throw;
    } catch (const PosixError& failure) {
        lock.reset();
        if (failure.whatcode() != ENOMEM) traceUnusable(path, lockName, failure.whatcode());
        throw;
    }
}
