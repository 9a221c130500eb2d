// Acknowledging merged data dictionaries: "FragmentRegistered" goes from 23
// back to 0 in every data dictionary's section.

#include "registration/document_sets.h"
#include "registration/product_merge.h"
#include "registration/registration_layout.h"

namespace vks_registration {

bool resetFragmentFlags(IniHandle* registration) {
    bool changed = false;
    const int32_t count = IniGetNumSections(registration);
    for (int32_t position = 1; position <= count; ++position) {
        const char* section = nullptr;
        if (IniGetSectionName(registration, position, &section) != 1) continue;
        if (IniEntryExists(registration, section, k_SchemaVersionKey) != 1) continue;
        uint32_t flag = 0;
        if (IniGetUInt32(registration, section, k_FragmentRegisteredKey, &flag) == 1 &&
            flag != 0) {
            vks_registration::setUInt32(registration, section, k_FragmentRegisteredKey, 0);
            changed = true;
        }
    }
    return changed;
}

}  // namespace vks_registration
