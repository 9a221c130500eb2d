// Sorting a document's lists in its case mode: flat lists by a stable merge
// sort, blocked lists kept as they are when already in order.

#include "ini/document/ini_sort.h"

#include <string.h>

#include "ini/document/ini_list_order.h"
#include "ini/document/ini_lookup.h"
#include "ini/store/ini_alloc.h"

namespace {

// What sorting a section's entries compares: the prefix and the plain flag
// of a key, beside the entry's position.  Sixteen bytes instead of a whole
// record, and most comparisons end at the prefix.
struct SortKey {
    uint64_t prefix;
    uint32_t position;
    uint32_t plain;
};

// Sorts the entries case-insensitively through their sort keys; false when
// there is no memory for the keys.
bool sortByKeys(IniEntry* entries, uint32_t count) {
    SortKey* keys = static_cast<SortKey*>(iniMalloc(static_cast<size_t>(count) * sizeof(SortKey)));
    IniEntry* sorted =
        static_cast<IniEntry*>(iniMalloc(static_cast<size_t>(count) * sizeof(IniEntry)));
    if (keys == nullptr || sorted == nullptr) {
        iniFree(keys);
        iniFree(sorted);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) keys[i] = {entries[i].prefix, i, entries[i].plain};
    listMergeSort(keys, count, [entries](const SortKey& a, const SortKey& b) {
        if (a.plain && b.plain) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
            if ((a.prefix & 0xFF) == 0) return 0;
        }
        return iniCompareEntryKeys(entries[a.position], entries[b.position]);
    });
    for (uint32_t i = 0; i < count; ++i) sorted[i] = entries[keys[i].position];
    memcpy(entries, sorted, static_cast<size_t>(count) * sizeof(IniEntry));
    iniFree(sorted);
    iniFree(keys);
    return true;
}

// A blocked list that is in order stays as it is; any other becomes flat for
// the sort of flat lists, or, without memory for that, is sorted in place.
// True when the list is still blocked, and sorted.
template <typename Element, typename Compare>
bool sortBlocked(IniList* list, Element element, Compare compare) {
    if (list->blocks == nullptr) return false;
    if (!iniListInOrder(list, element, compare, false)) {
        if (iniListFlatten(list) == 0) return false;
        iniListSortInPlace(list, [&](const uint8_t* a, const uint8_t* b) {
            return compare(element(const_cast<uint8_t*>(a)), element(const_cast<uint8_t*>(b))) < 0;
        });
    }
    list->blocks->order = k_IniOrderUnknown;
    return true;
}

}  // namespace

void iniSortSectionEntries(const IniHandle* handle, IniSection* section) {
    const bool exact = handle->caseSensitive != 0;
    if (sortBlocked(&section->entries, entryIn, [exact](const IniEntry& a, const IniEntry& b) {
            return compareEntries(exact, a, b);
        })) {
        iniTouchEntries(section);
        section->sorted = 1;
        section->sortedEpoch = handle->caseEpoch;
        return;
    }
    IniEntry* entries = listArray<IniEntry>(&section->entries);
    const uint32_t count = iniEntryCount(section);
    if (handle->caseSensitive) {
        listMergeSort(entries, count,
                      [](const IniEntry& a, const IniEntry& b) { return strcmp(a.key, b.key); });
    } else {
        uint32_t ordered = 1;
        while (ordered < count &&
               iniCompareEntryKeys(entries[ordered - 1], entries[ordered]) <= 0) {
            ++ordered;
        }
        if (ordered < count && !sortByKeys(entries, count)) {
            listMergeSort(entries, count, [](const IniEntry& a, const IniEntry& b) {
                return iniCompareEntryKeys(a, b);
            });
        }
    }
    iniTouchEntries(section);
    section->sorted = 1;
    section->sortedEpoch = handle->caseEpoch;
}

void iniSortSectionList(IniHandle* handle) {
    const bool exact = handle->caseSensitive != 0;
    if (sortBlocked(&handle->sections, sectionIn,
                    [exact](const IniSection& a, const IniSection& b) {
                        return compareSections(exact, a, b);
                    })) {
        iniTouchSections(handle);
        handle->sorted = 1;
        handle->sectionsSortedEpoch = handle->caseEpoch;
        return;
    }
    IniSection** sections = listArray<IniSection*>(&handle->sections);
    const uint32_t count = iniSectionCount(handle);
    if (handle->caseSensitive) {
        listMergeSort(sections, count, [](const IniSection* a, const IniSection* b) {
            return strcmp(a->name, b->name);
        });
    } else {
        listMergeSort(sections, count, [](const IniSection* a, const IniSection* b) {
            return iniCompareSectionNames(*a, *b);
        });
    }
    iniTouchSections(handle);
    handle->sorted = 1;
    handle->sectionsSortedEpoch = handle->caseEpoch;
}

void IniSortAll(IniHandle* handle) {
    if (handle == nullptr) return;
    iniListForEach(&handle->sections, [handle](uint8_t* slot, uint32_t) {
        iniSortSectionEntries(handle, &sectionIn(slot));
    });
    iniSortSectionList(handle);
}

void IniSortSections(IniHandle* handle) {
    if (handle == nullptr) return;
    iniSortSectionList(handle);
}

int32_t IniSortEntries(IniHandle* handle, const char* section) {
    if (handle == nullptr) return IniErrInvalid;
    IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return 0;
    iniSortSectionEntries(handle, found);
    return 1;
}
