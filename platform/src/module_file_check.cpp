// The module loader's check of a module file, as a careful remote shell
// daemon checks the files that decide who may log in.

#include "module_file_check.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" char* zqrtStripRoot(char* hostPath);

namespace zqrt {

namespace {

constexpr mode_t k_WrittenByOthers = S_IWGRP | S_IWOTH;

// The directory part of a real (absolute, canonical) path.
void directoryOf(const char* path, char* out, size_t size) {
    snprintf(out, size, "%s", path);
    char* slash = strrchr(out, '/');
    if (slash == nullptr) return;
    if (slash == out) slash[1] = '\0';
    else *slash = '\0';
}

}  // namespace

int checkModuleFile(const char* hostPath, char* resolved, size_t resolvedSize, char* why,
                    size_t whySize) {
    char real[PATH_MAX];
    if (realpath(hostPath, real) == nullptr) {
        const int error = errno;
        snprintf(why, whySize, "%s", strerror(error));
        return error;
    }
    char directory[PATH_MAX];
    directoryOf(real, directory, sizeof directory);
    struct stat file;
    struct stat parent;
    if (stat(real, &file) != 0 || stat(directory, &parent) != 0) {
        const int error = errno;
        snprintf(why, whySize, "%s", strerror(error));
        return error;
    }
    // The real path is what is loaded, not the one given: a link swapped
    // afterwards cannot lead the loader anywhere else.
    if (strlen(real) >= resolvedSize) {
        snprintf(why, whySize, "%s", strerror(ENAMETOOLONG));
        return ENAMETOOLONG;
    }
    snprintf(resolved, resolvedSize, "%s", real);
    // Named as the board names them, where they lie under the root.
    const char* shownFile = zqrtStripRoot(real);
    const char* shownDirectory = zqrtStripRoot(directory);
    const mode_t fileMode = file.st_mode & 07777;
    const mode_t directoryMode = parent.st_mode & 07777;

    if (!S_ISREG(file.st_mode)) {
        snprintf(why, whySize,
                 "module %s is not loaded: it is not a regular file (a directory, FIFO or device)",
                 shownFile);
        return ENOEXEC;
    }
    if (file.st_uid != 0 && file.st_uid != geteuid() && file.st_uid != parent.st_uid) {
        snprintf(why, whySize,
                 "module %s is not loaded: it belongs to user %u, who is neither root, this "
                 "user nor the owner of its directory; give it to one of them (chown)",
                 shownFile, static_cast<unsigned>(file.st_uid));
        return EPERM;
    }
    if ((fileMode & k_WrittenByOthers) != 0) {
        snprintf(why, whySize,
                 "module %s is not loaded: its group or others may write it (mode %04o); "
                 "remove that permission (chmod go-w %s)",
                 shownFile, static_cast<unsigned>(fileMode), shownFile);
        return EPERM;
    }
    if ((directoryMode & k_WrittenByOthers) != 0 && (directoryMode & S_ISVTX) == 0) {
        snprintf(why, whySize,
                 "module %s is not loaded: the group or others may write its directory %s "
                 "(mode %04o); remove that permission (chmod go-w %s) or make it sticky",
                 shownFile, shownDirectory, static_cast<unsigned>(directoryMode), shownDirectory);
        return EPERM;
    }
    return 0;
}

}  // namespace zqrt
