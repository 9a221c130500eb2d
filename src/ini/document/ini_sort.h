// Sorting a document's lists.
#ifndef VKSUTILS_INI_DOCUMENT_INI_SORT_H
#define VKSUTILS_INI_DOCUMENT_INI_SORT_H

#include "ini/document/ini_document.h"

// Sorts a section's entries, respectively the section list, in the handle's
// case mode and marks it sorted.
void iniSortSectionEntries(const IniHandle* handle, IniSection* section);
void iniSortSectionList(IniHandle* handle);

#endif  // VKSUTILS_INI_DOCUMENT_INI_SORT_H
