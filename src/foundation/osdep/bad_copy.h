// Keeping a file that was not read to its end.  Before such a file is
// written over, what could be read of it goes to its name with ".bad"
// added, so that the part the reader did not take in survives the write.
// The copy gets the permission bits of the file it copies, never wider: a
// file only its owner may read must not become readable by all through its
// copy.  Made by root, it also gets that file's owner and group (the
// creator's when the file is gone), so that nobody reads the copy who could
// not read the file.  An older copy is replaced through a temporary file and a rename,
// as every save is (whole_file.h).
#ifndef VKSUTILS_FOUNDATION_OSDEP_BAD_COPY_H
#define VKSUTILS_FOUNDATION_OSDEP_BAD_COPY_H

#include <stddef.h>
#include <sys/types.h>

#include <string>

constexpr char k_BadCopySuffix[] = ".bad";

// The name of the copy of the file at path.  Raises std::bad_alloc.
std::string badCopyPath(const char* path);

// The permission bits a copy of the file at path gets: those of the file,
// or the owner's alone when the file's cannot be learnt (it is gone, or no
// longer a regular file).  Ask while the file is still the one that was
// read.
mode_t badCopyMode(const char* path);

// Writes bytes (what the file at path held) as its copy, with the
// permission bits mode and, when root writes it, the owner of the file at
// path.  True when the copy is made.  Raises std::bad_alloc.
bool keepBadCopy(const char* path, const char* bytes, size_t size, mode_t mode);

#endif  // VKSUTILS_FOUNDATION_OSDEP_BAD_COPY_H
