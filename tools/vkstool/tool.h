// What every command of the tool shares: the root it works on, where its
// output goes, and the way commands are added to the command line.
#ifndef VKSTOOL_TOOL_H
#define VKSTOOL_TOOL_H

#include <functional>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "system_paths/system_paths.h"
#include "vkstool/output/output.h"

namespace vkstool {

class Tool {
public:
    // The root of the board's disk on the host: --root, else ZQRT_ROOT, else
    // none (target paths are then host paths).  Set before any module call.
    // A --root that names no directory is refused only by a command that
    // uses the disk.
    void selectRoot(const std::string& requested);

    // The host path of a target path such as "/c/zq-rt/system/vks.vkr", as
    // the stand-in maps the module's own: "." and ".." resolved, never above
    // the root; a relative path is the host's.
    std::string hostPath(const std::string& targetPath) const;
    std::string hostSystemDirectory() const { return hostPath(k_SystemDirectoryNoSlash); }

    // Commands that read or change the system directory call this first: a
    // root without a system directory is a usage error, not a reason for the
    // module to create files in the wrong place.
    void requireSystemDirectory() const;
    // Whether the root (or the host, without one) has a system directory.
    bool hasSystemDirectory() const;

    void setOutput(std::unique_ptr<Output> output) { m_output = std::move(output); }
    bool hasOutput() const { return m_output != nullptr; }
    Output& out() { return *m_output; }
    // The command's one answer, which the output renders as text or JSON.
    void answer(const Answer& answer) { m_output->render(answer); }
    // What a command printed before it failed reaches the terminal before
    // the line that says why it failed.
    void flushOutput() {
        if (m_output) m_output->flush();
    }

private:
    std::string m_root;
    std::string m_missingRoot;
    std::unique_ptr<Output> m_output;
};

using Action = std::function<void(Tool&)>;

// Adds a subcommand that runs `action` once the whole command line has been
// read.  Options of the subcommand bind to storage that the caller keeps
// alive (as a rule a shared_ptr captured by the action).
CLI::App* addCommand(CLI::App& parent, const std::string& name, const std::string& description,
                     Action action);

// Adds a subcommand that only groups others; one of them must be named.
CLI::App* addGroup(CLI::App& parent, const std::string& name, const std::string& description);

// The action that the command line chose, or an empty function.
Action& chosenAction();

// Each file of commands adds its own.
void addGuidCommands(CLI::App& app);
void addConvertCommands(CLI::App& app);
void addTraceCommand(CLI::App& app);
void addSettingsCommands(CLI::App& app);
void addResourceCommand(CLI::App& app);
void addRegistrarCommands(CLI::App& app);

}  // namespace vkstool

#endif  // VKSTOOL_TOOL_H
