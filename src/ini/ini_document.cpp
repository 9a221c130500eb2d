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
    // From here on each failure undoes the steps before it, so a null result leaves nothing
    // allocated.
    if (ListMemBlockInit(&handle->sections, sizeof(IniSection*), 0) < 0) {
        iniFree(handle);
        return nullptr;
    }
    if (MemBlockInit(&handle->scratch, k_ScratchMinimum) < 0) {
        ListMemBlockFree(&handle->sections);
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
    const uint32_t count = iniSectionCount(handle);
    // Sections go before the arena because their records may lie in it and are still read here;
    // the handle goes last because it contains the arena.
    for (uint32_t index = 0; index < count; ++index) iniFreeSection(iniSectionAt(handle, index));
    ListMemBlockFree(&handle->sections);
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
    const uint32_t count = iniEntryCount(section);
    IniEntry* entries = listArray<IniEntry>(&section->entries);
    // The ownership flags are in the slots, so the texts must go before the list.
    for (uint32_t index = 0; index < count; ++index) iniFreeEntryText(&entries[index]);
    ListMemBlockFree(&section->entries);
    iniIndexDrop(&section->index);
    // A record without this flag is not a heap block of its own and must not be freed singly.
    if (section->ownsMemory) iniFree(section);
}

// Puts the record, the name and its terminator in one block, so a name of 4 characters takes
// sizeof(IniSection) + 5 bytes and is freed with the record. The name need not be terminated. The
// section is not added to the document; the caller does that or frees it.
IniSection* iniNewOwnedSection(const IniHandle* handle, const char* name, size_t length) {
    if (length > SIZE_MAX - sizeof(IniSection) - 1) return nullptr;
    IniSection* section = static_cast<IniSection*>(iniMalloc(sizeof(IniSection) + length + 1));
    if (section == nullptr) return nullptr;
    if (ListMemBlockInit(&section->entries, sizeof(IniEntry), 0) < 0) {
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
    // An empty list is in order under either mode, so it counts as sorted now.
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

// Where a search ended, as the 0-based slot a new element goes to.
uint32_t insertionSlot(const ListSearchResult& result, uint32_t count) {
    // A match wins over the insertion point, so a new element lands before its equal: found 1
    // gives slot 1, while no match with insertion 3 in a list of 3 appends.
    const uint32_t index = result.found >= 0 ? static_cast<uint32_t>(result.found) : result.insertion;
    return index > count ? count : index;
}

// The index of a list, when it may answer a search: built (once the list
// has served enough searches) for the current case mode, and, for a sorted
// list, the list sorted in this mode with only plain names in it when the
// case is ignored.  Null when the list is to be searched.
template <typename Name>
const IniIndex* usableIndex(IniIndex* index, uint32_t count, bool sorted, bool sortedNow, bool exact,
                            Name name) {
    if (sorted && !sortedNow) return nullptr;
    // The two modes hash names differently, so an index built for the other mode cannot answer.
    if (index->slots != nullptr && (index->exact != 0) != exact) iniIndexDrop(index);
    if (index->slots == nullptr) {
        // A failed build is no error; the caller falls back to searching the list.
        if (!iniIndexWanted(index, count) || !iniIndexBuild(index, count, exact, name)) return nullptr;
    }
    if (sorted && !exact && !index->allPlain) return nullptr;
    return index;
}

}  // namespace

// Gives a 0-based position, or -1 for a null or unknown name. Although the handle is const, a
// lookup may build or drop the index, so even lookups change shared state.
int32_t iniFindSectionIndex(const IniHandle* handle, const char* name) {
    if (name == nullptr) return -1;
    const bool exact = handle->caseSensitive != 0;
    const IniIndex* index = usableIndex(
        &handle->sectionIndex, iniSectionCount(handle), handle->sorted != 0,
        handle->sectionsSortedEpoch == handle->caseEpoch, exact,
        [handle](uint32_t position) { return iniSectionAt(handle, position)->name; });
    const IniQuery query = iniMakeQuery(name);
    auto compare = [&](const uint8_t* slot) { return sectionSearch(query, exact, slot); };
    if (index != nullptr) {
        // The query carries the hash that ignores case; exact mode needs one over the bytes as
        // they are.
        const uint32_t hash = exact ? iniHashName(name, true) : query.hash;
        return iniIndexFind(index, hash, [&](uint32_t position) {
            // Different names can share a hash, so each candidate is confirmed by a real
            // comparison.
            return compare(listSlots(&handle->sections) + position * sizeof(IniSection*)) == 0;
        });
    }
    if (handle->sorted) return listBinarySearch(&handle->sections, compare).found;
    return listLinearFind(&handle->sections, 0, compare);
}

IniSection* iniFindSection(const IniHandle* handle, const char* name) {
    const int32_t index = iniFindSectionIndex(handle, name);
    return index < 0 ? nullptr : iniSectionAt(handle, static_cast<uint32_t>(index));
}

// Works like iniFindSectionIndex, but sorting is tracked per section: one section may be searched
// by halves while its neighbour is scanned from the front.
int32_t iniFindEntryIndex(const IniHandle* handle, const IniSection* section, const char* key) {
    if (key == nullptr) return -1;
    const bool exact = handle->caseSensitive != 0;
    const IniIndex* index = usableIndex(
        &section->index, iniEntryCount(section), section->sorted != 0,
        section->sortedEpoch == handle->caseEpoch, exact,
        [section](uint32_t position) { return const_cast<const char*>(iniEntryAt(section, position)->key); });
    const IniQuery query = iniMakeQuery(key);
    auto compare = [&](const uint8_t* slot) { return entrySearch(query, exact, slot); };
    if (index != nullptr) {
        const uint32_t hash = exact ? iniHashName(key, true) : query.hash;
        return iniIndexFind(index, hash, [&](uint32_t position) {
            return compare(listSlots(&section->entries) + position * sizeof(IniEntry)) == 0;
        });
    }
    if (section->sorted) return listBinarySearch(&section->entries, compare).found;
    return listLinearFind(&section->entries, 0, compare);
}

// Expects a list already sorted in the current case mode and, unlike the finders, does not test
// for a null name. With "a" and "c" present, "b" gives slot 1. The slot holds only until the list
// changes.
uint32_t iniSortedSectionSlot(const IniHandle* handle, const char* name) {
    const bool exact = handle->caseSensitive != 0;
    const IniQuery query = iniMakeQuery(name);
    const ListSearchResult result = listBinarySearch(
        &handle->sections, [&](const uint8_t* slot) { return sectionSearch(query, exact, slot); });
    return insertionSlot(result, iniSectionCount(handle));
}

uint32_t iniSortedEntrySlot(const IniHandle* handle, const IniSection* section, const char* key) {
    const bool exact = handle->caseSensitive != 0;
    const IniQuery query = iniMakeQuery(key);
    const ListSearchResult result = listBinarySearch(
        &section->entries, [&](const uint8_t* slot) { return entrySearch(query, exact, slot); });
    return insertionSlot(result, iniEntryCount(section));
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

}  // namespace

void iniSortSectionEntries(const IniHandle* handle, IniSection* section) {
    IniEntry* entries = listArray<IniEntry>(&section->entries);
    const uint32_t count = iniEntryCount(section);
    if (handle->caseSensitive) {
        listMergeSort(entries, count, [](const IniEntry& a, const IniEntry& b) {
            return strcmp(a.key, b.key);
        });
    } else {
        uint32_t ordered = 1;
        // Finds the ordered run at the front, so entries already in order cost one pass and no
        // allocation. For a, c, b it stops at 2, below the count of 3, and the sort runs; lists of
        // 0 or 1 never sort.
        while (ordered < count && iniCompareEntryKeys(entries[ordered - 1], entries[ordered]) <= 0) {
            ++ordered;
        }
        if (ordered < count && !sortByKeys(entries, count)) {
            // Without memory for sort keys the records are sorted directly under the same rule, so
            // callers need no failure path.
            listMergeSort(entries, count, [](const IniEntry& a, const IniEntry& b) {
                return iniCompareEntryKeys(a, b);
            });
        }
    }
    // The index names entries by position, so it must learn that positions have changed.
    iniTouchEntries(section);
    section->sorted = 1;
    section->sortedEpoch = handle->caseEpoch;
}

void iniSortSectionList(IniHandle* handle) {
    IniSection** sections = listArray<IniSection*>(&handle->sections);
    const uint32_t count = iniSectionCount(handle);
    if (handle->caseSensitive) {
        // Only the pointers in the list move; the section records stay put, so an IniSection
        // pointer held elsewhere remains valid.
        listMergeSort(sections, count, [](const IniSection* a, const IniSection* b) {
            return strcmp(a->name, b->name);
        });
    } else {
        listMergeSort(sections, count, [](const IniSection* a, const IniSection* b) {
            return iniCompareSectionNames(*a, *b);
        });
    }
    iniTouchSections(handle);
    // iniNewOwnedSection copies this flag, so sections it creates later start out sorted as well.
    handle->sorted = 1;
    handle->sectionsSortedEpoch = handle->caseEpoch;
}

void IniSortAll(IniHandle* handle) {
    if (handle == nullptr) return;
    const uint32_t count = iniSectionCount(handle);
    for (uint32_t index = 0; index < count; ++index) {
        iniSortSectionEntries(handle, iniSectionAt(handle, index));
    }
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
