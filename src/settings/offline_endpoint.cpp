#include "settings/offline_endpoint.h"

#include <stdio.h>

#include "foundation/c_numbers.h"
#include "settings/settings_file.h"
#include "settings/settings_reads.h"
#include "settings_keys/settings_keys.h"

namespace zq {
namespace vyn {
namespace settings {

namespace {

// The number the counter stands at: its text read as atoi reads it on the
// 32-bit C library.  A counter outside the range, which only a damaged jar
// holds, starts again at the first number, as the wrap does: every number
// handed out lies in the range, and the counter comes back to it at once.
int32_t counterEndpoint(const char* stored) {
    const int32_t number = strtol32(stored, static_cast<const char**>(nullptr), 10);
    return number < k_FirstOfflineEndpoint || number > k_LastOfflineEndpoint
               ? k_FirstOfflineEndpoint
               : number;
}

}  // namespace

HRESULT offlineEndpoint(const char* storageName, char* endpoint, uint32_t size, HRESULT& saved) {
    SettingsFile jar;
    const HRESULT opened = jar.openJar();
    if (FAILED(opened)) return opened;
    if (!jar.get(k_OfflineStorageSection, storageName, endpoint, size)) {
        char stored[k_ValueBufferSize];
        int32_t number = k_FirstOfflineEndpoint;
        if (jar.get(k_OfflineStorageSection, k_NextEndpointKey, stored, sizeof stored)) {
            number = counterEndpoint(stored);
        }
        snprintf(endpoint, size, "%d", static_cast<int>(number));
        char next[k_NumberTextSize];
        snprintf(next, sizeof next, "%d", static_cast<int>(followingOfflineEndpoint(number)));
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
