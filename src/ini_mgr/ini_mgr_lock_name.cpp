/*
 * Builds a lock name by copying the path without its separators and dots, then upper-casing it,
 * into a caller's buffer or a string.
 */
#include "ini_mgr/ini_mgr_lock_name.h"

#include <string.h>

#include "vksutils/vksutils.h"

namespace {

bool leftOutOfLockName(char c) { return c == '/' || c == '\\' || c == ':' || c == '.'; }

}  // namespace

bool iniMgrLockNameIn(const char* path, char* out, size_t size) {
    if (size == 0) return false;
    size_t length = 0;
    for (const char* p = path; *p; ++p) {
        if (leftOutOfLockName(*p)) continue;
        // Keeps one byte for the terminator: size 4 holds three kept characters.
        if (length + 1 >= size) return false;
        out[length++] = *p;
    }
    out[length] = '\0';
    vksStrupr(out);
    return true;
}

std::string iniMgrLockName(const char* path) {
    // Characters are only dropped, so this room always suffices and the result needs no check.
    std::string name(strlen(path) + 1, '\0');
    iniMgrLockNameIn(path, &name[0], name.size());
    name.resize(strlen(name.c_str()));
    return name;
}
