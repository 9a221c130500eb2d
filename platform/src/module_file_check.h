// Which files the module loader loads: code runs with the caller's rights,
// so it is taken only from a regular file that nobody but a trusted user
// can change.
#ifndef ZQRT_SRC_MODULE_FILE_CHECK_H
#define ZQRT_SRC_MODULE_FILE_CHECK_H

#include <stddef.h>

namespace zqrt {

// Checks the module file at hostPath (a symbolic link is followed, and the
// checks apply to the file it leads to and that file's directory):
//  - it must be a regular file: a directory, FIFO or device is refused
//    before anything opens it, so that a FIFO never stops the loader;
//  - it must belong to root, to the calling user (the effective one) or to
//    the owner of its directory;
//  - neither the file nor its directory may be writable by the group or by
//    others, except that a sticky directory may (there nobody but a file's
//    owner can remove or replace it).
// Answers 0 and the real path of the file to load in resolved; otherwise
// the errno of the refusal (ENOENT and the like for a path that leads to
// nothing, ENOEXEC for a file that is not regular, EPERM for a file or
// directory that others may change) and in why a sentence that names the
// file (without the root's prefix) and what to change.
int checkModuleFile(const char* hostPath, char* resolved, size_t resolvedSize, char* why,
                    size_t whySize);

}  // namespace zqrt

#endif  // ZQRT_SRC_MODULE_FILE_CHECK_H
