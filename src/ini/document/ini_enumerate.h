// The entries of a section by position, behind IniGetEntryName and
// IniGetEntryValue and those of a section handle (ini/ini_section_handle.h).
#ifndef VKSUTILS_INI_DOCUMENT_INI_ENUMERATE_H
#define VKSUTILS_INI_DOCUMENT_INI_ENUMERATE_H

#include <stdint.h>

#include "ini/ini.h"

// The entry at a 1-based position of the section, or null when there is no
// section or no such position.
const IniEntry* iniEntryAtPosition(const IniSection* section, int32_t position);

#endif  // VKSUTILS_INI_DOCUMENT_INI_ENUMERATE_H
