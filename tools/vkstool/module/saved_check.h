// How a command that changes a file makes sure the change reached the disk.
// The module answers S_OK when it kept a change only in memory and says so
// only in an error trace line, which may as well name the file for another
// reason; the tool decides by the file read back, and by the file calls the
// system refused where the module saves a file as a side effect, and takes
// only the cause from those refusals.
#ifndef VKSTOOL_SAVED_CHECK_H
#define VKSTOOL_SAVED_CHECK_H

#include <string>

#include "vkstool/output/output.h"
#include "vkstool/tool.h"

namespace vkstool {

// Starts watching the writes of one call of the module.
void beginSave();

// Whether the system refused a write under the system directory since
// beginSave().
bool writeRefused(const Tool& tool);

// The system's reason for the refused write, or `otherwise`.
std::string refusalCause(const std::string& otherwise);

// Raises NotSaved when the system refused a write under the system directory
// since beginSave(): the refused file by its board path, or `changedFile`
// when the refusal concerned a temporary copy or the directory.  For the
// calls that save a settings file as a side effect and answer S_OK anyway.
void requireSaved(const Tool& tool, const std::string& changedFile);

// Raises NotSaved for `boardPath`; the module's own error lines about that
// file give way to the tool's one line.
[[noreturn]] void reportNotSaved(const std::string& boardPath, const std::string& cause);

// The "saved" of a JSON answer of a change that failed; its "error" is that
// of the NotSaved that ends the command.
void markNotSaved(Json& document, const std::string& boardPath);

}  // namespace vkstool

#endif  // VKSTOOL_SAVED_CHECK_H
