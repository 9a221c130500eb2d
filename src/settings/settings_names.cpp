#include "settings/settings_names.h"

#include <string.h>

#include <string>

#include "foundation/c_numbers.h"
#include "foundation/string_base.h"
#include "ini_mgr/ini_mgr_lock_name.h"
#include "ini_mgr/dialect/ini_mgr_words.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_paths.h"
#include "system_paths/system_paths.h"

namespace zq {
namespace vyn {
namespace settings {

namespace {

bool isPlainFileName(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) return false;
    for (const WCHAR* p = name; *p != 0; ++p) {
        if (*p == u'/' || *p == u'\\') return false;
        if (p[0] == u'.' && p[1] == u'.') return false;
    }
    return true;
}

// What the jar's lock name holds between the lock names of the system
// directory and of the extension, or "/" (which no lock name holds) when it
// is not made of them.
std::string jarLockNamePart() {
    const std::string jar = iniMgrLockName(NarrowString(jarPath()).c_str());
    const std::string directory = iniMgrLockName(NarrowString(k_SystemDirectoryWide).c_str());
    const std::string extension = iniMgrLockName(NarrowString(k_SettingsFileExtension).c_str());
    if (jar.size() < directory.size() + extension.size() ||
        jar.compare(0, directory.size(), directory) != 0 ||
        jar.compare(jar.size() - extension.size(), extension.size(), extension) != 0) {
        return "/";
    }
    return jar.substr(directory.size(), jar.size() - directory.size() - extension.size());
}

// Whether the settings file of the name would share the jar's lock, whose
// name the manager makes from the path it opens.  A lock name is made unit
// by unit (each narrowed one for one, some left out, letters upper-cased),
// so that of the settings file is the lock names of the system directory,
// the name and the extension one after the other: the name's alone decides,
// and no path is built for it.
bool locksLikeTheJar(const WCHAR* name) {
    // The jar's path never changes, and every named call asks.
    static const std::string s_jarPart = jarLockNamePart();
    return iniMgrLockName(NarrowString(name).c_str()) == s_jarPart;
}

}  // namespace

bool isAcceptableStorageName(const WCHAR* name) {
    return isPlainFileName(name) && !locksLikeTheJar(name);
}

bool isCounterKeyOfTheJar(const WCHAR* name) {
    if (name == nullptr) return false;
    // Compared as the jar looks keys up: narrowed, byte for byte (the
    // string class's own comparison ignores case).
    const NarrowString key(name);
    return strcmp(key.c_str(), k_NextEndpointKey) == 0;
}

bool isAcceptableOfflineStorageKey(const WCHAR* name) {
    if (name == nullptr) return false;
    const NarrowString key(name);
    return iniMgrReadsBackAsKey(key.c_str()) && !isCounterKeyOfTheJar(name);
}

bool isAcceptableServerName(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) return false;
    uint32_t length = 0;
    for (const WCHAR* p = name; *p != 0; ++p) {
        if (++length > k_ServerNameMaxLength) return false;
        if (detail::isCSpace(*p)) return false;
    }
    return true;
}

}  // namespace settings
}  // namespace vyn
}  // namespace zq
