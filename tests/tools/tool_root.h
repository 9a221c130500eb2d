// A fixture root for runs of the tool: a fresh temporary root with its
// system directory, optionally filled with the example system directory
// (product registration files, settings, trace file, dictionaries and the
// stand-in RPC module).  On tear-down it also removes the named locks the
// tool's processes left under this root.
#ifndef VKS_TESTS_TOOLS_TOOL_ROOT_H
#define VKS_TESTS_TOOLS_TOOL_ROOT_H

#include <string>
#include <vector>

#include "support/temp_root.h"
#include "tool_process.h"

namespace vks_test {

class ToolRoot {
public:
    ToolRoot();
    ~ToolRoot();

    // The root as the tool is given it (--root).
    const std::string& root() const { return m_root; }
    const TempRoot& files() const { return m_files; }
    std::string systemFile(const std::string& name) const {
        return std::string(systemDirectory()) + name;
    }

    // Copies examples/system and the built dictionaries into the system
    // directory.
    void layExampleSystem() const;
    // Copies the stand-in RPC module to /c/zq-rt/system/zqrpcs.out.
    void layRpcModule() const;

    // Runs the tool with --root first, then the arguments.
    ToolRun run(std::vector<std::string> arguments, const std::string& workingDirectory = "") const;

private:
    TempRoot m_files;
    std::string m_root;
};

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

}  // namespace vks_test

#endif  // VKS_TESTS_TOOLS_TOOL_ROOT_H
