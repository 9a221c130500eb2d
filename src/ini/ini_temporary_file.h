// Temporary files of saves.  Every save of a directory's files, by the INI
// library and by the INI manager, writes "ini$$N.TMP" with the first free N
// of 1000 and renames it over its target.
//
// A writer holds an advisory lock (flock) on its temporary file from the
// moment it creates it until the file is renamed or removed.  A name whose
// file nobody holds so was left by a writer that died in the middle of a
// save: the next writer that meets it removes it and takes the name, so dead
// writers never use up the names of a directory.
#ifndef VKSUTILS_INI_INI_TEMPORARY_FILE_H
#define VKSUTILS_INI_INI_TEMPORARY_FILE_H

#include <stddef.h>
#include <stdint.h>

#include "ini/ini_path_parts.h"

constexpr size_t k_IniTemporaryNameSize = k_IniMaxDrive + k_IniMaxDirectory + 16;

struct IniTemporaryFile {
    int fd = -1;      // for writing; closed by iniCloseTemporaryFile
    int lockFd = -1;  // holds the lock until iniReleaseTemporaryFile
    char name[k_IniTemporaryNameSize] = {};
};

// Creates exclusively the first free temporary name of the path's directory
// (mode 0666 less the umask) and locks it.  0; IniErrNoTempName when all
// names are held by live writers or cannot be reclaimed; IniErrOpenWrite when
// a file cannot be created for another reason.
int32_t iniCreateTemporaryFile(const IniPathParts& parts, IniTemporaryFile* file);

// Closes the descriptor for writing; the lock stays.  0, or -1 when close
// reported an error.
int iniCloseTemporaryFile(IniTemporaryFile* file);

// After the rename (or with discard, after removing the file): gives up the
// lock and the descriptors.
void iniReleaseTemporaryFile(IniTemporaryFile* file, bool discard);

#endif  // VKSUTILS_INI_INI_TEMPORARY_FILE_H
