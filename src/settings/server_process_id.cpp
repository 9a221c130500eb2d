// The process IDs of running servers, one jar section per server name.

#include <stdio.h>

#include "frame/entry_frame.h"
#include "settings/settings_file.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_names.h"
#include "vksutils/vksutils.h"

// The server name becomes a section header of the jar, which the jar's
// reader must take back as one word: a name it could not read back (empty,
// over 253 characters, or holding white space) is refused with E_INVALIDARG
// before the jar is opened.  An earlier ID of the same server is replaced;
// the jar's other sections stay as they are.
extern "C" HRESULT vksAddSvrProcessIDToJar(const WCHAR* serverName, int32_t processId) {
    using namespace zq::vyn::settings;
    return vksGuarded([&]() -> HRESULT {
        if (!isAcceptableServerName(serverName)) return E_INVALIDARG;
        char text[k_NumberTextSize];
        snprintf(text, sizeof text, "%d", static_cast<int>(processId));
        const zq::vyn::NarrowString section(serverName);
        SettingsFile jar;
        const HRESULT opened = jar.openJar();
        if (FAILED(opened)) return opened;
        const HRESULT set = jar.set(section.c_str(), k_ServerProcessIdKey, text);
        if (FAILED(set)) return set;
        return jar.save();
    });
}
