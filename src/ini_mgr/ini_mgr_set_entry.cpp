// Setting one entry of the INI manager's document.

#include "ini_mgr/ini_mgr_document.h"

void iniMgrSetEntry(IniMgrSection& section, std::string_view key, const char* text, size_t length,
                    int32_t quoted) {
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        ++text;
        length -= 2;
    }
    // The value is made before the entry, and nothing after the entry's
    // placing raises, so that running out of memory at either step leaves
    // the section as it was: no entry with an empty value.
    std::string value(text, length);
    IniMgrEntry& entry = section[key];
    entry.value.swap(value);
    entry.quoted = quoted;
}
