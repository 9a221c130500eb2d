#include "settings/settings_reads.h"

#include <stdio.h>

#include "foundation/c_numbers.h"

namespace zq {
namespace vyn {
namespace settings {

namespace {

constexpr char k_LocalUrlPrefix[] = "127.0.0.1:";

}  // namespace

bool readIndexedValue(SettingsSource& file, const char* format, int32_t index, char* buffer,
                      uint32_t size) {
    char key[k_KeyBufferSize];
    const int length = snprintf(key, sizeof key, format, static_cast<int>(index));
    if (length < 0 || static_cast<size_t>(length) >= sizeof key) return false;
    return file.get(k_StorageSection, key, buffer, size);
}

bool readEndpointValue(SettingsSource& file, const IndexedSetting& setting, int32_t index,
                       char* buffer, uint32_t size) {
    if (readIndexedValue(file, setting.keyFormat, index, buffer, size)) return true;
    if (index != k_DefaultedSettingsIndex) return false;
    snprintf(buffer, size, "%s", setting.defaultOfIndex3);
    return true;
}

void readEventNameSuffix(SettingsSource& file, int32_t index, char* buffer, uint32_t size) {
    if (!readIndexedValue(file, k_EventNameAppendKey, index, buffer, size)) {
        snprintf(buffer, size, "%s", k_DefaultEventNameAppend);
    }
}

uint32_t readUnsignedValue(SettingsSource& file, const char* key, uint32_t fallback) {
    char value[k_ValueBufferSize];
    if (!file.get(k_StorageSection, key, value, sizeof value)) return fallback;
    return strtoul32(value, static_cast<const char**>(nullptr), 10);
}

int32_t readRemoteServerEnabled(SettingsSource& file, int32_t index) {
    char value[k_RemoteEnabledBufferSize];
    if (!readIndexedValue(file, k_RemoteServerEnabledKey, index, value, sizeof value)) {
        return k_DefaultRemoteServerEnabled;
    }
    return strtol32(value, static_cast<const char**>(nullptr), 10) != 0;
}

int32_t readMaxBackupFrequency(SettingsSource& file) {
    char value[k_ValueBufferSize];
    if (!file.get(k_StorageSection, k_MaxBackupFrequencyKey, value, sizeof value)) {
        return k_DefaultMaxBackupFrequency;
    }
    return strtol32(value, static_cast<const char**>(nullptr), 10);
}

bool storedLastServerCookie(SettingsSource& jar, int32_t& cookie) {
    char value[k_ValueBufferSize];
    if (!jar.get(k_CookieSection, k_LastServerCookieKey, value, sizeof value)) {
        cookie = 0;
        return false;
    }
    cookie = strtol32(value, static_cast<const char**>(nullptr), 10);
    return true;
}

int32_t followingOfflineEndpoint(int32_t endpoint) {
    return endpoint >= k_LastOfflineEndpoint ? k_FirstOfflineEndpoint : endpoint + 1;
}

bool localConfigurationUrl(SettingsSource& file, char* url, uint32_t size) {
    char endpoint[k_ValueBufferSize];
    readEndpointValue(file, k_LocalServerEndpoint, k_DefaultedSettingsIndex, endpoint,
                      sizeof endpoint);
    const int length = snprintf(url, size, "%s%s", k_LocalUrlPrefix, endpoint);
    return length >= 0 && static_cast<uint32_t>(length) < size;
}

}  // namespace settings
}  // namespace vyn
}  // namespace zq
