#include "settings/settings_values.h"

#include <stdio.h>
#include <string.h>

#include "foundation/c_numbers.h"
#include "settings_keys/settings_keys.h"

namespace zq {
namespace vyn {
namespace settings {

bool readIndexedValue(SettingsFile& file, const char* format, int32_t index, char* buffer,
                      uint32_t size) {
    char key[k_KeyBufferSize];
    const int length = snprintf(key, sizeof key, format, static_cast<int>(index));
    if (length < 0 || static_cast<size_t>(length) >= sizeof key) return false;
    return file.get(k_StorageSection, key, buffer, size);
}

bool readEndpointValue(SettingsFile& file, const IndexedSetting& setting, int32_t index,
                       char* buffer, uint32_t size) {
    if (readIndexedValue(file, setting.keyFormat, index, buffer, size)) return true;
    if (index != k_DefaultedSettingsIndex) return false;
    snprintf(buffer, size, "%s", setting.defaultOfIndex3);
    return true;
}

void produceEndpoint(SettingsFile& file, SettingsOutputs& outputs, const IndexedSetting& setting,
                     int32_t index, WCHAR** target, HRESULT& result) {
    if (target == nullptr) return;
    char value[k_ValueBufferSize];
    if (readEndpointValue(file, setting, index, value, sizeof value)) {
        outputs.addText(target, value);
    } else {
        result = E_FAIL;
    }
}

void produceEventNameSuffix(SettingsFile& file, SettingsOutputs& outputs, int32_t index,
                            WCHAR** target) {
    if (target == nullptr) return;
    char value[k_EventNameBufferSize];
    if (!readIndexedValue(file, k_EventNameAppendKey, index, value, sizeof value)) {
        snprintf(value, sizeof value, "%s", k_DefaultEventNameAppend);
    }
    outputs.addText(target, value);
}

uint32_t readUnsignedValue(SettingsFile& file, const char* key, uint32_t fallback) {
    char value[k_ValueBufferSize];
    if (!file.get(k_StorageSection, key, value, sizeof value)) return fallback;
    return strtoul32(value, static_cast<const char**>(nullptr), 10);
}

}  // namespace settings
}  // namespace vyn
}  // namespace zq
