// The two files of the storage service's settings, both in the system
// directory: the settings file, "zul.ini" or one named by the caller, and
// the jar, "vksjar.ini", which holds what the service remembers between
// runs.
#ifndef VKSUTILS_SETTINGS_SETTINGS_PATHS_H
#define VKSUTILS_SETTINGS_SETTINGS_PATHS_H

#include <stdint.h>

#include "foundation/string_base.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace settings {

// "/c/zq-rt/system/" + name + ".ini" when the caller asks for a named file
// and gives a name, else "/c/zq-rt/system/zul.ini".  A name that
// isAcceptableStorageName refuses gives E_INVALIDARG and no path; else S_OK.
HRESULT settingsFilePath(int32_t namedFile, const WCHAR* name, WideString& path);

// "/c/zq-rt/system/" + name + ".ini", unchecked.
WideString namedSettingsFilePath(const WCHAR* name);

// "/c/zq-rt/system/vksjar.ini".
WideString jarPath();

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_SETTINGS_PATHS_H
