#include "settings/settings_values.h"

#include "settings_keys/settings_keys.h"

namespace zq {
namespace vyn {
namespace settings {

void produceEndpoint(SettingsFile& file, SettingsOutputs& outputs, const IndexedSetting& setting,
                     int32_t index, WCHAR** target, HRESULT& result) {
    // Returning before the look-up keeps an absent key from failing a call that did not ask for
    // it.
    if (target == nullptr) return;
    char value[k_ValueBufferSize];
    if (readEndpointValue(file, setting, index, value, sizeof value)) {
        outputs.addText(target, value);
    } else {
        // The result is never set back to S_OK, so one absent key marks the call failed while
        // later endpoints are still produced.
        result = E_FAIL;
    }
}

void produceEventNameSuffix(SettingsFile& file, SettingsOutputs& outputs, int32_t index,
                            WCHAR** target) {
    if (target == nullptr) return;
    char value[k_EventNameBufferSize];
    readEventNameSuffix(file, index, value, sizeof value);
    outputs.addText(target, value);
}

}  // namespace settings
}  // namespace vyn
}  // namespace zq
