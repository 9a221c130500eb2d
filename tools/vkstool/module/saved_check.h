// How a command that changes a file makes sure the change reached the disk.
// The module answers S_OK when it kept a change only in memory and says so
// only in an error trace line, which may as well name the file for another
// reason; the tool decides by the file read back, and takes only the cause
// from the file calls the system refused.
#ifndef VKSTOOL_SAVED_CHECK_H
#define VKSTOOL_SAVED_CHECK_H

#include <optional>
#include <string>

#include "vkstool/output/output.h"
#include "vkstool/tool.h"

namespace vkstool {

// Starts watching the writes of one call of the module.
void beginSave();

// The system's reason for the refused write, or `otherwise`.
std::string refusalCause(const std::string& otherwise);

// For the calls that save a settings file or the jar as a side effect and
// answer S_OK anyway: raise NotSaved unless the file at the board path, read
// back, holds `expected` under the section and key (without regard to case),
// with the cause of a refused write when there was one.
void requireStoredEntry(const std::string& boardPath, const std::string& section,
                        const std::string& key, const std::string& expected);

// The same for a settings file that the call creates empty when it is
// missing: raise NotSaved unless the file is there.
void requireFileThere(const std::string& boardPath);

// An entry of a settings file or the jar as the disk holds it now.
std::optional<std::string> storedEntry(const std::string& boardPath, const std::string& section,
                                       const std::string& key);

// After a call that failed: when the system refused a write under the
// system directory meanwhile and the entry read back is still what it was
// before the call, the failure is that the change was not saved, and NotSaved
// is raised with the system's reason.
void requireUnsavedNamed(const Tool& tool, const std::string& boardPath, const std::string& section,
                         const std::string& key, const std::optional<std::string>& before);

// Raises NotSaved for `boardPath`; the module's own error lines about that
// file give way to the tool's one line.
[[noreturn]] void reportNotSaved(const std::string& boardPath, const std::string& cause);

// The "saved" of a JSON answer of a change that failed; its "error" is that
// of the NotSaved that ends the command.
void markNotSaved(Json& document, const std::string& boardPath);

}  // namespace vkstool

#endif  // VKSTOOL_SAVED_CHECK_H
