/*
 * Writes the caller's bytes under the suffixed name, with a mode taken from a fresh stat of the
 * original.
 */
#include "ini/ini_bad_copy.h"

#include <sys/stat.h>

#include "ini/ini_whole_file.h"
#include "zqrt/zqrt_fs.h"

namespace {

constexpr mode_t k_OwnerOnly = 0600;

}  // namespace

std::string iniBadCopyPath(const char* path) { return std::string(path) + k_IniBadCopySuffix; }

bool iniKeepBadCopy(const char* path, const std::string& bytes) {
    struct stat original;
    // Anything but a regular file falls back to 0600; the mask drops the type bits, turning
    // 0100644 into 0644.
    const mode_t mode = zqrtStat(path, &original) == 0 && S_ISREG(original.st_mode)
                            ? original.st_mode & 07777
                            : k_OwnerOnly;
    return iniReplaceFileWithMode(iniBadCopyPath(path).c_str(), bytes.data(), bytes.size(), mode);
}
