// Running a chosen command on one root: the root selected before anything
// of the module runs, the module's trace and file calls watched, the answer
// rendered and flushed, and every way the command can end turned into an
// exit status (and, with --json, into the one document's "error").
#ifndef VKSTOOL_RUN_ON_ROOT_H
#define VKSTOOL_RUN_ON_ROOT_H

#include <string>

#include "tool.h"

namespace vkstool {

// Once per process: the module takes its root at its first call.  command
// is the words that name it ("settings client").
int runOnRoot(const std::string& root, bool json, bool headers, const std::string& command,
              const Action& action);

// "vkstool: TEXT" on standard error, after what standard output holds.
void printError(const std::string& message);

// The "error" of a JSON answer: what kind of failure, the line printed on
// standard error (without "error: "), and what else is known of it.
Json errorJson(const char* kind, const std::string& message);

}  // namespace vkstool

#endif  // VKSTOOL_RUN_ON_ROOT_H
