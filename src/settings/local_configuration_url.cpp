// The URL of the local configuration service: "127.0.0.1:" and the local
// endpoint of settings index 3.  It is built by the first call that succeeds
// and never again for the life of the module, so later changes of the
// settings file do not change it.

#include <atomic>

#include <string.h>

#include "frame/wide_result.h"
#include "foundation/osdep/mutex.h"
#include "foundation/osdep/path.h"
#include "frame/entry_frame.h"
#include "frame/switches.h"
#include "settings/settings_file.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_values.h"
#include "vksutils/vksutils.h"

constexpr uint32_t k_LocalServerEndpointCapacity = 128;

// The URL once built: written once, under the build lock, before
// s_localUrlBuilt is set, and only read after that.  A task that finds the
// flag set therefore sees the whole text; tasks that arrive together while
// it is unset take the build lock in turn, and the later ones find it done.
WCHAR g_LocalServerEndpoint[k_LocalServerEndpointCapacity];

namespace {

using namespace zq::vyn::settings;

std::atomic<bool> s_localUrlBuilt{false};

zq::vyn::osdep::Mutex& buildLock() {
    static zq::vyn::osdep::Mutex s_buildLock;
    return s_buildLock;
}

// The settings file is "zul.ini" beside the module.  The module's path is
// only its name, so that is the relative path zul.ini, taken against the
// calling task's working directory.
HRESULT buildLocalUrl() {
    using zq::vyn::WideString;
    namespace path = zq::vyn::osdep::path;
    WideString file =
        path::join(path::parent(WideString(g_ModulePath)), WideString(k_DefaultSettingsFileName));
    SettingsFile settings;
    const HRESULT opened = settings.open(file);
    if (FAILED(opened)) return opened;
    char url[k_LocalServerEndpointCapacity];
    if (!localConfigurationUrl(settings, url, sizeof url)) return E_FAIL;
    const size_t length = strlen(url);
    for (size_t i = 0; i <= length; ++i)
        g_LocalServerEndpoint[i] = static_cast<unsigned char>(url[i]);
    return S_OK;
}

}  // namespace

extern "C" HRESULT vksGetLocalConfigurationURL(WCHAR** url) {
    return vksGuarded([&]() -> HRESULT {
        if (url == nullptr) return E_FAIL;
        if (!s_localUrlBuilt.load(std::memory_order_acquire)) {
            zq::vyn::osdep::MutexHolder hold(buildLock());
            if (!s_localUrlBuilt.load(std::memory_order_relaxed)) {
                const HRESULT built = buildLocalUrl();
                if (FAILED(built)) return built;
                s_localUrlBuilt.store(true, std::memory_order_release);
            }
        }
        size_t length = 0;
        while (g_LocalServerEndpoint[length] != 0) ++length;
        WCHAR* copy = zq::vyn::newWideText(g_LocalServerEndpoint, length);
        if (copy == nullptr) return E_OUTOFMEMORY;
        *url = copy;
        return S_OK;
    });
}
