// What the system answered when a write of the module's failed.  The module
// says that a file could not be written, but not why; the tool sees the
// stand-in's file calls through its table and keeps the last refusal of a
// call that writes (an open for writing, a write, a flush to disk, a
// rename, a check for write access, root giving a file away), with the file
// it concerned, so that a failed save can be reported with the system's own
// reason.  It observes the calls through the stand-in's interface for host
// programs, and replaces nothing.
#ifndef VKSTOOL_WRITE_WATCH_H
#define VKSTOOL_WRITE_WATCH_H

#include <string>

namespace vkstool {

struct WriteRefusal {
    std::string call;      // "open", "write", "rename", ...
    std::string hostPath;  // the file the call concerned, when known
    int cause = 0;         // errno; 0 when no write was refused
};

// Starts the watch.  Call before the module's first file call.
void watchWrites();

// The last refusal since the last forgetRefusals(), or one with cause 0.
WriteRefusal lastRefusal();
void forgetRefusals();

}  // namespace vkstool

#endif  // VKSTOOL_WRITE_WATCH_H
