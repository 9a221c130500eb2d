// The hash index of a list of sections or entries: a cache that lets a
// lookup in a large list that is read far more often than it changes probe a
// table instead of searching the list.
//
// It gives exactly the answer of the search it stands for.  For an unsorted
// list that is the first element of the name (equal names hash alike and are
// entered in list order, so a probe meets the first one first).  For a sorted
// list any element of the name may be the answer, and the index is used only
// while the list is sorted in the current case mode, every name in it is
// plain (ini_name.h) and no name is in it twice: the binary search then finds
// a name exactly when it is there, and there is one element to find.  A
// sorted list that repeats a name is searched, so that every lookup of the
// name answers with the same element while the list stays as it is (the
// index would answer with the first of them, the search with the one it
// meets first).  An element added behind the last one is entered; every other change
// of a list drops its index, which is built again once the list has served
// enough lookups to repay the work.
#ifndef VKSUTILS_INI_STORE_INI_INDEX_H
#define VKSUTILS_INI_STORE_INI_INDEX_H

#include <stdint.h>

#include "ini/store/ini_name.h"

struct IniIndex {
    // Code + 1 of an element (ini_list_blocks.h), 0 for a free slot; null
    // when there is no index.  Slots are 16 bits wide for lists whose codes
    // stay below 65534, which keeps the tables of most lists in the cache,
    // else 32 bits.
    void* slots;
    uint32_t mask;     // slots - 1, a power of two less one
    uint8_t wide;      // 32-bit slots
    uint32_t lookups;  // searches since the list last changed
    uint8_t exact;     // built for the case-sensitive mode
    uint8_t allPlain;  // every name in the list is plain
    uint8_t repeats;   // two neighbours in list order bear one name
};

inline void iniIndexInit(IniIndex* index) {
    index->slots = nullptr;
    index->mask = 0;
    index->lookups = 0;
    index->exact = 0;
    index->allPlain = 0;
    index->repeats = 0;
    index->wide = 0;
}

// Frees the table and starts counting lookups anew.
void iniIndexDrop(IniIndex* index);

// The hash of a name in a case mode (ini_name.h).
uint32_t iniHashName(const char* text, bool exact);

// Lists shorter than this are searched: an index would not pay.
constexpr uint32_t k_IniMinIndexed = 16;
// Lookups a list serves before it gets an index: a few, plus one for every
// eight elements, so that building it costs about what those searches did.
constexpr uint32_t k_IniIndexWarmup = 8;

// Whether a list of count elements should have its index built now; inlined,
// so that a lookup in a short list pays no call for the answer.
inline bool iniIndexWanted(IniIndex* index, uint32_t count) {
    if (count < k_IniMinIndexed) return false;
    if (index->lookups < UINT32_MAX) ++index->lookups;
    return index->lookups >= count / 8 + k_IniIndexWarmup;
}

// Builds the table over the count elements of a list, whose codes
// (ini_list_blocks.h) are all below codeLimit: names(visit) calls
// visit(code, name) for every element in list order.  False when memory ran
// out (the list is then searched as before).
template <typename Names>
bool iniIndexBuild(IniIndex* index, uint32_t count, uint32_t codeLimit, bool exact, Names names);

// Allocates a table for count elements with codes below codeLimit, or
// returns false.
bool iniIndexAllocate(IniIndex* index, uint32_t count, uint32_t codeLimit, bool exact);

// Whether a name bears the name of the element before it in list order, in
// a case mode: in a sorted list the elements of one name are neighbours.
inline bool iniRepeatsName(const char* previous, const char* name, bool exact) {
    return previous != nullptr && iniCompareNames(previous, name, exact) == 0;
}

template <typename Slot, typename Names>
void iniIndexFill(IniIndex* index, bool exact, Names names) {
    Slot* slots = static_cast<Slot*>(index->slots);
    bool allPlain = true;
    bool repeats = false;
    const char* previous = nullptr;
    names([&](uint32_t code, const char* text) {
        allPlain = allPlain && iniIsPlain(text, strlen(text));
        repeats = repeats || iniRepeatsName(previous, text, exact);
        previous = text;
        uint32_t slot = iniHashName(text, exact) & index->mask;
        while (slots[slot] != 0) slot = (slot + 1) & index->mask;
        slots[slot] = static_cast<Slot>(code + 1);
    });
    index->allPlain = allPlain ? 1 : 0;
    index->repeats = repeats ? 1 : 0;
}

template <typename Names>
bool iniIndexBuild(IniIndex* index, uint32_t count, uint32_t codeLimit, bool exact, Names names) {
    if (!iniIndexAllocate(index, count, codeLimit, exact)) return false;
    if (index->wide) {
        iniIndexFill<uint32_t>(index, exact, names);
    } else {
        iniIndexFill<uint16_t>(index, exact, names);
    }
    return true;
}

// Enters the element that went behind the last one of a list that now holds
// count elements.  False when the table has no room for it: it must be built
// anew.  An element after its equals is met after them, so the index still
// answers the first of a name; it answered so before the element came, so
// the element cannot change which one it answers with, and whether the list
// repeats a name is judged again only when the index is built.
bool iniIndexAdd(IniIndex* index, uint32_t count, uint32_t code, const char* name);

template <typename Slot, typename Equal>
__attribute__((always_inline)) inline int32_t iniIndexProbe(const IniIndex* index, uint32_t hash,
                                                            Equal equal) {
    const Slot* slots = static_cast<const Slot*>(index->slots);
    for (uint32_t slot = hash & index->mask;; slot = (slot + 1) & index->mask) {
        const uint32_t entry = slots[slot];
        if (entry == 0) return -1;
        if (equal(entry - 1)) return static_cast<int32_t>(entry - 1);
    }
}

// The code of the first element for which equal(code) holds among those of
// the query's hash, or -1.
template <typename Equal>
__attribute__((always_inline)) inline int32_t iniIndexFind(const IniIndex* index, uint32_t hash,
                                                           Equal equal) {
    return index->wide ? iniIndexProbe<uint32_t>(index, hash, equal)
                       : iniIndexProbe<uint16_t>(index, hash, equal);
}

#endif  // VKSUTILS_INI_STORE_INI_INDEX_H
