// Files the tool writes itself are replaced, never rewritten in place: the
// new content goes to a fresh file beside the target, is flushed, and is
// renamed over it in one step, so a failure leaves the old file whole.
#ifndef VKSTOOL_FILE_REPLACE_H
#define VKSTOOL_FILE_REPLACE_H

#include <string>

namespace vkstool {

// Replaces the host file `path` by `bytes`; raises ToolFailure naming the
// file and the reason.
void replaceFile(const std::string& path, const std::string& bytes);

// The whole host file, or raises ToolFailure.
std::string readWholeFile(const std::string& path);

}  // namespace vkstool

#endif  // VKSTOOL_FILE_REPLACE_H
