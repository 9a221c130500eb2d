// What the document's lookups and sorts share about the order of a list:
// the comparison of two elements in a case mode, and whether a list is in
// order.
#ifndef VKSUTILS_INI_DOCUMENT_INI_LIST_ORDER_H
#define VKSUTILS_INI_DOCUMENT_INI_LIST_ORDER_H

#include <string.h>

#include "ini/document/ini_document.h"

// Two elements in the case mode: bytes exactly, or as IniCompareNoCase.
inline int compareSections(bool exact, const IniSection& a, const IniSection& b) {
    return exact ? strcmp(a.name, b.name) : iniCompareSectionNames(a, b);
}

inline int compareEntries(bool exact, const IniEntry& a, const IniEntry& b) {
    return exact ? strcmp(a.key, b.key) : iniCompareEntryKeys(a, b);
}

// Whether no element of a list is greater than the one behind it, and, when
// plain is asked for, every name is plain.
template <typename Element, typename Compare>
bool iniListInOrder(const IniList* list, Element element, Compare compare, bool plain) {
    bool ordered = true;
    uint8_t* previous = nullptr;
    iniListForEach(list, [&](uint8_t* slot, uint32_t) {
        if (!ordered) return;
        if (plain && !element(slot).plain) ordered = false;
        if (previous != nullptr && compare(element(previous), element(slot)) > 0) ordered = false;
        previous = slot;
    });
    return ordered;
}

#endif  // VKSUTILS_INI_DOCUMENT_INI_LIST_ORDER_H
