#include "registration/section_entries.h"

namespace vks_registration {

int32_t forEachSectionEntry(
    IniHandle* document, const char* section,
    const std::function<void(int32_t position, const char* key, char* value)>& visit) {
    const int32_t count = IniGetNumEntries(document, section);
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        const char* stored = nullptr;
        if (IniGetEntryName(document, section, position, &key) != 1 ||
            IniGetEntryValue(document, section, position, &stored) != 1) {
            continue;
        }
        char value[k_ValueLimit + 1];
        IniUnescapeString(stored, value, sizeof value);
        visit(position, key, value);
    }
    return count;
}

}  // namespace vks_registration
