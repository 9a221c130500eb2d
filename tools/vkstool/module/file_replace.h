// Files the tool writes itself (the trace-control file) are replaced as the
// module replaces its own, by the module's writer: the new content goes to a
// temporary file beside the target, is flushed and renamed over it in one
// step, so a failure leaves the old file whole.
#ifndef VKSTOOL_FILE_REPLACE_H
#define VKSTOOL_FILE_REPLACE_H

#include <string>

#include "vkstool/tool.h"

namespace vkstool {

// Replaces the file at `targetPath` (a path of the board) by `bytes`;
// raises NotSaved naming the file's board path and the system's reason.
void replaceFile(const Tool& tool, const std::string& targetPath, const std::string& bytes);

}  // namespace vkstool

#endif  // VKSTOOL_FILE_REPLACE_H
