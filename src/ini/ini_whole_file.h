// Whole-file reading and replacement for the INI manager and digest files.
#ifndef VKSUTILS_INI_INI_WHOLE_FILE_H
#define VKSUTILS_INI_INI_WHOLE_FILE_H

#include <stddef.h>
#include <sys/types.h>

#include <string>

enum class IniWholeFile {
    Read,        // bytes holds the whole file
    Missing,     // no file of that name
    NotRegular,  // a directory or another kind of file
    Failed       // it exists but cannot be opened or read to its end
};

// Reads the regular file at path whole, never waiting on a FIFO or reading
// a device (ini_open_regular.h).  On Failed, bytes holds what was read
// before the failing read.  Raises std::bad_alloc.
IniWholeFile iniReadWholeFile(const char* path, std::string& bytes);

// Replaces the file at path with exactly these bytes, never rewriting it in
// place: a temporary file of its directory is written, synced and renamed
// over it, and the directory is synced.  The new file keeps the old one's
// permission bits (a new one gets 0666 less the umask); an existing target
// that may not be written is refused, as rewriting it would be.  True on
// success; on failure the target is unchanged and no temporary file remains.
bool iniReplaceFileWith(const char* path, const char* bytes, size_t size);

// The same, but the new file gets exactly the permission bits mode, whatever
// an earlier file of the name had: a copy of another file is never readable
// by more users than that file.
bool iniReplaceFileWithMode(const char* path, const char* bytes, size_t size, mode_t mode);

#endif  // VKSUTILS_INI_INI_WHOLE_FILE_H
