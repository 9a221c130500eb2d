// The one way every save here replaces a file: never rewritten in place, the
// new content goes to a temporary file of the target's directory
// (temporary_file.h), made exclusively, given its owner and permission bits
// before its first byte, written, synced to stable storage, closed and
// renamed over the target in one step; then the directory is synced so that
// the rename survives a power cut.  Whatever fails, and wherever the system
// stops, the target holds either its old content or the new one, and a
// failure leaves no temporary file behind.
#ifndef VKSUTILS_FOUNDATION_OSDEP_FILE_REPLACEMENT_H
#define VKSUTILS_FOUNDATION_OSDEP_FILE_REPLACEMENT_H

#include <sys/types.h>
#include <time.h>

#include "foundation/osdep/file_owner.h"
#include "foundation/osdep/path_parts.h"

// The step at which a replacement stopped; the target is unchanged then.
enum class ReplaceFailure {
    None,
    NoFreeName,    // every temporary name of the directory is held
    CannotCreate,  // the temporary file cannot be made for another reason
    Owner,         // root could not give the new file its owner
    Mode,          // the new file's permission bits could not be set
    Write,         // the content's writer failed, or the sync after it
    Close,         // closing the new file reported an error
    Rename         // the new file could not take the target's name
};

// What the new file is to be.
struct NewFileAttributes {
    FileOwner owner;
    bool setsMode = false;  // false: 0666 less the umask
    mode_t mode = 0;        // the permission bits, when setsMode
    // false: a file system that cannot set the bits still gets the file.
    bool modeRequired = true;
};

// Writes the whole content to fd; false when that failed.  The sync is the
// replacement's.
using FileContentWriter = bool (*)(int fd, void* context);

// Replaces the file at path, split into parts, with what write writes.
// When writtenTime is given, it gets the new file's modification time as the
// file system tells it after the sync (0 when it cannot be told).  A file
// whose directory cannot be synced is replaced all the same; only its
// survival of a power cut is in doubt then, and *directorySynced says so
// for the caller to warn of in its own words.
ReplaceFailure replaceThroughTemporaryFile(const char* path, const PathParts& parts,
                                           const NewFileAttributes& attributes,
                                           FileContentWriter write, void* context,
                                           time_t* writtenTime, bool* directorySynced);

#endif  // VKSUTILS_FOUNDATION_OSDEP_FILE_REPLACEMENT_H
