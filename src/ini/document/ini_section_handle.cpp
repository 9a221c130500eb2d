/*
 * Answers questions about one section without looking its name up each time. IniFindSectionHandle
 * does the lookup once and pairs the document with the section found, and the other calls hand
 * that pair to the getters that work on a given section. A section that was not found is null in
 * the pair, while the document stays set, so the two cases can be told apart.
 */
#include "ini/ini_section_handle.h"

#include "ini/document/ini_document.h"
#include "ini/document/ini_enumerate.h"
#include "ini/document/ini_get_value.h"
#include "ini/document/ini_lookup.h"

IniSectionHandle IniFindSectionHandle(IniHandle* handle, const char* section) {
    return IniSectionHandle{handle, handle != nullptr ? iniFindSection(handle, section) : nullptr};
}

int32_t IniSectionEntryExists(IniSectionHandle section, const char* key) {
    // A getter given no buffer answers whether the entry is there.
    return iniGetStringBufferIn(section.document, section.section, key, nullptr, 0, false);
}

int32_t IniSectionGetString(IniSectionHandle section, const char* key, const char** text) {
    return iniGetStringIn(section.document, section.section, key, text, true);
}

int32_t IniSectionGetStringBuffer(IniSectionHandle section, const char* key, char* buffer,
                                  uint32_t size) {
    return iniGetStringBufferIn(section.document, section.section, key, buffer, size, true);
}

int32_t IniSectionGetUInt32(IniSectionHandle section, const char* key, uint32_t* value) {
    return iniGetUInt32In(section.document, section.section, key, value);
}

// A null document is an error, but a section that was not found simply counts 0 entries.
int32_t IniSectionGetNumEntries(IniSectionHandle section) {
    if (section.document == nullptr) return IniErrInvalid;
    return section.section != nullptr ? static_cast<int32_t>(iniEntryCount(section.section)) : 0;
}

// Returns 1 with the key, or 0 with key set to null when there is no such entry. On IniErrInvalid
// nothing is written.
int32_t IniSectionGetEntryName(IniSectionHandle section, int32_t position, const char** key) {
    if (section.document == nullptr || key == nullptr) return IniErrInvalid;
    const IniEntry* entry = iniEntryAtPosition(section.section, position);
    *key = entry ? entry->key : nullptr;
    return entry ? 1 : 0;
}

int32_t IniSectionGetEntryValue(IniSectionHandle section, int32_t position, const char** value) {
    if (section.document == nullptr || value == nullptr) return IniErrInvalid;
    const IniEntry* entry = iniEntryAtPosition(section.section, position);
    *value = entry ? entry->value : nullptr;
    return entry ? 1 : 0;
}
