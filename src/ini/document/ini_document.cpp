// The document handle: creating and disposing it, its flags, and sorting.
// The lookups that every operation shares are in ini_lookup.cpp.

#include "ini/document/ini_document.h"

#include <string.h>

#include "ini/store/ini_alloc.h"
#include "ini/store/ini_compare.h"
#include "ini/document/ini_list_order.h"

namespace {

constexpr uint32_t k_ScratchMinimum = 256;
constexpr int32_t k_DefaultLineWidth = 80;

}  // namespace

IniHandle* IniNew(int32_t sorted) {
    IniHandle* handle = static_cast<IniHandle*>(iniMalloc(sizeof(IniHandle)));
    if (handle == nullptr) return nullptr;
    memset(handle, 0, sizeof *handle);
    if (iniListInit(&handle->sections, sizeof(IniSection*)) < 0) {
        iniFree(handle);
        return nullptr;
    }
    if (MemBlockInit(&handle->scratch, k_ScratchMinimum) < 0) {
        iniListFree(&handle->sections);
        iniFree(handle);
        return nullptr;
    }
    handle->currentSection = nullptr;
    handle->sorted = sorted ? 1 : 0;
    handle->uniqueEntries = 1;
    handle->caseSensitive = 0;
    handle->lastEntryLine = -1;
    handle->lineWidth = k_DefaultLineWidth;
    handle->lineBreakCharacter = '\0';
    handle->writeByteOrderMark = 0;
    handle->useTemporaryFile = 1;
    handle->longKeysWhole = 0;
    handle->firstErrorLine = -1;
    handle->allowEmptyValues = 0;
    handle->path[0] = '\0';
    handle->modificationTime = 0;
    handle->mayHoldNumberedKeys = 0;
    iniArenaInit(&handle->arena);
    handle->caseEpoch = 0;
    handle->sectionsSortedEpoch = 0;
    iniIndexInit(&handle->sectionIndex);
    return handle;
}

void IniDispose(IniHandle* handle) {
    if (handle == nullptr) return;
    iniListForEach(&handle->sections,
                   [](uint8_t* slot, uint32_t) { iniFreeSection(*reinterpret_cast<IniSection**>(slot)); });
    iniListFree(&handle->sections);
    iniIndexDrop(&handle->sectionIndex);
    MemBlockFree(&handle->scratch);
    iniArenaFree(&handle->arena);
    iniFree(handle);
}

int32_t IniSetUniqueEntries(IniHandle* handle, int32_t unique) {
    if (handle == nullptr) return IniErrInvalid;
    const int32_t previous = handle->uniqueEntries;
    handle->uniqueEntries = unique;
    return previous;
}

int32_t IniSetCaseSensitive(IniHandle* handle, int32_t caseSensitive) {
    if (handle == nullptr) return IniErrInvalid;
    const int32_t previous = handle->caseSensitive;
    handle->caseSensitive = caseSensitive;
    if ((previous != 0) != (caseSensitive != 0)) ++handle->caseEpoch;
    return previous;
}

int32_t IniSetAllowEmptyValues(IniHandle* handle, int32_t allow) {
    if (handle == nullptr) return IniErrInvalid;
    handle->allowEmptyValues = allow;
    return 1;
}

int32_t IniGetFirstErrorLine(const IniHandle* handle) {
    return handle ? handle->firstErrorLine : -1;
}

void iniFreeEntryText(IniEntry* entry) {
    if (entry->ownsText) iniFree(entry->key);
    entry->ownsText = 0;
}

void iniFreeSection(IniSection* section) {
    iniListForEach(&section->entries,
                   [](uint8_t* slot, uint32_t) { iniFreeEntryText(reinterpret_cast<IniEntry*>(slot)); });
    iniListFree(&section->entries);
    iniIndexDrop(&section->index);
    if (section->ownsMemory) iniFree(section);
}

IniSection* iniNewOwnedSection(const IniHandle* handle, const char* name, size_t length) {
    if (length > SIZE_MAX - sizeof(IniSection) - 1) return nullptr;
    IniSection* section = static_cast<IniSection*>(iniMalloc(sizeof(IniSection) + length + 1));
    if (section == nullptr) return nullptr;
    if (iniListInit(&section->entries, sizeof(IniEntry)) < 0) {
        iniFree(section);
        return nullptr;
    }
    section->name = reinterpret_cast<char*>(section + 1);
    if (length != 0) memcpy(section->name, name, length);
    section->name[length] = '\0';
    iniNameSection(section, length);
    section->line = 0;
    section->sorted = handle->sorted;
    section->ownsMemory = 1;
    section->sortedEpoch = handle->caseEpoch;
    iniIndexInit(&section->index);
    return section;
}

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
    IniEntry* sorted = static_cast<IniEntry*>(iniMalloc(static_cast<size_t>(count) * sizeof(IniEntry)));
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
    if (sortBlocked(&section->entries, entryIn,
                    [exact](const IniEntry& a, const IniEntry& b) { return compareEntries(exact, a, b); })) {
        iniTouchEntries(section);
        section->sorted = 1;
        section->sortedEpoch = handle->caseEpoch;
        return;
    }
    IniEntry* entries = listArray<IniEntry>(&section->entries);
    const uint32_t count = iniEntryCount(section);
    if (handle->caseSensitive) {
        listMergeSort(entries, count, [](const IniEntry& a, const IniEntry& b) {
            return strcmp(a.key, b.key);
        });
    } else {
        uint32_t ordered = 1;
        while (ordered < count && iniCompareEntryKeys(entries[ordered - 1], entries[ordered]) <= 0) {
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
                    [exact](const IniSection& a, const IniSection& b) { return compareSections(exact, a, b); })) {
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
    iniListForEach(&handle->sections,
                   [handle](uint8_t* slot, uint32_t) { iniSortSectionEntries(handle, &sectionIn(slot)); });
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

bool iniKeyMayBeNumbered(const char* key, size_t length) {
    // " Line" followed by at least one digit cannot start in the last five bytes.
    const char* p = key;
    const char* end = key + length;
    while (end - p > 5) {
        const char* space = static_cast<const char*>(memchr(p, ' ', static_cast<size_t>(end - p) - 5));
        if (space == nullptr) return false;
        if (memcmp(space + 1, "Line", 4) == 0) return true;
        p = space + 1;
    }
    return false;
}
