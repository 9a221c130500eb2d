#include "settings/settings_paths.h"

#include "settings/settings_names.h"
#include "settings_keys/settings_keys.h"
#include "system_paths/system_paths.h"

namespace zq {
namespace vyn {
namespace settings {

// isAcceptableStorageName calls this to compare lock names, so checking the name here would
// recurse.
WideString namedSettingsFilePath(const WCHAR* name) {
    WideString path(k_SystemDirectoryWide);
    path += name;
    path += k_SettingsFileExtension;
    return path;
}

HRESULT settingsFilePath(int32_t namedFile, const WCHAR* name, WideString& path) {
    // A null name falls back to the default file even when the flag is set; with a zero flag the
    // name is ignored unchecked.
    if (namedFile != 0 && name != nullptr) {
        if (!isAcceptableStorageName(name)) return E_INVALIDARG;
        WideString built = namedSettingsFilePath(name);
        path.swap(built);
    } else {
        WideString built(k_SystemDirectoryWide);
        built += k_DefaultSettingsFileName;
        path.swap(built);
    }
    return S_OK;
}

WideString jarPath() {
    WideString path(k_SystemDirectoryWide);
    path += k_JarFileName;
    return path;
}

}  // namespace settings
}  // namespace vyn
}  // namespace zq
