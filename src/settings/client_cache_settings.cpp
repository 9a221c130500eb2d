// How large a client's object and buffer caches may grow, and how much of
// each is flushed when it is full.

#include "frame/entry_frame.h"
#include "settings/settings_file.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_outputs.h"
#include "settings/settings_values.h"
#include "vksutils/vksutils.h"

// Each value is read as an unsigned 32-bit number and handed out as its bit
// pattern, so a limit above 2147483647 reads back negative.
extern "C" HRESULT vksGetClientCacheSettings(int32_t* objectCacheLimit,
                                             int32_t* objectCacheFlushPercentage,
                                             int32_t* bufferCacheLimit,
                                             int32_t* bufferCacheFlushPercentage, int32_t namedFile,
                                             const WCHAR* storageName) {
    using namespace zq::vyn::settings;
    return vksGuarded([&]() -> HRESULT {
        SettingsFile file;
        const HRESULT opened = file.openSettings(namedFile, storageName);
        if (FAILED(opened)) return opened;

        struct CacheValue {
            int32_t* target;
            const char* key;
            uint32_t fallback;
        };
        const CacheValue values[] = {
            {objectCacheLimit, k_ClientObjectCacheLimitKey, k_DefaultClientObjectCacheLimit},
            {objectCacheFlushPercentage, k_ClientObjectCacheFlushPercentageKey,
             k_DefaultClientObjectCacheFlushPercentage},
            {bufferCacheLimit, k_ClientBufferCacheLimitKey, k_DefaultClientBufferCacheLimit},
            {bufferCacheFlushPercentage, k_ClientBufferCacheFlushPercentageKey,
             k_DefaultClientBufferCacheFlushPercentage},
        };
        SettingsOutputs outputs;
        for (const CacheValue& value : values) {
            if (value.target == nullptr) continue;
            const uint32_t number = readUnsignedValue(file, value.key, value.fallback);
            outputs.addNumber(value.target, static_cast<int32_t>(number));
        }
        outputs.handOver();
        return S_OK;
    });
}
