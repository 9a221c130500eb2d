// The inside of a document: the handle, its sections and their entries,
// and the accessors every part of the library shares (the lookups are
// ini_lookup.h, the sorts ini_sort.h).
//
// The handle's section list holds pointers to IniSection records, which never
// move, so the current section stays valid while other sections come and go.
// A section's entry list holds the IniEntry records themselves: a binary
// search then walks one array instead of chasing a pointer per probe, and
// compares the prefixes kept in the records (ini_name.h) rather than the
// texts.  Entry records move when the list changes, but their key and value
// texts never do, and the texts are what lookups hand out.  A long list that
// changes in its middle keeps its elements in blocks, so that a change costs
// the same in a large document as in a small one (ini_list_blocks.h).  Large
// lists that serve many lookups get a hash index on the side (ini_index.h).
#ifndef VKSUTILS_INI_DOCUMENT_INI_DOCUMENT_H
#define VKSUTILS_INI_DOCUMENT_INI_DOCUMENT_H

#include <stdint.h>
#include <string.h>
#include <time.h>

#include "ini/ini.h"
#include "ini/store/ini_arena.h"
#include "ini/store/ini_index.h"
#include "ini/store/ini_list.h"
#include "ini/store/ini_list_blocks.h"
#include "ini/store/ini_name.h"

// The value's length is kept beside it from the moment it is made, so that a
// getter copies the value without measuring it first.  It shares one 32-bit
// word with the flags, which keeps the record at 24 bytes on the 32-bit
// target; a value too long for the field (512 MB and over) is marked so and
// measured when asked, so that no length is refused.
constexpr uint32_t k_IniValueLengthBits = 29;
constexpr uint32_t k_IniValueLengthUnknown = (UINT32_C(1) << k_IniValueLengthBits) - 1;

struct IniEntry {
    char* key;        // without surrounding white space
    char* value;      // without surrounding white space or enclosing quotes
    uint64_t prefix;  // of the key (ini_name.h)
    int32_t line;     // line number in the file read; 0 when made by a set
    uint32_t valueLength : k_IniValueLengthBits;  // strlen(value), or k_IniValueLengthUnknown
    uint32_t quoted : 1;                          // written back between double quotes
    uint32_t ownsText : 1;  // key is a heap block of its own (holding the value too,
                            // unless a join replaced it); otherwise both are in the arena
    uint32_t plain : 1;     // the key has no white space at either end
};

// Every change of an entry's value goes through this: the text and its length.
inline void iniSetEntryValue(IniEntry* entry, char* value, size_t length) {
    entry->value = value;
    entry->valueLength = length < k_IniValueLengthUnknown ? static_cast<uint32_t>(length)
                                                          : k_IniValueLengthUnknown;
}

// The length of an entry's value, without measuring it.
inline size_t iniEntryValueLength(const IniEntry& entry) {
    return entry.valueLength != k_IniValueLengthUnknown ? entry.valueLength : strlen(entry.value);
}

struct IniSection {
    char* name;              // without surrounding white space, unless a set gave it
    IniList entries;         // of IniEntry, in document order or sorted
    uint64_t prefix[2];      // of the name (ini_name.h)
    int32_t line;            // line number of the header; 0 when made by a set
    uint8_t sorted;          // entries are sorted and searched by binary search
    uint8_t ownsMemory;      // the record and its name are one heap block;
                             // otherwise both are in the arena
    uint8_t plain;           // the name has no white space at either end
    uint32_t sortedEpoch;    // the handle's case epoch when the entries were last sorted
    mutable IniIndex index;  // of the entries, a cache (ini_index.h)
};

// Gives an entry's key, respectively a section's name, its prefix and plain
// flag; every change of a key or name is followed by this.
inline void iniNameEntry(IniEntry* entry, size_t keyLength) {
    entry->prefix = iniPrefix(entry->key, keyLength, 0);
    entry->plain = iniIsPlain(entry->key, keyLength) ? 1 : 0;
}

