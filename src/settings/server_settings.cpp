// What the storage service reads when it starts: its endpoints and
// protocols, remote access, the suffix of its event names, its backup
// frequency and the cookie of its last run.

#include "foundation/c_numbers.h"
#include "frame/entry_frame.h"
#include "settings/server_cookie.h"
#include "settings/settings_file.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_outputs.h"
#include "settings/settings_values.h"
#include "vksutils/vksutils.h"

// The outputs are produced in this order: remote enabled, event-name suffix,
// backup frequency, last cookie (from the jar, whose lock is taken while the
// settings file's is held), then the six endpoints and protocols.  Nothing is
// saved to the settings file.  A jar that cannot be loaded fails the whole
// call, like the settings file.
extern "C" HRESULT vksGetServerSettings(int32_t index, int32_t* remoteEnabled,
                                        WCHAR** bootstrapEndpoint, WCHAR** remoteProtocol,
                                        WCHAR** remoteEndpoint, WCHAR** remoteEventPort,
                                        WCHAR** localProtocol, WCHAR** localEndpoint,
                                        int32_t* lastCookie, WCHAR** eventNameSuffix,
                                        int32_t* backupFrequency, int32_t namedFile,
                                        const WCHAR* fileName) {
    using namespace zq::vyn::settings;
    return vksGuarded([&]() -> HRESULT {
        SettingsFile file;
        const HRESULT opened = file.openSettings(namedFile, fileName);
        if (FAILED(opened)) return opened;

        HRESULT result = S_OK;
        SettingsOutputs outputs;
        if (remoteEnabled != nullptr) {
            char value[k_RemoteEnabledBufferSize];
            int32_t enabled = k_DefaultRemoteServerEnabled;
            if (readIndexedValue(file, k_RemoteServerEnabledKey, index, value, sizeof value)) {
                enabled = zq::vyn::strtol32(value, static_cast<const char**>(nullptr), 10) != 0;
            }
            outputs.addNumber(remoteEnabled, enabled);
        }
        produceEventNameSuffix(file, outputs, index, eventNameSuffix);
        if (backupFrequency != nullptr) {
            char value[k_ValueBufferSize];
            int32_t frequency = k_DefaultMaxBackupFrequency;
            if (file.get(k_StorageSection, k_MaxBackupFrequencyKey, value, sizeof value)) {
                frequency = zq::vyn::strtol32(value, static_cast<const char**>(nullptr), 10);
            }
            outputs.addNumber(backupFrequency, frequency);
        }
        if (lastCookie != nullptr) {
            int32_t cookie = 0;
            const HRESULT jar = readLastServerCookie(cookie);
            if (FAILED(jar)) return jar;
            outputs.addNumber(lastCookie, cookie);
        }
        const struct {
            const IndexedSetting& setting;
            WCHAR** target;
        } endpoints[] = {
            {k_BootstrapEndpoint, bootstrapEndpoint},   {k_RemoteServerProtocol, remoteProtocol},
            {k_RemoteServerEndpoint, remoteEndpoint},   {k_RemoteEventPort, remoteEventPort},
            {k_LocalServerProtocol, localProtocol},     {k_LocalServerEndpoint, localEndpoint},
        };
        for (const auto& endpoint : endpoints) {
            produceEndpoint(file, outputs, endpoint.setting, index, endpoint.target, result);
        }

        if (outputs.outOfMemory()) return E_OUTOFMEMORY;
        outputs.handOver();
        return result;
    });
}
