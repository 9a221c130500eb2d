#include "registration/unread_registration_file.h"

#include <stdio.h>

#include <string>

#include "foundation/osdep/bad_copy.h"
#include "foundation/osdep/whole_file.h"
#include "foundation/trace_sink.h"

namespace vks_registration {

bool keepUnreadRegistrationFile(const char* path) {
    std::string bytes;
    switch (readWholeFileBytes(path, bytes)) {
        case FileRead::Missing:
        case FileRead::NotRegular:
            return true;
        case FileRead::Read:
        case FileRead::ReadInPart:
        case FileRead::Failed:
            // A read that fails again still yields the part before the
            // failure, which is all that anybody can keep.
            break;
    }
    const std::string badPath = badCopyPath(path);
    const bool kept = keepBadCopy(path, bytes.data(), bytes.size(), badCopyMode(path));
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
    VKS_SINK_TRACE(TRACE_ERROR, message);
    return kept;
}

void traceUnreadRegistrationFileNotWritten(const char* path) {
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message,
             "Error: Could not write registration file %s: it was not read to its end and no "
             "copy of it could be kept",
             path);
    VKS_SINK_TRACE(TRACE_ERROR, message);
}

}  // namespace vks_registration
