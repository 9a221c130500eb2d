#include "settings/settings_names.h"

#include "foundation/c_numbers.h"

namespace zq {
namespace vyn {
namespace settings {

namespace {

// What is left of a storage name in the lock name of its settings file: a
// lock name drops every "/", "\", ":" and "." of the path and upper-cases
// the rest, and narrowing turns every unit above 0xFF into "?".
constexpr char k_JarLockStem[] = "VKSJAR";

bool locksLikeTheJar(const WCHAR* name) {
    uint32_t matched = 0;
    for (const WCHAR* p = name; *p != 0; ++p) {
        if (*p == u':' || *p == u'.') continue;
        WCHAR unit = *p;
        if (unit >= u'a' && unit <= u'z') unit = static_cast<WCHAR>(unit - u'a' + u'A');
        if (k_JarLockStem[matched] == 0 || unit != static_cast<WCHAR>(k_JarLockStem[matched])) {
            return false;
        }
        ++matched;
    }
    return k_JarLockStem[matched] == 0;
}

}  // namespace

bool isAcceptableStorageName(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) return false;
    for (const WCHAR* p = name; *p != 0; ++p) {
        if (*p == u'/' || *p == u'\\') return false;
        if (p[0] == u'.' && p[1] == u'.') return false;
    }
    return !locksLikeTheJar(name);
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
