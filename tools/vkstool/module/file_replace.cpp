#include "file_replace.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "foundation/osdep/whole_file.h"
#include "vkstool/failure.h"

namespace vkstool {

void replaceFile(const Tool& tool, const std::string& targetPath, const std::string& bytes) {
    const std::string hostPath = tool.hostPath(targetPath);
    // The writer refuses a target that is no regular file without a reason
    // of the system's; say it here.
    struct stat existing;
    if (stat(hostPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        throw NotSaved(targetPath, "it is not a regular file");
    errno = 0;
    if (!replaceFileWith(targetPath.c_str(), bytes.data(), bytes.size())) {
        const int cause = errno;
        throw NotSaved(targetPath, cause != 0 ? strerror(cause) : "the file could not be replaced");
    }
}

}  // namespace vkstool
