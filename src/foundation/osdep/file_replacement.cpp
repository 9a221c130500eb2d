#include "foundation/osdep/file_replacement.h"

#include <sys/stat.h>

#include "foundation/osdep/temporary_file.h"
#include "zqrt/zqrt_fs.h"

namespace {

ReplaceFailure creationFailure(TemporaryFileFailure failure) {
    return failure == TemporaryFileFailure::NoFreeName ? ReplaceFailure::NoFreeName
                                                       : ReplaceFailure::CannotCreate;
}

}  // namespace

ReplaceFailure replaceThroughTemporaryFile(const char* path, const PathParts& parts,
                                           const NewFileAttributes& attributes,
                                           FileContentWriter write, void* context,
                                           time_t* writtenTime, bool* directorySynced) {
    *directorySynced = false;
    TemporaryFile temporary;
    const TemporaryFileFailure created = createTemporaryFile(parts, &temporary);
    if (created != TemporaryFileFailure::None) return creationFailure(created);
    const int fd = temporary.fd;

    // The owner and the bits are set before the first byte is written, and a
    // file that could not be given them is not used: the bytes never sit in
    // a file wider than the one they replace, nor in one its owner could no
    // longer write.  Ownership goes first, as a change of owner may clear
    // mode bits.
    ReplaceFailure failure = ReplaceFailure::None;
    if (!giveFileTo(fd, attributes.owner)) {
        failure = ReplaceFailure::Owner;
    } else if (attributes.setsMode && zqrtFchmod(fd, attributes.mode & 07777) != 0 &&
               attributes.modeRequired) {
        failure = ReplaceFailure::Mode;
    }
    if (failure == ReplaceFailure::None) {
        if (!write(fd, context) || zqrtFsync(fd) != 0) failure = ReplaceFailure::Write;
        if (writtenTime != nullptr) {
            struct stat written;
            *writtenTime = zqrtFstat(fd, &written) == 0 ? written.st_mtime : 0;
        }
    }
    if (closeTemporaryFile(&temporary) != 0 && failure == ReplaceFailure::None) {
        failure = ReplaceFailure::Close;
    }
    if (failure == ReplaceFailure::None && zqrtRename(temporary.name, path) != 0) {
        failure = ReplaceFailure::Rename;
    }
    releaseTemporaryFile(&temporary, failure != ReplaceFailure::None);
    if (failure != ReplaceFailure::None) return failure;

    char directory[k_TemporaryNameSize];
    directoryOf(parts, directory, sizeof directory);
    *directorySynced = zqrtSyncDirectory(directory) == 0;
    return ReplaceFailure::None;
}
