// Runs vkstool as a process, the way an installer or a script does, and
// keeps what it wrote to each stream and how it ended.
#ifndef VKS_TESTS_TOOLS_TOOL_PROCESS_H
#define VKS_TESTS_TOOLS_TOOL_PROCESS_H

#include <string>
#include <vector>

namespace vks_test {

struct ToolRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;  // standard output: tables and JSON
    std::string err;  // standard error: diagnostics and the module's trace lines
};

// Runs the built tool with these arguments (through the leg's emulator where
// there is one), in `workingDirectory` when it is not empty, with ZQRT_ROOT
// removed from its environment unless `zqrtRoot` is given.  Its standard
// output goes to the file `standardOutput` when that is given (the answer's
// `out` is then empty).
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& workingDirectory = "",
                const std::string& zqrtRoot = "", const std::string& standardOutput = "");

// Runs a program of the host (a shell, a formatter) found on PATH, the same
// way but never through the emulator.
ToolRun runHostProgram(const std::vector<std::string>& words);

}  // namespace vks_test

#endif  // VKS_TESTS_TOOLS_TOOL_PROCESS_H
