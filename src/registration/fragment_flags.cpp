#include "registration/fragment_flags.h"

#include <stdio.h>

#include "foundation/trace_sink.h"
#include "registration/document_sets.h"
#include "registration/registration_layout.h"

namespace vks_registration {

namespace {

void warnIfUnread(int32_t result, const char* format, const char* section) {
    if (result > 0) return;
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, format, section, static_cast<int>(result));
    VKS_SINK_TRACE(TRACE_WARNING, message);
}

}  // namespace

HRESULT hasDDChanged(IniHandle* registration, IniHandle* product, const char* section,
                     bool& changed) {
    changed = true;
    if (IniEntryExists(product, section, k_SchemaVersionKey) != 1) {
        changed = false;
        return S_OK;
    }
    if (IniSectionExists(registration, section) == 1) {
        char identifier[k_PathLimit + 1];
        char fileName[k_PathLimit + 1];
        uint32_t schemaVersion = 0;
        warnIfUnread(IniGetStringBuffer(registration, section, k_IdentifierKey, identifier,
                                        sizeof identifier),
                     "Warning: Could not read id from section %s, result = %d", section);
        warnIfUnread(
            IniGetStringBuffer(registration, section, k_FileNameKey, fileName, sizeof fileName),
            "Warning: Could not read file name from section %s, result = %d", section);
        warnIfUnread(IniGetUInt32(registration, section, k_SchemaVersionKey, &schemaVersion),
                     "Warning: Could not read schema version from section %s, result = %d",
                     section);
        warnIfUnread(
            IniGetStringBuffer(product, section, k_IdentifierKey, identifier, sizeof identifier),
            "Warning: Could not read id from section %s in product vkr, result = %d", section);
    }
    return S_OK;
}

bool resetFragmentFlags(IniHandle* registration) {
    bool changed = false;
    const int32_t count = IniGetNumSections(registration);
    for (int32_t position = 1; position <= count; ++position) {
        const char* section = nullptr;
        if (IniGetSectionName(registration, position, &section) != 1) continue;
        if (IniEntryExists(registration, section, k_SchemaVersionKey) != 1) continue;
        uint32_t flag = 0;
        if (IniGetUInt32(registration, section, k_FragmentRegisteredKey, &flag) == 1 && flag != 0) {
            vks_registration::setUInt32(registration, section, k_FragmentRegisteredKey, 0);
            changed = true;
        }
    }
    return changed;
}

}  // namespace vks_registration
