// Completion scripts for bash and zsh, written from the tool's command
// table itself (the CLI11 application with every command added), so that
// a command, a group or an option added to the tool is completed without
// anyone writing a script again.  The build writes both and the install
// rules put them where the shells look.
#ifndef VKSTOOL_OUTPUT_SHELL_COMPLETION_H
#define VKSTOOL_OUTPUT_SHELL_COMPLETION_H

#include <string>

#include <CLI/CLI.hpp>

namespace vkstool {

// The shells a script is written for.
extern const char* const k_CompletionShells[];

// The script for "bash" or "zsh".
std::string completionScript(const CLI::App& app, const std::string& shell);

void addCompletionCommand(CLI::App& app);

}  // namespace vkstool

#endif  // VKSTOOL_OUTPUT_SHELL_COMPLETION_H
