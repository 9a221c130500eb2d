#include "ini_mgr/ini_mgr_lock_name.h"

#include <string.h>

#include <vector>

#include "vksutils/vksutils.h"

std::string iniMgrLockName(const char* path) {
    std::vector<char> name;
    for (const char* p = path; *p; ++p) {
        if (strchr("/\\:.", *p) == nullptr) name.push_back(*p);
    }
    name.push_back('\0');
    vksStrupr(name.data());
    return std::string(name.data());
}
