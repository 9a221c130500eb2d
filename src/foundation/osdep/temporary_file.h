// Temporary files of saves.  Every save of a directory's files, by the INI
// library, the INI manager and the registration file's writer, writes "ini$$N.TMP" with the first free N
// of 1000 and renames it over its target.
//
// A writer holds an advisory lock (flock) on its temporary file from the
// moment it creates it until the file is renamed or removed.  A name whose
// file nobody holds so was left by a writer that died in the middle of a
// save: the next writer that meets it removes it and takes the name, so dead
// writers never use up the names of a directory.
#ifndef VKSUTILS_FOUNDATION_OSDEP_TEMPORARY_FILE_H
#define VKSUTILS_FOUNDATION_OSDEP_TEMPORARY_FILE_H

#include <stddef.h>
#include <stdint.h>

#include "foundation/osdep/path_parts.h"

constexpr size_t k_TemporaryNameSize = k_PathMaxDrive + k_PathMaxDirectory + 16;

struct TemporaryFile {
    int fd = -1;      // for writing; closed by closeTemporaryFile
    int lockFd = -1;  // holds the lock until releaseTemporaryFile
    char name[k_TemporaryNameSize] = {};
};

// Why a temporary file could not be made.
enum class TemporaryFileFailure : int32_t {
    None = 0,
    NoFreeName = -1,   // all names are held by live writers or cannot be reclaimed
    CannotCreate = -2  // a file cannot be created for another reason
};

// Creates exclusively the first free temporary name of the path's directory
// (mode 0666 less the umask) and locks it.
TemporaryFileFailure createTemporaryFile(const PathParts& parts, TemporaryFile* file);

// Closes the descriptor for writing; the lock stays.  0, or -1 when close
// reported an error.
int closeTemporaryFile(TemporaryFile* file);

// After the rename (or with discard, after removing the file): gives up the
// lock and the descriptors.
void releaseTemporaryFile(TemporaryFile* file, bool discard);

#endif  // VKSUTILS_FOUNDATION_OSDEP_TEMPORARY_FILE_H
