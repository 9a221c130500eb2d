/*
 * Walks one section by position, unescaping each readable value into a local buffer before handing
 * it on.
 */
#include "registration/section_entries.h"

#include "ini/ini_section_handle.h"

namespace vks_registration {

int32_t forEachSectionEntry(
    IniHandle* document, const char* section,
    const std::function<void(int32_t position, const char* key, char* value)>& visit) {
    // Found once: visit leaves the document as it is.
    const IniSectionHandle found = IniFindSectionHandle(document, section);
    const int32_t count = IniSectionGetNumEntries(found);
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        const char* stored = nullptr;
        if (IniSectionGetEntryName(found, position, &key) != 1 ||
            IniSectionGetEntryValue(found, position, &stored) != 1) {
            // The position still counts: if entry 2 of 3 is unreadable, visit gets 1 and 3 while
            // the answer stays 3.
            continue;
        }
        // Made afresh for each entry, so visit must copy what it keeps.
        char value[k_ValueLimit + 1];
        IniUnescapeString(stored, value, sizeof value);
        visit(position, key, value);
    }
    return count;
}

}  // namespace vks_registration
