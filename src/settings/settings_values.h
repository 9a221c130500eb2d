// Values of the settings file's section "STORAGE" as the storage service and
// its clients read them.
#ifndef VKSUTILS_SETTINGS_SETTINGS_VALUES_H
#define VKSUTILS_SETTINGS_SETTINGS_VALUES_H

#include <stdint.h>

#include "settings/settings_file.h"
#include "settings/settings_outputs.h"
#include "settings/settings_reads.h"
#include "settings_keys/settings_keys.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace settings {

// The endpoint or protocol output of readEndpointValue, for the caller's
// variable at target (nothing when it is null).  An absent key sets the
// result to E_FAIL and leaves the output as it was.
void produceEndpoint(SettingsFile& file, SettingsOutputs& outputs, const IndexedSetting& setting,
                     int32_t index, WCHAR** target, HRESULT& result);

// The suffix of the service's event names for the index, empty when absent.
void produceEventNameSuffix(SettingsFile& file, SettingsOutputs& outputs, int32_t index,
                            WCHAR** target);

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_SETTINGS_VALUES_H
