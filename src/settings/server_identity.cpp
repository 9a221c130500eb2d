// The server's persistent identity: made once, on the first call that finds
// none in the jar, and read back unchanged ever after.  The jar's lock is
// held from the look-up to the save, so two first calls at once make one
// identity: the second waits and then finds the first one's.

#include <stdio.h>
#include <string.h>

#include "foundation/guid_text.h"
#include "frame/entry_frame.h"
#include "frame/trace.h"
#include "settings/settings_file.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_paths.h"
#include "vksutils/vksutils.h"

namespace {

// The stored text is read by vksGuidFromString's rule: braces optional
// (a text with no "{" is read as if it had them), digits of either case,
// exactly the 38-unit form.  False for a text the rule rejects, and for the
// all-zero GUID, which is nobody's identity.
bool identityFromStoredText(const char* text, GUID& identity) {
    const size_t length = strlen(text);
    if (length > zq::vyn::k_GuidTextLength) return false;
    const uint32_t units = static_cast<uint32_t>(length);
    GUID parsed;
    const bool read = strchr(text, '{') != nullptr
                          ? zq::vyn::parseGuidText(text, units, parsed)
                          : zq::vyn::parseBareGuidText(text, units, parsed);
    static const GUID k_Zero = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    if (!read || memcmp(&parsed, &k_Zero, sizeof parsed) == 0) return false;
    identity = parsed;
    return true;
}

void traceUnreadableIdentity() {
    const zq::vyn::NarrowString jar(zq::vyn::settings::jarPath());
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message,
             "Error: the server identity stored in %s is not a GUID; it is left as it is "
             "(mend or remove the entry ServerIdentity of ServerSection)",
             jar.c_str());
    VKS_TRACE(TRACE_ERROR, message);
}

}  // namespace

// A null pointer has nowhere to put the identity and gives E_POINTER before
// the jar is touched.  A stored identity that cannot be read is no reason to
// make another one (the server would change its identity behind the back of
// those who know it): the call answers E_FAIL with a trace line, and the
// caller's GUID and the jar stay as they were.  Whenever the call fails, the
// caller's GUID is left as it was.
extern "C" HRESULT vksGetServerIdentity(GUID* identity) {
    using namespace zq::vyn::settings;
    return vksGuarded([&]() -> HRESULT {
        if (identity == nullptr) return E_POINTER;
        SettingsFile jar;
        const HRESULT opened = jar.openJar();
        if (FAILED(opened)) return opened;
        char stored[k_ValueBufferSize];
        if (jar.get(k_ServerSection, k_ServerIdentityKey, stored, sizeof stored)) {
            if (identityFromStoredText(stored, *identity)) return S_OK;
            traceUnreadableIdentity();
            return E_FAIL;
        }
        // The RPC module's answer is passed on unchanged; only S_OK means it
        // filled the GUID.  A new identity is the caller's only once it is
        // stored: one that was not saved is nobody's, and the next call
        // would make another.
        GUID made;
        const HRESULT created = vksCreateGuid(&made);
        if (created != S_OK) return created;
        char text[zq::vyn::k_GuidTextLength + 1];
        zq::vyn::formatGuidText(made, text);
        const HRESULT set = jar.set(k_ServerSection, k_ServerIdentityKey, text);
        if (FAILED(set)) return set;
        const HRESULT saved = jar.save();
        if (FAILED(saved)) return saved;
        *identity = made;
        return saved;
    });
}
