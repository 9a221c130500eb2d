// The server's persistent identity: made once, on the first call that finds
// none in the jar, and read back unchanged ever after.  The jar's lock is
// held from the look-up to the save, so two first calls at once make one
// identity: the second waits and then finds the first one's.

#include <string.h>

#include "foundation/guid_text.h"
#include "frame/entry_frame.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "vksutils/vksutils.h"

namespace {

// The stored text is read as vksGuidFromString reads it: braces optional,
// digits of either case, anything else the all-zero GUID.
GUID guidFromStoredText(const char* text) {
    WCHAR wide[zq::vyn::settings::k_ValueBufferSize];
    const size_t length = strlen(text);
    for (size_t i = 0; i <= length; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return vksGuidFromString(wide);
}

}  // namespace

// A null pointer has nowhere to put the identity and gives E_POINTER before
// the jar is touched.
extern "C" HRESULT vksGetServerIdentity(GUID* identity) {
    using namespace zq::vyn::settings;
    return vksGuarded([&]() -> HRESULT {
        if (identity == nullptr) return E_POINTER;
        SettingsFile jar;
        const HRESULT opened = jar.openJar();
        if (FAILED(opened)) return opened;
        char stored[k_ValueBufferSize];
        if (jar.get(k_ServerSection, k_ServerIdentityKey, stored, sizeof stored)) {
            *identity = guidFromStoredText(stored);
            return S_OK;
        }
        // The RPC module answers its own status codes, all of them positive
        // but 0: anything else is a failure, passed on unchanged.
        const HRESULT created = vksCreateGuid(identity);
        if (created != S_OK) return created;
        char text[zq::vyn::k_GuidTextLength + 1];
        zq::vyn::formatGuidText(*identity, text);
        const HRESULT set = jar.set(k_ServerSection, k_ServerIdentityKey, text);
        if (FAILED(set)) return set;
        return jar.save();
    });
}
