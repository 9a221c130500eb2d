/*
 * Makes the platform's file calls answer as on a read-only mount by swapping entries of its call
 * table. The replacements for open, fopen and access look at what is asked and forward plain reads
 * to the host; the calls that change names, modes, owners or lengths fail outright with EROFS.
 */
#include "support/file_call_faults.h"

#include <fcntl.h>
#include <string.h>

namespace vks_test {

namespace {

int readOnly() {
    errno = EROFS;
    return -1;
}

int openReadOnly(const char* path, int flags, mode_t mode) {
    // O_RDONLY is 0 and cannot be tested as a bit, so the flags that write or create are looked
    // for instead.
    if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0) return readOnly();
    return hostSyscall<int (*)(const char*, int, mode_t)>("open")(path, flags, mode);
}

FILE* fopenReadOnly(const char* path, const char* mode) {
    // "rb" passes, while "r+" is caught by its plus sign.
    if (strpbrk(mode, "wa+") != nullptr) {
        errno = EROFS;
        return nullptr;
    }
    return hostSyscall<FILE* (*)(const char*, const char*)>("fopen")(path, mode);
}

int accessReadOnly(const char* path, int mode) {
    if ((mode & W_OK) != 0) return readOnly();
    return hostSyscall<int (*)(const char*, int)>("access")(path, mode);
}

int renameReadOnly(const char*, const char*) { return readOnly(); }
int pathCallReadOnly(const char*) { return readOnly(); }
int pathModeCallReadOnly(const char*, mode_t) { return readOnly(); }
int fdModeCallReadOnly(int, mode_t) { return readOnly(); }
int truncateReadOnly(int, off_t) { return readOnly(); }
int chownReadOnly(int, uid_t, gid_t) { return readOnly(); }

}  // namespace

void installReadOnlyFileSystem() {
    replaceSyscall("open", openReadOnly);
    replaceSyscall("fopen", fopenReadOnly);
    replaceSyscall("access", accessReadOnly);
    replaceSyscall("rename", renameReadOnly);
    replaceSyscall("unlink", pathCallReadOnly);
    replaceSyscall("rmdir", pathCallReadOnly);
    replaceSyscall("mkdir", pathModeCallReadOnly);
    replaceSyscall("fchmod", fdModeCallReadOnly);
    replaceSyscall("ftruncate", truncateReadOnly);
    replaceSyscall("fchown", chownReadOnly);
}

}  // namespace vks_test
