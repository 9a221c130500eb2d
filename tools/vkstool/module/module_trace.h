// The module's errors and warnings, told to the user whatever the
// trace-control file says.  The module reads its trace word only from
// "vkstrace.txt", once per process; the tool has the stand-in answer that
// read, in the tool's process only, with the user's own word raised to at
// least the warning level, so that the module traces every error and
// warning while the file itself stays as the user set it.  The module's
// trace lines (written to descriptor 1) are caught, and each error or
// warning reaches standard error once, with board paths and printable text;
// detail lines only when the user's own word asks for them.
#ifndef VKSTOOL_MODULE_TRACE_H
#define VKSTOOL_MODULE_TRACE_H

#include <cstdint>
#include <string>
#include <vector>

#include "vkstool/output/output.h"
#include "vkstool/tool.h"

namespace vkstool {

struct Diagnostic {
    std::string severity;  // "error", "warning" or "trace"
    std::string text;      // printable, with board paths
};

// Answers the module's read of the trace-control file and catches its
// trace lines from here on.  Call once the root is chosen and the real
// standard output is kept, before the module's first call.
void catchModuleTrace();

// The trace word that "vkstrace.txt" holds, as the module would read it.
uint32_t userTraceWord();

// Reads what the module traced since the last call; answers those raw lines.
std::string collectModuleTrace();

// A line of the readers linked into the tool, which trace through a sink.
void noteReaderLine(uint32_t level, const char* message);

// Every error and warning seen so far, each once, in order.
std::vector<Diagnostic> diagnostics();
// The error lines about `part` (a file the tool reports itself) are left
// out, now and from here on.
void forgetErrorsAbout(const std::string& part);
// The same for lines of every severity: for a failure the tool tells itself
// with its cause.
void forgetLinesAbout(const std::string& part);
// What diagnostics() holds, for the "warnings" of a JSON answer.
Json diagnosticsJson();

// Prints on standard error what has not been printed yet.
void printDiagnostics();

// Whether an error line has been printed: a command that printed one did not
// do all it was asked.
bool errorPrinted();

}  // namespace vkstool

#endif  // VKSTOOL_MODULE_TRACE_H
