// Which files of a semaphore's name are taken for a semaphore.
//
// /dev/shm is writable by every user, and the names are easy to foresee, so
// anybody can put something there before the first opener does.  A file is
// used only when nobody but the users who share the store's locks can have
// made or changed it: a regular file, reached without a symbolic link, with
// one name, owned by this user, by root or by the owner of the system
// directory (so that the store's service user and root share their locks),
// open to its owner alone, of the size and layout of a semaphore.  Anything
// else is refused at once, never waited on, with a reason that names the
// file; a file of the layout before is recognised so that it can be replaced.
#ifndef ZQRT_SRC_SEM_FILE_H
#define ZQRT_SRC_SEM_FILE_H

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace zqrt {

enum class LockFile { Usable, OldLayout, Refused };

// The longest reason, terminator included.
constexpr size_t k_reasonMax = 256;

// Looks at the file open as fd (info is its fstat); a reason when refused.
LockFile inspectLockFile(int fd, const struct stat& info, char* reason, size_t size);

// Whether the file has no name but the one it was opened by; else a
// reason.  A second name would make two semaphores one.
bool hasOneName(const struct stat& info, char* reason, size_t size);

// Whether the failure of opening an existing name (errno error) says that
// something that is no semaphore holds it; then a reason.  Other failures
// (no descriptors left, no memory) are the caller's to pass on.
bool refusedAtOpen(int error, const char* path, char* reason, size_t size);

// The owner of the system directory under the current root, when it can be
// looked at.
bool systemDirectoryOwner(uid_t& owner);

// Records why this thread's open refused the file at path (zqrtSemRefusal)
// and sets errno to EPERM.  Forgetting clears the record.
void recordRefusal(const char* path, const char* reason);
void forgetRefusal();

}  // namespace zqrt

#endif  // ZQRT_SRC_SEM_FILE_H
