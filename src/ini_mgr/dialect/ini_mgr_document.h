// The INI manager's document: sections by name, each with its entries by
// key, both in byte order (strcmp), which is the order a save writes.
#ifndef VKSUTILS_INI_MGR_DIALECT_INI_MGR_DOCUMENT_H
#define VKSUTILS_INI_MGR_DIALECT_INI_MGR_DOCUMENT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "ini_mgr/dialect/ini_mgr_sorted_map.h"

struct IniMgrEntry {
    IniMgrEntry() = default;
    IniMgrEntry(const char* text, size_t length, int32_t quotedFlag)
        : value(text, length), quoted(quotedFlag) {}

    std::string value;  // stored without enclosing double quotes
    int32_t quoted = 0;
};

using IniMgrSection = IniMgrSortedMap<IniMgrEntry>;
using IniMgrSections = IniMgrSortedMap<IniMgrSection>;

// Sets an entry as SetValue and the reader do: a value text of two or more
// characters enclosed in double quotes is stored without them; the flag is
// stored as given.  An existing entry keeps its place.  Raises
// std::bad_alloc with the section as it was.
void iniMgrSetEntry(IniMgrSection& section, std::string_view key, const char* text, size_t length,
                    int32_t quoted);

// Reads the dialect from bytes into sections.  S_OK when the whole text was
// read; E_FAIL when it stopped at a fault (a key outside any section, a
// missing "=", an over-long word, value or joined run, a zero byte), with
// what was read before the fault kept.  Raises std::bad_alloc.
int32_t iniMgrRead(const char* bytes, size_t size, IniMgrSections& sections);

// The saved form of sections.
std::string iniMgrWrite(const IniMgrSections& sections);

#endif  // VKSUTILS_INI_MGR_DIALECT_INI_MGR_DOCUMENT_H
