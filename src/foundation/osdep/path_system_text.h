// The narrow text that the operating system's calls take for a wide path:
// each unit up to 0xFF as the byte of that value, every other unit as "?"
// (the default conversion).  Internal to the path unit and the classes
// beside it.
#ifndef VKSUTILS_FOUNDATION_OSDEP_PATH_SYSTEM_TEXT_H
#define VKSUTILS_FOUNDATION_OSDEP_PATH_SYSTEM_TEXT_H

#include "foundation/string_base.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path_detail {

// False, leaving text alone, when the path holds a zero unit: the system
// would read only the part before it and name another file.
inline bool toSystemText(const WideString& path, NarrowString& text) {
    if (path.containsNul()) return false;
    text.assign(path);
    return true;
}

// As toSystemText, raising InvalidArgument for a path that holds a zero
// unit.
NarrowString systemText(const WideString& path);

}  // namespace path_detail
}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_PATH_SYSTEM_TEXT_H
