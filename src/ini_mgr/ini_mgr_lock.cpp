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

void traceUnusable(const char* path, const std::string& lockName, int error) {
    char lockFile[ZQRT_SEM_PATH_MAX];
    if (zqrtSemHostPath(lockName.c_str(), lockFile, sizeof lockFile) != 0) {
        snprintf(lockFile, sizeof lockFile, "%s", lockName.c_str());
    }
    const bool noRoom = error == ENOSPC || error == EDQUOT;
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, noRoom ? k_NoRoomForLockFile : k_UnusableLockFile, path,
             lockFile, strerror(error));
    VKS_TRACE(TRACE_ERROR, message);
}

}  // namespace

std::unique_ptr<NamedEvent> iniMgrTakeLock(const char* path) {
    const std::string lockName = iniMgrLockName(path);
    try {
        std::unique_ptr<NamedEvent> lock(new NamedEvent(lockName.c_str(), false, true));
        lock->wait();
        return lock;
    } catch (const RefusedNamedEvent& refused) {
        traceRefused(path, refused.what());
        throw;
    } catch (const PosixError& failure) {
        if (failure.whatcode() != ENOMEM) traceUnusable(path, lockName, failure.whatcode());
        throw;
    }
}
