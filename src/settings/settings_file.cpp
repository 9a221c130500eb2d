#include "settings/settings_file.h"

#include <errno.h>

#include <new>

#include "foundation/osdep/os_exception.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "settings/settings_paths.h"

namespace zq {
namespace vyn {
namespace settings {

SettingsFile::~SettingsFile() { delete m_manager; }

HRESULT SettingsFile::open(WideString& path) {
    try {
        m_path.swap(path);
        CvksIniMgr* manager = nullptr;
        const HRESULT result = OpenIniMgr(m_path.c_str(), &manager);
        if (FAILED(result) || manager == nullptr) {
            delete manager;
            return FAILED(result) ? result : VKS_E_INI_LOAD_FAILED;
        }
        m_manager = manager;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const osdep::OSException& failure) {
        // The system's own calls report an exhausted heap by their error
        // number; that too is a heap that ran out.
        return failure.whatcode() == ENOMEM ? E_OUTOFMEMORY : VKS_E_INI_LOAD_FAILED;
    } catch (...) {
        return VKS_E_INI_LOAD_FAILED;
    }
}

HRESULT SettingsFile::openSettings(int32_t namedFile, const WCHAR* name) {
    WideString path;
    const HRESULT named = settingsFilePath(namedFile, name, path);
    if (FAILED(named)) return named;
    return open(path);
}

HRESULT SettingsFile::openJar() {
    WideString path = jarPath();
    return open(path);
}

bool SettingsFile::get(const char* section, const char* key, char* buffer, uint32_t size) {
    // With no room even for the terminator, the buffer must not be touched.
    if (size == 0) return false;
    buffer[0] = '\0';
    // Only S_OK means found; another success code, such as S_FALSE, reads as absent.
    return m_manager->GetValue(section, key, buffer, size) == S_OK;
}

HRESULT SettingsFile::set(const char* section, const char* key, const char* value) {
    return m_manager->SetValue(section, key, value, 0);
}

HRESULT SettingsFile::save() { return SaveIniMgr(m_path.c_str(), m_manager); }

}  // namespace settings
}  // namespace vyn
}  // namespace zq
