// The jar's record of the server's last cookie.

#include "settings/server_cookie.h"

#include <stdio.h>

#include "frame/entry_frame.h"
#include "settings/settings_file.h"
#include "settings_keys/settings_keys.h"
#include "vksutils/vksutils.h"

namespace zq {
namespace vyn {
namespace settings {

HRESULT readLastServerCookie(int32_t& cookie) {
    SettingsFile jar;
    const HRESULT opened = jar.openJar();
    if (FAILED(opened)) return opened;
    if (storedLastServerCookie(jar, cookie)) return S_OK;
    char text[k_NumberTextSize];
    snprintf(text, sizeof text, "%d", 0);
    if (SUCCEEDED(jar.set(k_CookieSection, k_LastServerCookieKey, text))) jar.save();
    return S_OK;
}

}  // namespace settings
}  // namespace vyn
}  // namespace zq

extern "C" HRESULT vksSetServerCookie(int32_t cookie) {
    using namespace zq::vyn::settings;
    return vksGuarded([&]() -> HRESULT {
        char text[k_NumberTextSize];
        snprintf(text, sizeof text, "%d", static_cast<int>(cookie));
        SettingsFile jar;
        const HRESULT opened = jar.openJar();
        if (FAILED(opened)) return opened;
        // A failed set or save is returned here, unlike in readLastServerCookie, because the
        // caller's own value would be lost.
        const HRESULT set = jar.set(k_CookieSection, k_LastServerCookieKey, text);
        if (FAILED(set)) return set;
        return jar.save();
    });
}
