// What the storage service reads when it starts: its endpoints and
// protocols, remote access, the suffix of its event names, its backup
// frequency and the cookie of its last run.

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
            outputs.addNumber(remoteEnabled, readRemoteServerEnabled(file, index));
        }
        produceEventNameSuffix(file, outputs, index, eventNameSuffix);
        if (backupFrequency != nullptr) {
            outputs.addNumber(backupFrequency, readMaxBackupFrequency(file));
        }
        if (lastCookie != nullptr) {
            int32_t cookie = 0;
            const HRESULT jar = readLastServerCookie(cookie);
            if (FAILED(jar)) return jar;
            outputs.addNumber(lastCookie, cookie);
        }
        // In the order of k_ServerEndpoints.
        WCHAR** const targets[] = {bootstrapEndpoint, remoteProtocol, remoteEndpoint,
                                   remoteEventPort,   localProtocol,  localEndpoint};
        static_assert(sizeof targets / sizeof targets[0] ==
                          sizeof k_ServerEndpoints / sizeof k_ServerEndpoints[0],
                      "a target for every endpoint");
        for (size_t i = 0; i < sizeof targets / sizeof targets[0]; ++i) {
            produceEndpoint(file, outputs, *k_ServerEndpoints[i], index, targets[i], result);
        }

        if (outputs.outOfMemory()) return E_OUTOFMEMORY;
        outputs.handOver();
        return result;
    });
}
