#include "registrar/didevur/unread_registration_file.h"

#include <stdio.h>

#include <string>

#include "frame/trace.h"
#include "ini/ini_bad_copy.h"
#include "ini/ini_whole_file.h"

namespace vks_registration {

bool keepUnreadRegistrationFile(const char* path) {
    std::string bytes;
    switch (iniReadWholeFile(path, bytes)) {
        case IniWholeFile::Missing:
        case IniWholeFile::NotRegular:
            return true;
        case IniWholeFile::Read:
        case IniWholeFile::Failed:
            // A read that fails again still yields the part before the
            // failure, which is all that anybody can keep.
            break;
    }
    const std::string badPath = iniBadCopyPath(path);
    const bool kept = iniKeepBadCopy(path, bytes);
    char message[k_TraceLineCapacity];
    if (kept) {
        snprintf(message, sizeof message,
                 "Error: registration file %s was not read to its end; it is kept as %s before "
                 "it is written",
                 path, badPath.c_str());
    } else {
        snprintf(message, sizeof message,
                 "Error: registration file %s was not read to its end and cannot be kept as %s; "
                 "it is not written",
                 path, badPath.c_str());
    }
    VKS_TRACE(TRACE_ERROR, message);
    return kept;
}

void traceUnreadRegistrationFileNotWritten(const char* path) {
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message,
             "Error: Could not write registration file %s: it was not read to its end and no "
             "copy of it could be kept",
             path);
    VKS_TRACE(TRACE_ERROR, message);
}

}  // namespace vks_registration
