#include "foundation/osdep/file_owner.h"

#include "foundation/osdep/path_parts.h"
#include "foundation/osdep/temporary_file.h"
#include "zqrt/zqrt_fs.h"

namespace {

constexpr uid_t k_Root = 0;

}  // namespace

FileOwner ownerOf(const struct stat& status) {
    FileOwner owner;
    owner.known = true;
    owner.user = status.st_uid;
    owner.group = status.st_gid;
    return owner;
}

FileOwner ownerOfNewFile(const char* path) {
    PathParts parts;
    char directory[k_TemporaryNameSize];
    if (!splitPathParts(path, &parts)) return FileOwner();
    directoryOf(parts, directory, sizeof directory);
    struct stat status;
    if (zqrtStat(directory, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid == k_Root) {
        return FileOwner();
    }
    return ownerOf(status);
}

bool giveFileTo(int fd, const FileOwner& owner) {
    if (!owner.known || zqrtGeteuid() != k_Root) return true;
    return zqrtFchown(fd, owner.user, owner.group) == 0;
}
