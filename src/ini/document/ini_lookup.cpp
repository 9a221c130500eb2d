// Finding sections and entries: through a list's hash index when it has
// one, else by the search of the list operations (binary search of a sorted
// list, linear search of an unsorted one), which a blocked list answers
// through its blocks whenever its order allows; and where a new element of
// a sorted list goes.

#include "ini/document/ini_lookup.h"

#include <string.h>

#include "ini/store/ini_compare.h"
#include "ini/document/ini_document.h"
#include "ini/document/ini_list_order.h"

namespace {

// Inlined into the probes of every search.
__attribute__((always_inline)) inline int sectionSearch(const IniQuery& query, bool exact,
                                                        const uint8_t* slot) {
    const IniSection* section = *reinterpret_cast<IniSection* const*>(slot);
    return exact ? iniCompareBytes(query.text, section->name)
                 : iniCompareQueryToSection(query, *section);
}

__attribute__((always_inline)) inline int entrySearch(const IniQuery& query, bool exact,
                                                      const uint8_t* slot) {
    const IniEntry* entry = reinterpret_cast<const IniEntry*>(slot);
    return exact ? iniCompareBytes(query.text, entry->key) : iniCompareQueryToEntry(query, *entry);
}

// Whether a blocked sorted list may be searched through its blocks: it is
// sorted, and its names compare consistently in the case mode (exactly, or
// all plain), so that the first element not less than a key is what the
// binary search over all positions finds.  Judged by a walk once the list has
// taken blocks or the case mode has changed; an element put where the search
// of all positions said leaves it in doubt.
template <typename Element, typename Compare>
bool blocksTrusted(const IniHandle* handle, const IniList* list, const IniQuery& query,
                   Element element, Compare compare) {
    IniBlocks* blocks = list->blocks;
    if (blocks == nullptr) return false;
    const bool exact = handle->caseSensitive != 0;
    if (blocks->order == k_IniOrderUnknown || blocks->orderEpoch != handle->caseEpoch) {
        const bool ordered = iniListInOrder(
            list, element, [&](const auto& a, const auto& b) { return compare(exact, a, b); },
            !exact);
        blocks->order = ordered ? k_IniOrderTrusted : k_IniOrderDoubtful;
        blocks->orderEpoch = handle->caseEpoch;
    }
    // A query with white space at its ends compares inconsistently too.
    return blocks->order == k_IniOrderTrusted &&
           (exact || (query.plain && query.trimmed == query.text));
}

// Building an index, kept out of the lookups that use one.
template <typename Names>
__attribute__((noinline)) bool buildIndex(IniIndex* index, const IniList* list, bool exact,
                                          Names names) {
    return iniIndexBuild(index, iniListCount(list), iniListCodeLimit(list), exact, names);
}

// The index of a list, when it may answer a search: built (once the list
// has served enough searches) for the current case mode, and, for a sorted
// list, the list sorted in this mode, no name in it twice when the index was
// built, and only plain names in it when the case is ignored.  Null when the
// list is to be searched.
template <typename Names>
inline const IniIndex* usableIndex(IniIndex* index, const IniList* list, bool sorted,
                                   bool sortedNow, bool exact, Names names) {
    if (sorted && !sortedNow) return nullptr;
    if (index->slots != nullptr && (index->exact != 0) != exact) iniIndexDrop(index);
    if (index->slots == nullptr) {
        if (!iniIndexWanted(index, iniListCount(list)) || !buildIndex(index, list, exact, names))
            return nullptr;
    }
    if (sorted && (index->repeats || (!exact && !index->allPlain))) return nullptr;
    return index;
}

auto sectionNames(const IniList* list) {
    return [list](auto visit) {
        iniListForEach(list,
                       [&](uint8_t* slot, uint32_t code) { visit(code, sectionIn(slot).name); });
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
void indexAppended(IniIndex* index, const IniList* list, IniSpot spot, const char* name,
                   Names names) {
    if (index->slots == nullptr) return;
    const uint32_t count = iniListCount(list);
    if (iniIndexAdd(index, count, iniListCode(list, spot), name)) return;
    const bool exact = index->exact != 0;
    if (!iniIndexBuild(index, count, iniListCodeLimit(list), exact, names)) iniIndexDrop(index);
}

// The lookups below answer with the slot of the element found (null when
// there is none), and its spot when asked for one.

// names(slot) says whether the element in slot bears the name looked up.
template <typename Names>
__attribute__((always_inline)) inline uint8_t* findInIndex(const IniIndex* index,
                                                           const IniList* list, size_t size,
                                                           uint32_t hash, Names names,
                                                           IniSpot* spot) {
    uint8_t* const flat = list->blocks == nullptr ? listSlots(list) : nullptr;
    auto slotOf = [&](uint32_t code) {
        return flat != nullptr ? flat + code * size
                               : iniListSlot(list, iniListSpotOfCode(list, code));
    };
    const int32_t code =
        iniIndexFind(index, hash, [&](uint32_t candidate) { return names(slotOf(candidate)); });
    if (code < 0) return nullptr;
    if (spot != nullptr) *spot = iniListSpotOfCode(list, static_cast<uint32_t>(code));
    return slotOf(static_cast<uint32_t>(code));
}

// A search of a blocked list, kept out of the lookups of flat lists.
template <typename Element, typename Compare, typename Search>
__attribute__((noinline)) uint8_t* findInBlocks(const IniHandle* handle, const IniList* list,
                                                bool sorted, const IniQuery& query, Element element,
                                                Compare compareElements, Search search,
                                                IniSpot* spot) {
    const IniListSearch result =
        sorted ? iniListBinarySearch(
                     list, blocksTrusted(handle, list, query, element, compareElements), search)
               : iniListLinearFind(list, search);
    if (!result.found) return nullptr;
    if (spot != nullptr) *spot = result.spot;
    return iniListSlot(list, result.spot);
}

// The search of a flat list, as the list operations define it.
template <typename Search>
__attribute__((always_inline)) inline uint8_t* findInFlat(const IniList* list, bool sorted,
                                                          size_t size, Search search,
                                                          IniSpot* spot) {
    const int32_t found = sorted ? listBinarySearch(list, search).found
                                 : listLinearFind(list, 0, search);
    if (found < 0) return nullptr;
    if (spot != nullptr) *spot = {0, static_cast<uint32_t>(found)};
    return listSlots(list) + static_cast<size_t>(found) * size;
}

// The lookups behind every find that the short lists below do not answer.
__attribute__((noinline)) uint8_t* locateSectionInGeneral(const IniHandle* handle, const char* name,
                                                          IniSpot* spot) {
    const bool exact = handle->caseSensitive != 0;
    const IniList* list = &handle->sections;
    const IniIndex* index = usableIndex(&handle->sectionIndex, list, handle->sorted != 0,
                                        handle->sectionsSortedEpoch == handle->caseEpoch, exact,
                                        sectionNames(list));
    const IniQuery query = iniMakeQuery(name);
    auto compare = [&](const uint8_t* slot) { return sectionSearch(query, exact, slot); };
    if (index != nullptr) {
        auto names = [&](const uint8_t* slot) {
            const IniSection* section = *reinterpret_cast<IniSection* const*>(slot);
            return exact ? strcmp(name, section->name) == 0 : iniQueryNamesSection(query, *section);
        };
        return findInIndex(index, list, sizeof(IniSection*),
                           exact ? iniHashName(name, true) : iniQueryHash(query), names, spot);
    }
    if (list->blocks != nullptr) {
        return findInBlocks(handle, list, handle->sorted != 0, query, sectionIn, compareSections,
                            compare, spot);
    }
    return findInFlat(list, handle->sorted != 0, sizeof(IniSection*), compare, spot);
}

__attribute__((noinline)) uint8_t* locateEntryInGeneral(const IniHandle* handle,
                                                        const IniSection* section, const char* key,
                                                        IniSpot* spot) {
    const bool exact = handle->caseSensitive != 0;
    const IniList* list = &section->entries;
    const IniIndex* index = usableIndex(&section->index, list, section->sorted != 0,
                                        section->sortedEpoch == handle->caseEpoch, exact,
                                        entryNames(list));
    const IniQuery query = iniMakeQuery(key);
    auto compare = [&](const uint8_t* slot) { return entrySearch(query, exact, slot); };
    if (index != nullptr) {
        auto names = [&](const uint8_t* slot) {
            const IniEntry* entry = reinterpret_cast<const IniEntry*>(slot);
            return exact ? strcmp(key, entry->key) == 0 : iniQueryNamesEntry(query, *entry);
        };
        return findInIndex(index, list, sizeof(IniEntry),
                           exact ? iniHashName(key, true) : iniQueryHash(query), names, spot);
    }
    if (list->blocks != nullptr) {
        return findInBlocks(handle, list, section->sorted != 0, query, entryIn, compareEntries,
                            compare, spot);
    }
    return findInFlat(list, section->sorted != 0, sizeof(IniEntry), compare, spot);
}

// The comparison of a name that is not plain, kept out of the searches of
// short lists, where it is rare.
__attribute__((noinline)) int compareNotPlain(const char* query, const char* name) {
    return iniCompareNoCase(query, name);
}

// Whether a lookup in a list is the common one that lookupShortSorted serves:
// the case ignored, the list flat, sorted in this mode and too short for an
// index, so that there is none to ask.
inline bool shortSorted(const IniList* list, const IniIndex& index, bool sorted, bool sortedNow,
                        bool exact) {
    return !exact && sorted && sortedNow && list->blocks == nullptr && index.slots == nullptr &&
           iniListCount(list) < k_IniMinIndexed;
}

// Whether a list's index, already built for the case-insensitive mode, may
// answer a lookup there, as usableIndex judges it.
inline bool caseBlindIndexAnswers(const IniIndex& index, bool sorted, bool sortedNow, bool exact) {
    return !exact && index.slots != nullptr && index.exact == 0 &&
           (!sorted || (sortedNow && !index.repeats && index.allPlain));
}

// The binary search of such a list, which is what the general lookup does
// there, with nothing else around it.
template <typename Compare>
__attribute__((always_inline)) inline uint8_t* lookupShortSorted(const IniList* list, size_t size,
                                                                 Compare compare, IniSpot* spot) {
    const int32_t found = listBinarySearch(list, compare).found;
    if (found < 0) return nullptr;
    if (spot != nullptr) *spot = {0, static_cast<uint32_t>(found)};
    return listSlots(list) + static_cast<size_t>(found) * size;
}

// The lookups behind every find, inlined into each: through an index built
// for the case-insensitive mode, or the binary search of a short sorted list,
// right here; anything else by the general lookup.  names(query, slot) and
// compare(query, slot) are the index's and the search's question of an element.
template <typename Names, typename Compare, typename General>
__attribute__((always_inline)) inline uint8_t* locateIn(const IniList* list, const IniIndex& index,
                                                        bool sorted, bool sortedNow, bool exact,
                                                        const char* name, size_t size, Names names,
                                                        Compare compare, General general,
                                                        IniSpot* spot) {
    if (caseBlindIndexAnswers(index, sorted, sortedNow, exact)) {
        const IniQuery query = iniMakeQuery(name);
        return findInIndex(
            &index, list, size, iniQueryHash(query),
            [&](const uint8_t* slot) { return names(query, slot); }, spot);
    }
    if (!shortSorted(list, index, sorted, sortedNow, exact)) return general();
    const IniQuery query = iniMakeQuery(name);
    return lookupShortSorted(
        list, size,
        [&](const uint8_t* slot) __attribute__((always_inline)) { return compare(query, slot); },
        spot);
}

__attribute__((always_inline)) inline uint8_t* locateSection(const IniHandle* handle,
                                                             const char* name, IniSpot* spot) {
    if (name == nullptr) return nullptr;
    auto names = [](const IniQuery& query, const uint8_t* slot) {
        return iniQueryNamesSection(query, **reinterpret_cast<IniSection* const*>(slot));
    };
    auto compare = [](const IniQuery& query, const uint8_t* slot) __attribute__((always_inline)) {
        const IniSection& section = **reinterpret_cast<IniSection* const*>(slot);
        if (!query.plain || !section.plain) return compareNotPlain(query.text, section.name);
        return iniCompareQueryToSection(query, section);
    };
    return locateIn(
        &handle->sections, handle->sectionIndex, handle->sorted != 0,
        handle->sectionsSortedEpoch == handle->caseEpoch, handle->caseSensitive != 0, name,
        sizeof(IniSection*), names, compare,
        [&] { return locateSectionInGeneral(handle, name, spot); }, spot);
}

__attribute__((always_inline)) inline uint8_t* locateEntry(const IniHandle* handle,
                                                           const IniSection* section,
                                                           const char* key, IniSpot* spot) {
    if (key == nullptr) return nullptr;
    auto names = [](const IniQuery& query, const uint8_t* slot) {
        return iniQueryNamesEntry(query, *reinterpret_cast<const IniEntry*>(slot));
    };
    auto compare = [](const IniQuery& query, const uint8_t* slot) __attribute__((always_inline)) {
        const IniEntry& entry = *reinterpret_cast<const IniEntry*>(slot);
        if (!query.plain || !entry.plain) return compareNotPlain(query.text, entry.key);
        return iniCompareQueryToEntry(query, entry);
    };
    return locateIn(
        &section->entries, section->index, section->sorted != 0,
        section->sortedEpoch == handle->caseEpoch, handle->caseSensitive != 0, key,
        sizeof(IniEntry), names, compare,
        [&] { return locateEntryInGeneral(handle, section, key, spot); }, spot);
}

}  // namespace

void iniAppendedSection(const IniHandle* handle, IniSpot spot) {
    indexAppended(&handle->sectionIndex, &handle->sections, spot,
                  iniSectionAtSpot(handle, spot)->name, sectionNames(&handle->sections));
}

void iniAppendedEntry(const IniSection* section, IniSpot spot) {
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

bool iniLocateEntry(const IniHandle* handle, const IniSection* section, const char* key,
                    IniSpot* spot) {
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
IniSpot sortedSpot(const IniHandle* handle, const IniList* list, const IniQuery& query,
                   Element element, Compare compareElements, Search search) {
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
