// The local endpoints of offline storages, kept in the jar's
// "OfflineStorageSection".
#ifndef VKSUTILS_SETTINGS_OFFLINE_ENDPOINT_H
#define VKSUTILS_SETTINGS_OFFLINE_ENDPOINT_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace settings {

// The endpoint of the named storage: the jar's entry keyed by the name when
// there is one, else the number of "NextEndpt" (61901 when absent or outside
// 61901 to 62100), which then advances by one and wraps from 62100 back to
// 61901.  The number handed out is not recorded under the name, so each call
// for a storage without an entry gets the next one.  The whole allocation
// runs under the jar's lock, taken once.  The name must not be "NextEndpt"
// itself (isCounterKeyOfTheJar).
//
// The result is S_OK when the jar loaded: the endpoint is then in the buffer
// (cut to size - 1 bytes) and saved holds the result of saving the jar.
// Otherwise it is the failure of loading the jar, and neither the buffer nor
// saved is set.
HRESULT offlineEndpoint(const char* storageName, char* endpoint, uint32_t size, HRESULT& saved);

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_OFFLINE_ENDPOINT_H
