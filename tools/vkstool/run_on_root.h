// Running a chosen command on one root: the root selected before anything
// of the module runs, the module's trace and file calls watched, the answer
// flushed, and every way the command can end turned into an exit status.
#ifndef VKSTOOL_RUN_ON_ROOT_H
#define VKSTOOL_RUN_ON_ROOT_H

#include <string>

#include "tool.h"

namespace vkstool {

// Once per process: the module takes its root at its first call.
int runOnRoot(const std::string& root, bool json, bool headers, const Action& action);

// "vkstool: TEXT" on standard error, after what standard output holds.
void printError(const std::string& message);

}  // namespace vkstool

#endif  // VKSTOOL_RUN_ON_ROOT_H
