#include "settings/offline_endpoint.h"

#include <stdio.h>

#include "foundation/c_numbers.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"

namespace zq {
namespace vyn {
namespace settings {

namespace {

// The number after the one handed out.  The stored text is read as atoi of
// the 32-bit C library reads it; the sum is taken in 64 bits, so the largest
// number wraps like any other beyond the range instead of overflowing.
int32_t followingEndpoint(const char* current) {
    const int64_t next = int64_t{strtol32(current, static_cast<const char**>(nullptr), 10)} + 1;
    return next > k_LastOfflineEndpoint ? k_FirstOfflineEndpoint : static_cast<int32_t>(next);
}

}  // namespace

HRESULT offlineEndpoint(const char* storageName, char* endpoint, uint32_t size, HRESULT& saved) {
    SettingsFile jar;
    const HRESULT opened = jar.openJar();
    if (FAILED(opened)) return opened;
    if (!jar.get(k_OfflineStorageSection, storageName, endpoint, size)) {
        if (!jar.get(k_OfflineStorageSection, k_NextEndpointKey, endpoint, size)) {
            snprintf(endpoint, size, "%s", k_FirstOfflineEndpointText);
        }
        char next[k_NumberTextSize];
        snprintf(next, sizeof next, "%d", static_cast<int>(followingEndpoint(endpoint)));
        const HRESULT set = jar.set(k_OfflineStorageSection, k_NextEndpointKey, next);
        if (FAILED(set)) {
            saved = set;
            return S_OK;
        }
    }
    saved = jar.save();
    return S_OK;
}

}  // namespace settings
}  // namespace vyn
}  // namespace zq
