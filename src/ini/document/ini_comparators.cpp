// The comparators of sections and entries, in their exact and their
// case-insensitive forms.

#include "ini/ini.h"

#include "ini/document/ini_document.h"
#include "ini/store/ini_compare.h"

namespace {

// A slot of the section list holds a pointer to its record, hence the extra indirection; an entry
// slot is the record itself.
const char* sectionName(const void* slot) { return (*static_cast<IniSection* const*>(slot))->name; }

const char* entryKey(const void* slot) { return static_cast<const IniEntry*>(slot)->key; }

}  // namespace

int IniCompareNoCase(const char* a, const char* b) { return iniCompareNoCase(a, b); }

// Both arguments are slots of the section list, so a key must be passed as the address of a
// section pointer.
int IniCompareSectionNames(const void* key, const void* element) {
    return iniCompareBytes(sectionName(key), sectionName(element));
}

int IniCompareISectionNames(const void* key, const void* element) {
    return iniCompareNoCase(sectionName(key), sectionName(element));
}

// The first argument is the bare text, not a slot, so the two cannot be swapped; the sign tells
// how the name orders against the element.
int IniCompareSectionToName(const void* name, const void* element) {
    return iniCompareBytes(static_cast<const char*>(name), sectionName(element));
}

int IniCompareISectionToName(const void* name, const void* element) {
    return iniCompareNoCase(static_cast<const char*>(name), sectionName(element));
}

int IniCompareEntryNames(const void* key, const void* element) {
    return iniCompareBytes(entryKey(key), entryKey(element));
}

int IniCompareIEntryNames(const void* key, const void* element) {
    return iniCompareNoCase(entryKey(key), entryKey(element));
}

int IniCompareEntryToName(const void* name, const void* element) {
    return iniCompareBytes(static_cast<const char*>(name), entryKey(element));
}

// A binary search with this form needs entries sorted without regard to case.
int IniCompareIEntryToName(const void* name, const void* element) {
    return iniCompareNoCase(static_cast<const char*>(name), entryKey(element));
}
