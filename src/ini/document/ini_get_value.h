// The getters behind those of a named section, reading a section already
// found (none when null): what IniGetString (or IniGetRawString),
// IniGetStringBuffer (or IniGetRawStringBuffer) and IniGetUInt32 answer, and
// the same last entry line.  A reader of several values of one section
// finds it once and reads through these (ini/ini_section_handle.h).
#ifndef VKSUTILS_INI_DOCUMENT_INI_GET_VALUE_H
#define VKSUTILS_INI_DOCUMENT_INI_GET_VALUE_H

#include <stdint.h>

#include "ini/ini.h"

int32_t iniGetStringIn(IniHandle* handle, const IniSection* section, const char* key,
                       const char** text, bool unescape);
int32_t iniGetStringBufferIn(IniHandle* handle, const IniSection* section, const char* key,
                             char* buffer, uint32_t size, bool unescape);
int32_t iniGetUInt32In(IniHandle* handle, const IniSection* section, const char* key,
                       uint32_t* value);

#endif  // VKSUTILS_INI_DOCUMENT_INI_GET_VALUE_H
