#include "foundation/osdep/bad_copy.h"

#include <sys/stat.h>

#include "foundation/osdep/whole_file.h"
#include "zqrt/zqrt_fs.h"

namespace {

constexpr mode_t k_OwnerOnly = 0600;

}  // namespace

std::string badCopyPath(const char* path) { return std::string(path) + k_BadCopySuffix; }

mode_t badCopyMode(const char* path) {
    struct stat original;
    if (zqrtStat(path, &original) != 0 || !S_ISREG(original.st_mode)) return k_OwnerOnly;
    return original.st_mode & 0777;
}

bool keepBadCopy(const char* path, const char* bytes, size_t size, mode_t mode) {
    return replaceFileWithMode(badCopyPath(path).c_str(), bytes, size, mode);
}
