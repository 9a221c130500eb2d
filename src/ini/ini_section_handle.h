// A section of a document found once and read through many times: a reader
// of several values of one section pays for finding the section once, and
// then only for each entry.  Every answer is what the getter of the named
// section answers (ini.h), and records the same last entry line.
//
// A handle is valid while the section lives where it was found: until the
// section is removed, the document is read into, compacted (IniCompact) or
// disposed.  Sets of entries, in this section or any other, keep it valid.
#ifndef VKSUTILS_INI_INI_SECTION_HANDLE_H
#define VKSUTILS_INI_INI_SECTION_HANDLE_H

#include <stdint.h>

#include "ini/ini.h"

struct IniSectionHandle {
    IniHandle* document;
    const IniSection* section;  // null when the document has no such section
};

// The section of that name as IniGetString would find it; a handle whose
// section is null when there is none (or no document).
IniSectionHandle IniFindSectionHandle(IniHandle* handle, const char* section);

// 1 when the section has the entry, else 0; IniErrInvalid without a document.
int32_t IniSectionEntryExists(IniSectionHandle section, const char* key);
// As IniGetString, IniGetStringBuffer and IniGetUInt32.
int32_t IniSectionGetString(IniSectionHandle section, const char* key, const char** text);
int32_t IniSectionGetStringBuffer(IniSectionHandle section, const char* key, char* buffer,
                                  uint32_t size);
int32_t IniSectionGetUInt32(IniSectionHandle section, const char* key, uint32_t* value);

// As IniGetNumEntries, IniGetEntryName and IniGetEntryValue.
int32_t IniSectionGetNumEntries(IniSectionHandle section);
int32_t IniSectionGetEntryName(IniSectionHandle section, int32_t position, const char** key);
int32_t IniSectionGetEntryValue(IniSectionHandle section, int32_t position, const char** value);

#endif  // VKSUTILS_INI_INI_SECTION_HANDLE_H
