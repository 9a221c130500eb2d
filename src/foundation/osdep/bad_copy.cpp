#include "foundation/osdep/bad_copy.h"

#include <sys/stat.h>

#include "foundation/osdep/whole_file.h"
#include "zqrt/zqrt_fs.h"

namespace {

constexpr mode_t k_OwnerOnly = 0600;

// What the file at path is now, when it is still a regular file.
bool originalStatus(const char* path, struct stat& original) {
    return zqrtStat(path, &original) == 0 && S_ISREG(original.st_mode);
}

}  // namespace

std::string badCopyPath(const char* path) { return std::string(path) + k_BadCopySuffix; }

mode_t badCopyMode(const char* path) {
    struct stat original;
    if (!originalStatus(path, original)) return k_OwnerOnly;
    return original.st_mode & 0777;
}

bool keepBadCopy(const char* path, const char* bytes, size_t size, mode_t mode) {
    struct stat original;
    FileOwner owner;
    if (originalStatus(path, original)) owner = ownerOf(original);
    return replaceFileAs(badCopyPath(path).c_str(), bytes, size, mode, owner);
}
