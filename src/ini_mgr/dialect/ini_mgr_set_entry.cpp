// Setting one entry of the INI manager's document.

#include "ini_mgr/dialect/ini_mgr_document.h"

void iniMgrSetEntry(IniMgrSection& section, std::string_view key, const char* text, size_t length,
                    int32_t quoted) {
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        ++text;
        length -= 2;
    }
    // A new entry is made whole before it is placed; an existing one gets
    // a value made before anything changes.  Running out of memory at either
    // step leaves the section as it was: no entry with an empty value.
    const auto placed = section.tryEmplace(key, text, length, quoted);
    if (placed.second) return;
    std::string value(text, length);
    placed.first->second.value.swap(value);
    placed.first->second.quoted = quoted;
}
