/*
 * Looks a section up once and forwards later reads, with the document and section kept in the
 * handle, to the shared getters. A null section or document is passed on unchecked, so those
 * getters decide the answer.
 */
#include "ini/ini_section_handle.h"

#include "ini/ini_document.h"
#include "ini/ini_section_values.h"

IniSectionHandle IniFindSectionHandle(IniHandle* handle, const char* section) {
    // Without a document the search is skipped and both pointers of the handle are null.
    return IniSectionHandle{handle, handle != nullptr ? iniFindSection(handle, section) : nullptr};
}

int32_t IniSectionEntryExists(IniSectionHandle section, const char* key) {
    // A getter given no buffer answers whether the entry is there.
    return iniGetStringBufferIn(section.document, section.section, key, nullptr, 0, false);
}

int32_t IniSectionGetString(IniSectionHandle section, const char* key, const char** text) {
    return iniGetStringIn(section.document, section.section, key, text, true);
}

int32_t IniSectionGetStringBuffer(IniSectionHandle section, const char* key, char* buffer, uint32_t size) {
    return iniGetStringBufferIn(section.document, section.section, key, buffer, size, true);
}

int32_t IniSectionGetUInt32(IniSectionHandle section, const char* key, uint32_t* value) {
    return iniGetUInt32In(section.document, section.section, key, value);
}
