// Finding the sections and entries of a document, and where a new one goes
// in a sorted list; an index of a list is kept up to date through these.
#ifndef VKSUTILS_INI_DOCUMENT_INI_LOOKUP_H
#define VKSUTILS_INI_DOCUMENT_INI_LOOKUP_H

#include <stdint.h>

#include "ini/document/ini_document.h"

// An element went behind the last one: the index, if there is one, takes it in.
void iniAppendedEntry(const IniSection* section, IniSpot spot);
void iniAppendedSection(const IniHandle* handle, IniSpot spot);

// Where the section a lookup finds is (binary search in a sorted document,
// else the first of that name); false when there is none.
bool iniLocateSection(const IniHandle* handle, const char* name, IniSpot* spot);
IniSection* iniFindSection(const IniHandle* handle, const char* name);
// The same for an entry of a section, by the section's own sorted flag.
bool iniLocateEntry(const IniHandle* handle, const IniSection* section, const char* key,
                    IniSpot* spot);
IniEntry* iniFindEntry(const IniHandle* handle, const IniSection* section, const char* key);
// The same lookups as 0-based positions, or -1.
int32_t iniFindSectionIndex(const IniHandle* handle, const char* name);
int32_t iniFindEntryIndex(const IniHandle* handle, const IniSection* section, const char* key);

// Where a new element goes in a sorted list: before an equal one when there
// is one, else at the insertion point of the binary search.
IniSpot iniSortedSectionSpot(const IniHandle* handle, const char* name);
IniSpot iniSortedEntrySpot(const IniHandle* handle, const IniSection* section, const char* key);

#endif  // VKSUTILS_INI_DOCUMENT_INI_LOOKUP_H
