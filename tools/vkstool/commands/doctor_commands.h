// The commands that look a system directory over without changing it:
// check (and check --product), merge --dry-run, graph.
#ifndef VKSTOOL_DOCTOR_COMMANDS_H
#define VKSTOOL_DOCTOR_COMMANDS_H

#include <CLI/CLI.hpp>

#include "vkstool/tool.h"

namespace vkstool {

// Ends a command with an exit status and no line of its own: the command
// has already said why (check has listed its findings).
struct QuietExit {
    int status;
};

void addCheckCommand(CLI::App& app);
void addGraphCommand(CLI::App& app);
void runMergeDryRun(Tool& tool);
void peekClientSettings(Tool& tool, const std::string& storage);
// The server identity stored in the jar, or that none is yet; nothing is made.
void peekIdentity(Tool& tool);

}  // namespace vkstool

#endif  // VKSTOOL_DOCTOR_COMMANDS_H
