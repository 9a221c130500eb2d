// The document handle: creating and disposing it, its flags, sorting, and the
// lookups of sections and entries that every operation shares.

#include "ini/ini_document.h"

#include <string.h>

#include "ini/ini_alloc.h"
#include "ini/ini_compare.h"

namespace {

// Builds and frees document handles, keeps their flags, and finds or sorts sections and entries. A
// lookup asks the list's hash index first, if one may be used, and otherwise runs a binary search
// on a sorted list or a linear one on an unsorted list. The case mode decides both order and
// hashes, so caseEpoch counts its changes and each sorted list records the epoch it was sorted in.
// Sorting reorders the slots, reports that to the index and then stamps the list with the current
// epoch.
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
    // Only a change of truth value counts, so going from 1 to 2 leaves sorted lists valid.
    // Switching there and back adds 2 and does not restore the old epoch, since insertions in
    // between followed the other order.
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

// Frees the block at key only if the entry owns it; other text is left to its owner. Clearing the
// flag makes a second call harmless, but key keeps its old pointer and must not be read after an
// owned block is freed.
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

int sectionSearch(const IniQuery& query, bool exact, const uint8_t* slot) {
    const IniSection* section = *reinterpret_cast<IniSection* const*>(slot);
    return exact ? iniCompareBytes(query.text, section->name) : iniCompareQueryToSection(query, *section);
}

int entrySearch(const IniQuery& query, bool exact, const uint8_t* slot) {
    const IniEntry* entry = reinterpret_cast<const IniEntry*>(slot);
    return exact ? iniCompareBytes(query.text, entry->key) : iniCompareQueryToEntry(query, *entry);
}

int compareSections(bool exact, const IniSection& a, const IniSection& b) {
    return exact ? strcmp(a.name, b.name) : iniCompareSectionNames(a, b);
}

int compareEntries(bool exact, const IniEntry& a, const IniEntry& b) {
    return exact ? strcmp(a.key, b.key) : iniCompareEntryKeys(a, b);
}

IniSection& sectionIn(uint8_t* slot) { return **reinterpret_cast<IniSection**>(slot); }
IniEntry& entryIn(uint8_t* slot) { return *reinterpret_cast<IniEntry*>(slot); }

// Whether no element of a list is greater than the one behind it, and, when
// plain is asked for, every name is plain.
template <typename Element, typename Compare>
bool listInOrder(const IniList* list, Element element, Compare compare, bool plain) {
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

// Whether a blocked sorted list may be searched through its blocks: it is
// sorted, and its names compare consistently in the case mode (exactly, or
// all plain), so that the first element not less than a key is what the
// binary search over all positions finds.  Judged by a walk once the list has
// taken blocks or the case mode has changed; an element put where the search
// of all positions said leaves it in doubt.
template <typename Element, typename Compare>
bool blocksTrusted(const IniHandle* handle, const IniList* list, const IniQuery& query, Element element,
                   Compare compare) {
    IniBlocks* blocks = list->blocks;
    if (blocks == nullptr) return false;
    const bool exact = handle->caseSensitive != 0;
    if (blocks->order == k_IniOrderUnknown || blocks->orderEpoch != handle->caseEpoch) {
        const bool ordered =
            listInOrder(list, element, [&](const auto& a, const auto& b) { return compare(exact, a, b); }, !exact);
        blocks->order = ordered ? k_IniOrderTrusted : k_IniOrderDoubtful;
        blocks->orderEpoch = handle->caseEpoch;
    }
    // A query with white space at its ends compares inconsistently too.
    return blocks->order == k_IniOrderTrusted && (exact || (query.plain && query.trimmed == query.text));
}

// The index of a list, when it may answer a search: built (once the list
// has served enough searches) for the current case mode, and, for a sorted
// list, the list sorted in this mode with only plain names in it when the
// case is ignored.  Null when the list is to be searched.
template <typename Names>
__attribute__((noinline)) bool buildIndex(IniIndex* index, const IniList* list, bool exact, Names names) {
    return iniIndexBuild(index, iniListCount(list), iniListCodeLimit(list), exact, names);
}

template <typename Names>
inline const IniIndex* usableIndex(IniIndex* index, const IniList* list, bool sorted, bool sortedNow, bool exact,
                                   Names names) {
    if (sorted && !sortedNow) return nullptr;
    if (index->slots != nullptr && (index->exact != 0) != exact) iniIndexDrop(index);
    if (index->slots == nullptr) {
        if (!iniIndexWanted(index, iniListCount(list)) || !buildIndex(index, list, exact, names)) return nullptr;
    }
    if (sorted && !exact && !index->allPlain) return nullptr;
    return index;
}

auto sectionNames(const IniList* list) {
    return [list](auto visit) {
        iniListForEach(list, [&](uint8_t* slot, uint32_t code) { visit(code, sectionIn(slot).name); });
    };
}

auto entryNames(const IniList* list) {
    return [list](auto visit) {
        iniListForEach(list, [&](uint8_t* slot, uint32_t code) {
            visit(code, const_cast<const char*>(entryIn(slot).key));
        });
    };
}

// An element that went behind the last one enters the index, which is built
// anew when it is full.
template <typename Names>
void indexAppended(IniIndex* index, const IniList* list, IniSpot spot, const char* name, Names names) {
    if (index->slots == nullptr) return;
    const uint32_t count = iniListCount(list);
    if (iniIndexAdd(index, count, iniListCode(list, spot), name)) return;
    const bool exact = index->exact != 0;
    if (!iniIndexBuild(index, count, iniListCodeLimit(list), exact, names)) iniIndexDrop(index);
}

// The lookups below answer with the slot of the element found (null when
// there is none), and its spot when asked for one.

template <typename Compare>
__attribute__((always_inline)) inline uint8_t* findInIndex(const IniIndex* index, const IniList* list,
                                                           size_t size, uint32_t hash, Compare compare,
                                                           IniSpot* spot) {
    uint8_t* const flat = list->blocks == nullptr ? listSlots(list) : nullptr;
    auto slotOf = [&](uint32_t code) {
        return flat != nullptr ? flat + code * size : iniListSlot(list, iniListSpotOfCode(list, code));
    };
    const int32_t code = iniIndexFind(index, hash, [&](uint32_t candidate) { return compare(slotOf(candidate)) == 0; });
    if (code < 0) return nullptr;
    if (spot != nullptr) *spot = iniListSpotOfCode(list, static_cast<uint32_t>(code));
    return slotOf(static_cast<uint32_t>(code));
}

// A search of a blocked list, kept out of the lookups of flat lists.
template <typename Element, typename Compare, typename Search>
__attribute__((noinline)) uint8_t* findInBlocks(const IniHandle* handle, const IniList* list, bool sorted,
                                                const IniQuery& query, Element element, Compare compareElements,
                                                Search search, IniSpot* spot) {
    const IniListSearch result =
        sorted ? iniListBinarySearch(list, blocksTrusted(handle, list, query, element, compareElements), search)
               : iniListLinearFind(list, search);
    if (!result.found) return nullptr;
    if (spot != nullptr) *spot = result.spot;
    return iniListSlot(list, result.spot);
}

// The search of a flat list, as the list operations define it.
template <typename Search>
inline uint8_t* findInFlat(const IniList* list, bool sorted, size_t size, Search search, IniSpot* spot) {
    const int32_t found = sorted ? listBinarySearch(list, search).found : listLinearFind(list, 0, search);
    if (found < 0) return nullptr;
    if (spot != nullptr) *spot = {0, static_cast<uint32_t>(found)};
    return listSlots(list) + static_cast<size_t>(found) * size;
}

// The lookups behind every find, inlined into each so that a lookup in a
// flat list costs what it did before lists took blocks.
__attribute__((always_inline)) inline uint8_t* locateSection(const IniHandle* handle, const char* name,
                                                             IniSpot* spot) {
    if (name == nullptr) return nullptr;
    const bool exact = handle->caseSensitive != 0;
    const IniList* list = &handle->sections;
    const IniIndex* index = usableIndex(&handle->sectionIndex, list, handle->sorted != 0,
                                        handle->sectionsSortedEpoch == handle->caseEpoch, exact,
                                        sectionNames(list));
    const IniQuery query = iniMakeQuery(name);
    auto compare = [&](const uint8_t* slot) { return sectionSearch(query, exact, slot); };
    if (index != nullptr) {
        return findInIndex(index, list, sizeof(IniSection*), exact ? iniHashName(name, true) : query.hash, compare,
                           spot);
    }
    if (list->blocks != nullptr) {
        return findInBlocks(handle, list, handle->sorted != 0, query, sectionIn, compareSections, compare, spot);
    }
    return findInFlat(list, handle->sorted != 0, sizeof(IniSection*), compare, spot);
}

__attribute__((always_inline)) inline uint8_t* locateEntry(const IniHandle* handle, const IniSection* section,
                                                           const char* key, IniSpot* spot) {
    if (key == nullptr) return nullptr;
    const bool exact = handle->caseSensitive != 0;
    const IniList* list = &section->entries;
    const IniIndex* index = usableIndex(&section->index, list, section->sorted != 0,
                                        section->sortedEpoch == handle->caseEpoch, exact, entryNames(list));
    const IniQuery query = iniMakeQuery(key);
    auto compare = [&](const uint8_t* slot) { return entrySearch(query, exact, slot); };
    if (index != nullptr) {
        return findInIndex(index, list, sizeof(IniEntry), exact ? iniHashName(key, true) : query.hash, compare,
                           spot);
    }
    if (list->blocks != nullptr) {
        return findInBlocks(handle, list, section->sorted != 0, query, entryIn, compareEntries, compare, spot);
    }
    return findInFlat(list, section->sorted != 0, sizeof(IniEntry), compare, spot);
}

}  // namespace

void iniAppendedSection(const IniHandle* handle, IniSpot spot) {
    indexAppended(&handle->sectionIndex, &handle->sections, spot, iniSectionAtSpot(handle, spot)->name,
                  sectionNames(&handle->sections));
}

void iniAppendedEntry(const IniHandle*, const IniSection* section, IniSpot spot) {
    indexAppended(&section->index, &section->entries, spot, iniEntryAtSpot(section, spot)->key,
                  entryNames(&section->entries));
}

bool iniLocateSection(const IniHandle* handle, const char* name, IniSpot* spot) {
    return locateSection(handle, name, spot) != nullptr;
}

IniSection* iniFindSection(const IniHandle* handle, const char* name) {
    const uint8_t* slot = locateSection(handle, name, nullptr);
    return slot != nullptr ? *reinterpret_cast<IniSection* const*>(slot) : nullptr;
}

bool iniLocateEntry(const IniHandle* handle, const IniSection* section, const char* key, IniSpot* spot) {
    return locateEntry(handle, section, key, spot) != nullptr;
}

IniEntry* iniFindEntry(const IniHandle* handle, const IniSection* section, const char* key) {
    return reinterpret_cast<IniEntry*>(locateEntry(handle, section, key, nullptr));
}

int32_t iniFindSectionIndex(const IniHandle* handle, const char* name) {
    IniSpot spot;
    if (!iniLocateSection(handle, name, &spot)) return -1;
    return static_cast<int32_t>(iniListPosition(&handle->sections, spot));
}

int32_t iniFindEntryIndex(const IniHandle* handle, const IniSection* section, const char* key) {
    IniSpot spot;
    if (!iniLocateEntry(handle, section, key, &spot)) return -1;
    return static_cast<int32_t>(iniListPosition(&section->entries, spot));
}

namespace {

// Where an insertion goes: the spot of the equal element the search finds,
// or its insertion point.  An insertion at the spot the search of all
// positions gave may leave a blocked list out of order.
template <typename Element, typename Compare, typename Search>
IniSpot sortedSpot(const IniHandle* handle, const IniList* list, const IniQuery& query, Element element,
                   Compare compareElements, Search search) {
    const bool trusted = blocksTrusted(handle, list, query, element, compareElements);
    if (list->blocks != nullptr && !trusted) list->blocks->order = k_IniOrderDoubtful;
    return iniListBinarySearch(list, trusted, search).spot;
}

}  // namespace

IniSpot iniSortedSectionSpot(const IniHandle* handle, const char* name) {
    const bool exact = handle->caseSensitive != 0;
    const IniQuery query = iniMakeQuery(name);
    return sortedSpot(handle, &handle->sections, query, sectionIn, compareSections,
                      [&](const uint8_t* slot) { return sectionSearch(query, exact, slot); });
}

IniSpot iniSortedEntrySpot(const IniHandle* handle, const IniSection* section, const char* key) {
    const bool exact = handle->caseSensitive != 0;
    const IniQuery query = iniMakeQuery(key);
    return sortedSpot(handle, &section->entries, query, entryIn, compareEntries,
                      [&](const uint8_t* slot) { return entrySearch(query, exact, slot); });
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
    // The one caller gets here only after finding two entries out of order, so count is at least 2
    // and neither size is zero.
    SortKey* keys = static_cast<SortKey*>(iniMalloc(static_cast<size_t>(count) * sizeof(SortKey)));
    IniEntry* sorted = static_cast<IniEntry*>(iniMalloc(static_cast<size_t>(count) * sizeof(IniEntry)));
    if (keys == nullptr || sorted == nullptr) {
        // Either pointer may be null here, which iniFree ignores. The entries are still untouched,
        // so the caller can sort them another way.
        iniFree(keys);
        iniFree(sorted);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) keys[i] = {entries[i].prefix, i, entries[i].plain};
    listMergeSort(keys, count, [entries](const SortKey& a, const SortKey& b) {
        if (a.plain && b.plain) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
            // A zero low byte means the key ended within the prefix, so equal prefixes are equal
            // keys. A plain key of 5 characters is settled here; one that fills all eight bytes
            // needs the full comparison.
            if ((a.prefix & 0xFF) == 0) return 0;
        }
        return iniCompareEntryKeys(entries[a.position], entries[b.position]);
    });
    // Gathers the records in key order: positions 2, 0, 1 put the third entry first. Whole records
    // move, so ownership of their texts moves along and no text is copied.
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
    if (!listInOrder(list, element, compare, false)) {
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
    // Entry records change slots here, so a pointer to an entry taken earlier may now show a
    // different one.
    iniSortSectionEntries(handle, found);
    return 1;
}

// A quick filter in which false is certain and true is only a hint, because the character after
// "Line" is not checked: "A Lines" gives true. The key need not be terminated.
bool iniKeyMayBeNumbered(const char* key, size_t length) {
    // " Line" followed by at least one digit cannot start in the last five bytes.
    const char* p = key;
    const char* end = key + length;
    // Keeps the length passed to memchr above zero. Any space found has at least five bytes behind
    // it, so the memcmp stays inside the key: "Key Line1" scans 4 bytes and matches, "Key Line"
    // scans 3 and finds no space.
    while (end - p > 5) {
        const char* space = static_cast<const char*>(memchr(p, ' ', static_cast<size_t>(end - p) - 5));
        if (space == nullptr) return false;
        if (memcmp(space + 1, "Line", 4) == 0) return true;
        p = space + 1;
    }
    return false;
}
