// Commands over a fleet of controllers: `check` and `components` over
// several roots (--root repeated, or --roots-from FILE), one summary line
// per root and the worst exit status; and commands such as `diff` that name
// their roots themselves and so run before any root is chosen.
#ifndef VKSTOOL_FLEET_FLEET_H
#define VKSTOOL_FLEET_FLEET_H

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "vkstool/output/output.h"
#include "vkstool/tool.h"

namespace vkstool {

// The commands that take several roots.
bool takesSeveralRoots(const std::string& command);

// The roots a file lists, one a line; blank lines and lines that begin
// with "#" are passed over.  Raises UsageError when the file cannot be read.
std::vector<std::string> rootsFromFile(const std::string& path);

// Runs `action` once per root, each in a child of its own that answers in
// JSON, and writes one line per root (or one JSON document with each root's
// answer) to standard output; what a child wrote to standard error follows
// on standard error, each line after its root.  Answers the worst of the
// children's exit statuses: a usage error before a failure before findings
// before success; a child that crashed failed.
int runFleet(const std::string& command, const std::vector<std::string>& roots, Output& out,
             const Action& action);

// The worse of two exit statuses in that order.
int worseStatus(int first, int second);

// The last line a child wrote to standard error, without "vkstool: ".
struct RootRun;
std::string lastDiagnostic(const RootRun& run);
// What a child wrote to standard error, each line after its root.
void forwardDiagnostics(const RootRun& run);
// The work of a child: the command's action on its root, answered in JSON.
int answerInJson(const std::string& root, const std::string& command, const Action& action);

// A command that chooses its roots itself, and so runs before any root is
// selected and without the module in this process; it renders its answer
// on `out` and answers the exit status.
using RootlessAction = std::function<int(Output& out)>;
RootlessAction& chosenRootlessAction();
CLI::App* addRootlessCommand(CLI::App& parent, const std::string& name,
                             const std::string& description, RootlessAction action);

void addDiffCommand(CLI::App& app);

}  // namespace vkstool

#endif  // VKSTOOL_FLEET_FLEET_H
