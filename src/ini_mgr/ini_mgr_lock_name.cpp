#include "ini_mgr/ini_mgr_lock_name.h"

#include <string.h>

#include "vksutils/vksutils.h"

namespace {

bool leftOutOfLockName(char c) { return c == '/' || c == '\\' || c == ':' || c == '.'; }

}  // namespace

std::string iniMgrLockName(const char* path) {
    std::string name;
    name.reserve(strlen(path));
    for (const char* p = path; *p; ++p) {
        if (!leftOutOfLockName(*p)) name.push_back(*p);
    }
    if (!name.empty()) vksStrupr(&name[0]);
    return name;
}