inline void iniNameSection(IniSection* section, size_t nameLength) {
    section->prefix[0] = iniPrefix(section->name, nameLength, 0);
    section->prefix[1] = iniPrefix(section->name, nameLength, k_IniPrefixBytes);
    section->plain = iniIsPlain(section->name, nameLength) ? 1 : 0;
}

// The comparisons of the case-insensitive mode, exactly IniCompareNoCase's.
__attribute__((always_inline)) inline int iniCompareQueryToEntry(const IniQuery& query,
                                                                 const IniEntry& entry) {
    if (!query.plain || !entry.plain) return iniCompareNoCase(query.text, entry.key);
    const int order = iniComparePrefixes(query.prefix[0], entry.prefix);
    if (order != 0 || query.length < k_IniPrefixBytes) return order;
    return iniCompareUpperFrom(query.trimmed + k_IniPrefixBytes, entry.key + k_IniPrefixBytes);
}

__attribute__((always_inline)) inline int iniCompareQueryToSection(const IniQuery& query,
                                                                   const IniSection& section) {
    if (!query.plain || !section.plain) return iniCompareNoCase(query.text, section.name);
    int order = iniComparePrefixes(query.prefix[0], section.prefix[0]);
    if (order != 0 || query.length < k_IniPrefixBytes) return order;
    order = iniComparePrefixes(query.prefix[1], section.prefix[1]);
    if (order != 0 || query.length < 2 * k_IniPrefixBytes) return order;
    return iniCompareUpperFrom(query.trimmed + 2 * k_IniPrefixBytes,
                               section.name + 2 * k_IniPrefixBytes);
}

// Whether a query names an element, which is all a probe of a hash index
// asks: the same answer as a comparison of 0, with the prefixes compared
// for equality only.  Equal prefixes of a query shorter than them mean the
// name ends where the query does, since no name holds a zero byte.
__attribute__((always_inline)) inline bool iniQueryNamesEntry(const IniQuery& query,
                                                              const IniEntry& entry) {
    if (!query.plain || !entry.plain) return iniCompareNoCase(query.text, entry.key) == 0;
    if (query.prefix[0] != entry.prefix) return false;
    return query.length < k_IniPrefixBytes ||
           iniCompareUpperFrom(query.trimmed + k_IniPrefixBytes, entry.key + k_IniPrefixBytes) == 0;
}

__attribute__((always_inline)) inline bool iniQueryNamesSection(const IniQuery& query,
                                                                const IniSection& section) {
    if (!query.plain || !section.plain) return iniCompareNoCase(query.text, section.name) == 0;
    if (query.prefix[0] != section.prefix[0] || query.prefix[1] != section.prefix[1]) return false;
    return query.length < 2 * k_IniPrefixBytes ||
           iniCompareUpperFrom(query.trimmed + 2 * k_IniPrefixBytes,
                               section.name + 2 * k_IniPrefixBytes) == 0;
}

inline int iniCompareEntryKeys(const IniEntry& a, const IniEntry& b) {
    if (!a.plain || !b.plain) return iniCompareNoCase(a.key, b.key);
    const int order = iniComparePrefixes(a.prefix, b.prefix);
    if (order != 0 || (a.prefix & 0xFF) == 0) return order;
    return iniCompareUpperFrom(a.key + k_IniPrefixBytes, b.key + k_IniPrefixBytes);
}

inline int iniCompareSectionNames(const IniSection& a, const IniSection& b) {
    if (!a.plain || !b.plain) return iniCompareNoCase(a.name, b.name);
    int order = iniComparePrefixes(a.prefix[0], b.prefix[0]);
    if (order != 0 || (a.prefix[0] & 0xFF) == 0) return order;
    order = iniComparePrefixes(a.prefix[1], b.prefix[1]);
    if (order != 0 || (a.prefix[1] & 0xFF) == 0) return order;
    return iniCompareUpperFrom(a.name + 2 * k_IniPrefixBytes, b.name + 2 * k_IniPrefixBytes);
}

