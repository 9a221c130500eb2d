// Setting one entry of the INI manager's document.

#include "ini/ini_mgr_document.h"

void iniMgrSetEntry(IniMgrSection& section, const std::string& key, const char* text, size_t length,
                    int32_t quoted) {
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        ++text;
        length -= 2;
    }
    IniMgrEntry& entry = section[key];
    entry.value.assign(text, length);
    entry.quoted = quoted;
}
