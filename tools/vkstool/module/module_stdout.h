// The module writes its trace lines to standard output.  The tool's own
// output must stay clean for scripts, so before the first call of the module
// the tool keeps the real standard output for itself and points file
// descriptor 1 at standard error: whatever the module writes there lands
// among the diagnostics.
#ifndef VKSTOOL_MODULE_STDOUT_H
#define VKSTOOL_MODULE_STDOUT_H

#include <cstdio>
#include <functional>
#include <string>

namespace vkstool {

// Answers a stream on the real standard output and sends descriptor 1 (and
// the C library's stdout) to standard error.  When descriptors cannot be
// duplicated, stdout itself is answered and nothing is moved.
FILE* takeStandardOutput();

// Runs `body` and answers the trace lines the module wrote meanwhile (which
// reach the user as module_trace.h tells).  For the few answers that the
// module gives only as trace lines.
std::string catchModuleOutput(const std::function<void()>& body);

}  // namespace vkstool

#endif  // VKSTOOL_MODULE_STDOUT_H