struct IniStructForwardReferenceTag {
    IniList sections;            // of IniSection*
    IniSection* currentSection;  // where the last successful set went, or null
    uint8_t sorted;
    int32_t uniqueEntries;
    int32_t caseSensitive;
    int32_t lastEntryLine;
    MemBlock scratch;  // where pointer-returning getters copy values
    int32_t lineWidth;
    char lineBreakCharacter;
    int32_t writeByteOrderMark;
    int32_t useTemporaryFile;
    // An entry whose key leaves no room for a piece is written whole on one
    // line rather than refused (IniSetLongKeysWhole).
    uint8_t longKeysWhole;
    int32_t firstErrorLine;
    int32_t allowEmptyValues;
    char path[k_IniMaxPath + 1];
    time_t modificationTime;
    // A key containing " Line" may be in the document, so that the next read
    // must look for numbered runs to join; cleared by the join.
    uint8_t mayHoldNumberedKeys;
    IniArena arena;
    // Counts the changes of the case mode, so that a list sorted in another
    // mode is known not to be sorted in this one.
    uint32_t caseEpoch;
    uint32_t sectionsSortedEpoch;   // the case epoch when the sections were last sorted
    mutable IniIndex sectionIndex;  // of the sections, a cache (ini_index.h)
};

// Every change of a list that moves its elements (an element inserted
// before others, removed, reordered or renamed) is followed by one of these,
// which drop the list's index.
inline void iniTouchEntries(const IniSection* section) { iniIndexDrop(&section->index); }
inline void iniTouchSections(const IniHandle* handle) { iniIndexDrop(&handle->sectionIndex); }

// The element in a slot of the section list, respectively of an entry list.
inline IniSection& sectionIn(uint8_t* slot) { return **reinterpret_cast<IniSection**>(slot); }
inline IniEntry& entryIn(uint8_t* slot) { return *reinterpret_cast<IniEntry*>(slot); }

inline uint32_t iniSectionCount(const IniHandle* handle) { return iniListCount(&handle->sections); }

inline IniSection* iniSectionAt(const IniHandle* handle, uint32_t index) {
    return *reinterpret_cast<IniSection**>(iniListAt(&handle->sections, index));
}

inline IniSection* iniSectionAtSpot(const IniHandle* handle, IniSpot spot) {
    if (handle->sections.blocks == nullptr)
        return listArray<IniSection*>(&handle->sections)[spot.offset];
    return *reinterpret_cast<IniSection**>(iniListSlot(&handle->sections, spot));
}

inline uint32_t iniEntryCount(const IniSection* section) { return iniListCount(&section->entries); }

inline IniEntry* iniEntryAt(const IniSection* section, uint32_t index) {
    if (section->entries.blocks == nullptr) return listArray<IniEntry>(&section->entries) + index;
    return reinterpret_cast<IniEntry*>(iniBlocksAt(section->entries.blocks, index));
}

inline IniEntry* iniEntryAtSpot(const IniSection* section, IniSpot spot) {
    if (section->entries.blocks == nullptr)
        return listArray<IniEntry>(&section->entries) + spot.offset;
    return reinterpret_cast<IniEntry*>(iniListSlot(&section->entries, spot));
}

// Frees what an entry owns (not the record, which lives in its list).
void iniFreeEntryText(IniEntry* entry);
// Frees a section with all its entries.
void iniFreeSection(IniSection* section);

// A new section with a heap record of its own (for a set), its entries list
// empty, the handle's sorted flag.  Null when memory ran out.
IniSection* iniNewOwnedSection(const IniHandle* handle, const char* name, size_t length);

// Whether a key holds " Line" and so may be a piece of a split value.
bool iniKeyMayBeNumbered(const char* key, size_t length);

#endif  // VKSUTILS_INI_DOCUMENT_INI_DOCUMENT_H
