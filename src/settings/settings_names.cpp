#include "settings/settings_names.h"

#include <string.h>

#include <string>

#include "foundation/c_numbers.h"
#include "foundation/string_base.h"
#include "ini_mgr/ini_mgr_lock_name.h"
#include "ini_mgr/ini_mgr_words.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_paths.h"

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

// Whether the settings file of the name would share the jar's lock: the
// lock name is made from the path the manager opens, as the manager makes
// it.
bool locksLikeTheJar(const WCHAR* name) {
    // The jar's path never changes, and every named call asks.
    static const std::string s_jarLockName = iniMgrLockName(NarrowString(jarPath()).c_str());
    const NarrowString settingsPath(namedSettingsFilePath(name));
    return iniMgrLockName(settingsPath.c_str()) == s_jarLockName;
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
