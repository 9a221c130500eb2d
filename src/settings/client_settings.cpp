// Where and how a client reaches the storage service: bootstrap endpoint,
// protocol, endpoint and event port, remote or local, and the suffix of the
// service's event names.  A client of a named offline storage gets its local
// endpoint from the jar.

#include "frame/entry_frame.h"
#include "settings/offline_endpoint.h"
#include "settings/settings_file.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_names.h"
#include "settings/settings_outputs.h"
#include "settings/settings_values.h"
#include "vksutils/vksutils.h"

namespace {

using namespace zq::vyn::settings;

// The storage name is the jar's key, narrowed as every name is.  The result
// is the failure of loading the jar, or S_OK with that of saving it in saved.
HRESULT produceOfflineEndpoint(const WCHAR* storageName, SettingsOutputs& outputs, WCHAR** target,
                               HRESULT& saved) {
    const zq::vyn::NarrowString key(storageName);
    char value[k_ValueBufferSize];
    const HRESULT loaded = offlineEndpoint(key.c_str(), value, sizeof value, saved);
    if (FAILED(loaded)) return loaded;
    outputs.addText(target, value);
    return S_OK;
}

}  // namespace

// The settings file's lock is held for the whole call; for a named offline
// storage the jar's is taken inside it.  The event port is produced only for
// a remote client.  A failed allocation or save of an offline endpoint
// becomes the result of the call, with every output left as it was; an
// endpoint or protocol missing for an index other than 3 gives E_FAIL with
// that output left as it was and the others produced.  A storage name that
// cannot be its key in the jar (the counter's, or one the jar's reader would
// take back as something else) is refused with
// E_INVALIDARG before any file is opened.
extern "C" HRESULT vksGetClientSettings(int32_t index, int32_t remote, int32_t namedFile,
                                        const WCHAR* storageName, WCHAR** bootstrapEndpoint,
                                        WCHAR** protocol, WCHAR** endpoint, WCHAR** eventPort,
                                        WCHAR** eventNameSuffix) {
    return vksGuarded([&]() -> HRESULT {
        const bool offline = remote == 0 && namedFile != 0 && endpoint != nullptr;
        if (offline && !isAcceptableOfflineStorageKey(storageName)) return E_INVALIDARG;
        SettingsFile file;
        const HRESULT opened = file.openSettings(namedFile, storageName);
        if (FAILED(opened)) return opened;

        HRESULT result = S_OK;
        SettingsOutputs outputs;
        produceEventNameSuffix(file, outputs, index, eventNameSuffix);
        produceEndpoint(file, outputs, k_BootstrapEndpoint, index, bootstrapEndpoint, result);
        if (remote != 0) {
            produceEndpoint(file, outputs, k_RemoteServerProtocol, index, protocol, result);
            produceEndpoint(file, outputs, k_RemoteServerEndpoint, index, endpoint, result);
            produceEndpoint(file, outputs, k_RemoteEventPort, index, eventPort, result);
        } else {
            produceEndpoint(file, outputs, k_LocalServerProtocol, index, protocol, result);
            if (namedFile == 0) {
                produceEndpoint(file, outputs, k_LocalServerEndpoint, index, endpoint, result);
            } else if (endpoint != nullptr) {
                HRESULT saved = S_OK;
                const HRESULT loaded =
                    produceOfflineEndpoint(storageName, outputs, endpoint, saved);
                if (FAILED(loaded)) return loaded;
                // A number the jar does not remember handing out would be
                // handed out again: it is given to nobody.
                if (FAILED(saved)) return saved;
            }
        }

        if (outputs.outOfMemory()) return E_OUTOFMEMORY;
        outputs.handOver();
        return result;
    });
}
