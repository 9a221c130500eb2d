#include "ini_mgr/ini_mgr_lock.h"

#include <stdio.h>

#include "frame/trace.h"
#include "ini_mgr/ini_mgr_lock_name.h"

using zq::vyn::WideString;
using zq::vyn::osdep::NamedEvent;
using zq::vyn::osdep::RefusedNamedEvent;

std::unique_ptr<NamedEvent> iniMgrOpenLock(const char* path) {
    const WideString name(iniMgrLockName(path).c_str());
    try {
        return std::unique_ptr<NamedEvent>(new NamedEvent(name, false, true));
    } catch (const RefusedNamedEvent& refused) {
        char message[k_TraceLineCapacity];
        snprintf(message, sizeof message,
                 "Error: settings file %s cannot be locked: its lock file is refused (%s); "
                 "remove that file",
                 path, refused.what());
        VKS_TRACE(TRACE_ERROR, message);
        throw;
    }
}
