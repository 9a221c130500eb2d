// Keeping a file that was not read to its end.  Before such a file is
// written over, what could be read of it goes to its name with ".bad"
// added, so that the part the reader did not take in survives the write.
// The copy gets the permission bits of the file it copies, never wider: a
// file only its owner may read must not become readable by all through its
// copy.  An older copy is replaced through a temporary file and a rename,
// as every save is.
#ifndef VKSUTILS_INI_INI_BAD_COPY_H
#define VKSUTILS_INI_INI_BAD_COPY_H

#include <string>

constexpr char k_IniBadCopySuffix[] = ".bad";

// The name of the copy of the file at path.  Raises std::bad_alloc.
std::string iniBadCopyPath(const char* path);

// Writes bytes (what the file at path held) as its copy.  True when the copy
// is made.  Where the file's bits cannot be read any more, the copy may be
// read by its owner only.  Raises std::bad_alloc.
bool iniKeepBadCopy(const char* path, const std::string& bytes);

#endif  // VKSUTILS_INI_INI_BAD_COPY_H
