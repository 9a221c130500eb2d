// The getters behind those of a named section, reading a section already
// found (none when null): what IniGetString, IniGetStringBuffer and
// IniGetUInt32 answer, and the same last entry line; and the entries by
// position.  A caller that reads
// several values of one section finds it once and reads through these
// (ini_section_handle.h).
#ifndef VKSUTILS_INI_INI_SECTION_VALUES_H
#define VKSUTILS_INI_INI_SECTION_VALUES_H

#include <stdint.h>

#include "ini/ini.h"

int32_t iniGetStringIn(IniHandle* handle, const IniSection* section, const char* key, const char** text,
                       bool unescape);
int32_t iniGetStringBufferIn(IniHandle* handle, const IniSection* section, const char* key, char* buffer,
                             uint32_t size, bool unescape);
int32_t iniGetUInt32In(IniHandle* handle, const IniSection* section, const char* key, uint32_t* value);

// The entry at a 1-based position of the section, or null when there is no
// section or no such position.
const IniEntry* iniEntryAtPosition(const IniSection* section, int32_t position);

#endif  // VKSUTILS_INI_INI_SECTION_VALUES_H
