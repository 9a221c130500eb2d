// The settings of the store that the registrar interface exposes, kept in
// section "ZUL" of the registration file: the configuration file's path,
// the schema version and the storage server's cache size.  Setters write
// the file whole after a change; a write that fails is traced and the
// setter still answers S_OK, with the document holding the new value.

#include <string.h>

#include "frame/entry_frame.h"
#include "frame/system_paths.h"
#include "registrar/didevur_registrar.h"
#include "registration/document_sets.h"
#include "registration/registration_layout.h"
#include "vksutils/vksutils.h"

using namespace vks_registration;
using zq::vyn::NarrowString;
using zq::vyn::WideString;
using zq::vyn::osdep::MutexHolder;

namespace {

// A copy of text from the module heap, for the caller to release with
// vksFree; null when the heap is exhausted.
WCHAR* copyForCaller(const WideString& text) {
    const uint32_t bytes = (text.size() + 1) * static_cast<uint32_t>(sizeof(WCHAR));
    WCHAR* copy = static_cast<WCHAR*>(vksAlloc(bytes));
    if (copy != nullptr) memcpy(copy, text.c_str(), bytes);
    return copy;
}

bool isBareConfigFile(const char* text) { return IniCompareNoCase(text, k_ConfigFileBareName) == 0; }

}  // namespace

HRESULT CvksDidevurRegistrar::GetConfigurationPath(WCHAR** path) {
    return vksGuarded([&]() -> HRESULT {
        if (path == nullptr) return E_POINTER;
        *path = nullptr;
        char stored[k_PathLimit + 1];
        {
            MutexHolder hold(RegistrarLock());
            IniGetStringBuffer(Document().handle(), k_StoreSection, k_ConfigFileKey, stored,
                               sizeof stored);
        }
        WideString answer;
        if (stored[0] == '\0') {
            answer = k_ConfigFileFallbackWide;
        } else if (isBareConfigFile(stored)) {
            answer = WideString(k_SystemDirectory) + WideString(stored);
        } else {
            answer = WideString(stored);
        }
        *path = copyForCaller(answer);
        return *path != nullptr ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CvksDidevurRegistrar::SetConfigurationPath(const WCHAR* path) {
    return vksGuarded([&]() -> HRESULT {
        if (path == nullptr) return E_POINTER;
        const NarrowString wanted(path);
        MutexHolder hold(RegistrarLock());
        IniHandle* handle = Document().handle();
        char stored[k_PathLimit + 1];
        IniGetStringBuffer(handle, k_StoreSection, k_ConfigFileKey, stored, sizeof stored);
        if (stored[0] != '\0' && IniCompareNoCase(stored, wanted.c_str()) == 0) return S_OK;
        const NarrowString value = isBareConfigFile(wanted.c_str())
                                       ? NarrowString(k_SystemDirectory) + wanted
                                       : wanted;
        vks_registration::setString(handle, k_StoreSection, k_ConfigFileKey, value.c_str());
        WriteRegistrationFile();
        return S_OK;
    });
}

HRESULT CvksDidevurRegistrar::GetSchemaVersion(ULONG* version) {
    return GetStoreNumber(k_SchemaVersionKey, 0, version);
}

HRESULT CvksDidevurRegistrar::SetSchemaVersion(ULONG version) {
    return vksGuarded([&]() -> HRESULT {
        MutexHolder hold(RegistrarLock());
        IniHandle* handle = Document().handle();
        uint32_t stored = 0;
        if (IniGetUInt32(handle, k_StoreSection, k_SchemaVersionKey, &stored) == 1 &&
            stored == version) {
            return S_OK;
        }
        vks_registration::setUInt32(handle, k_StoreSection, k_SchemaVersionKey, version);
        WriteRegistrationFile();
        return S_OK;
    });
}

HRESULT CvksDidevurRegistrar::GetStorageServerCacheSize(ULONG* size) {
    return GetStoreNumber(k_CacheSizeKey, k_DefaultCacheSize, size);
}

HRESULT CvksDidevurRegistrar::SetStorageServerCacheSize(ULONG size) {
    return vksGuarded([&]() -> HRESULT {
        MutexHolder hold(RegistrarLock());
        vks_registration::setUInt32(Document().handle(), k_StoreSection, k_CacheSizeKey, size);
        WriteRegistrationFile();
        return S_OK;
    });
}

HRESULT CvksDidevurRegistrar::GetStoreNumber(const char* key, uint32_t fallback, ULONG* value) {
    return vksGuarded([&]() -> HRESULT {
        if (value == nullptr) return E_POINTER;
        uint32_t stored = 0;
        MutexHolder hold(RegistrarLock());
        if (IniGetUInt32(Document().handle(), k_StoreSection, key, &stored) != 1) stored = fallback;
        *value = stored;
        return S_OK;
    });
}
