#include "settings/settings_paths.h"

#include "frame/system_paths.h"
#include "settings/settings_keys.h"
#include "settings/settings_names.h"

namespace zq {
namespace vyn {
namespace settings {

HRESULT settingsFilePath(int32_t namedFile, const WCHAR* name, WideString& path) {
    WideString built(k_SystemDirectoryWide);
    if (namedFile != 0 && name != nullptr) {
        if (!isAcceptableStorageName(name)) return E_INVALIDARG;
        built += name;
        built += k_SettingsFileExtension;
    } else {
        built += k_DefaultSettingsFileName;
    }
    path.swap(built);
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
