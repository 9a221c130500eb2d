// Whole-file reading and replacement for the INI manager, digest files and
// the registration file, and the write of a whole buffer that the INI
// library's file writer uses too.
#ifndef VKSUTILS_FOUNDATION_OSDEP_WHOLE_FILE_H
#define VKSUTILS_FOUNDATION_OSDEP_WHOLE_FILE_H

#include <stddef.h>
#include <sys/types.h>

#include <string>

#include "foundation/osdep/file_owner.h"
#include "foundation/osdep/file_read.h"

// Reads the regular file at path whole, never waiting on a FIFO or reading
// a device (open_regular.h): Read with bytes holding the whole file,
// Missing, NotRegular or Failed (never ReadInPart).  On Failed, bytes holds
// what was read before the failing read.  Raises std::bad_alloc.
FileRead readWholeFileBytes(const char* path, std::string& bytes);

// Writes all size bytes to fd through the platform's write, going on after a
// write that stores only part of them or is interrupted by a signal.  False
// when a write fails or stores nothing.
bool writeAllBytes(int fd, const char* bytes, size_t size);

// Replaces the file at path with exactly these bytes, never rewriting it in
// place (file_replacement.h).  The new file keeps the old one's permission
// bits (a new one gets 0666 less the umask) and, when root saves, the old
// one's owner and group (a new one those of its directory, when another
// user owns it: file_owner.h); an existing target that may not be written
// is refused, as rewriting it would be.  True on success; on failure the
// target is unchanged and no temporary file remains.
bool replaceFileWith(const char* path, const char* bytes, size_t size);

// The same, but the new file gets exactly the permission bits mode and,
// when root saves, the owner given, whatever an earlier file of the name
// had: a copy of another file is never open to more users than that file.
bool replaceFileAs(const char* path, const char* bytes, size_t size, mode_t mode,
                   const FileOwner& owner);

#endif  // VKSUTILS_FOUNDATION_OSDEP_WHOLE_FILE_H
