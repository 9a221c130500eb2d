// The inside of ListMemBlock, shared by the list's own operations and by the
// document code, which searches and sorts its lists with inlined comparisons
// rather than through a function pointer per probe.  The searches here follow
// the probing order of the public operations exactly, so both kinds find the
// same element.
#ifndef VKSUTILS_INI_STORE_INI_LIST_H
#define VKSUTILS_INI_STORE_INI_LIST_H

#include <stdint.h>
#include <string.h>

#include "ini/ini.h"
#include "ini/store/ini_alloc.h"

// The header at the start of a list's block.  Sixteen bytes, so that the
// slots behind it are aligned for any element the library stores.
struct ListHeader {
    uint32_t capacity;
    uint32_t elementSize;
    uint32_t count;
    uint32_t reserved;
};
constexpr uint32_t k_ListHeaderSize = sizeof(ListHeader);
static_assert(k_ListHeaderSize == 16, "the slots must stay aligned");

inline ListHeader* listHeader(const ListMemBlock* list) {
    return reinterpret_cast<ListHeader*>(list->block.data);
}

inline uint32_t listCount(const ListMemBlock* list) {
    return list->block.data ? listHeader(list)->count : 0;
}

inline uint8_t* listSlots(const ListMemBlock* list) { return list->block.data + k_ListHeaderSize; }

template <typename T>
inline T* listArray(const ListMemBlock* list) {
    return reinterpret_cast<T*>(listSlots(list));
}

// Makes room for extra more elements.  Capacity grows geometrically, so that
// appending one element at a time stays linear.  0 or IniErrNoMemory.
int32_t listReserve(ListMemBlock* list, uint32_t extra);

// Hands the unused slots back to the heap (after a read has appended all it
// will).  Failing to shrink changes nothing.
void listShrinkToFit(ListMemBlock* list);

// Appends one element.  0 or IniErrNoMemory.
template <typename T>
inline int32_t listAppend(ListMemBlock* list, const T& element) {
    ListHeader* header = listHeader(list);
    if (header->count == header->capacity) {
        const int32_t result = listReserve(list, 1);
        if (result < 0) return result;
        header = listHeader(list);
    }
    memcpy(listSlots(list) + static_cast<size_t>(header->count) * sizeof(T), &element, sizeof(T));
    ++header->count;
    return 0;
}

// Where a binary search ended: the 0-based index of an equal element, or -1
// and the 0-based index at which the key would be inserted.
struct ListSearchResult {
    int32_t found;
    uint32_t insertion;
};

// Binary search over count positions with lower bound 0 and upper bound
// count - 1, probing (lower + upper) / 2, the one search of every kind of
// list: slotAt(position) gives the element at a position, compare(slot)
// answers key versus the element.  The insertion point is the last probed
// middle, plus one when the last answer was positive.  A slot accessor that
// remembers where it went tells where the element found is.
template <typename SlotAt, typename Compare>
__attribute__((always_inline)) inline ListSearchResult listSearchPositions(uint32_t count,
                                                                           SlotAt slotAt,
                                                                           Compare compare) {
    ListSearchResult result = {-1, 0};
    if (count == 0) return result;
    int64_t lower = 0;
    int64_t upper = static_cast<int64_t>(count) - 1;
    int64_t middle = 0;
    int answer = 0;
    while (lower <= upper) {
        middle = (lower + upper) / 2;
        answer = compare(slotAt(static_cast<uint32_t>(middle)));
        if (answer < 0) {
            upper = middle - 1;
        } else if (answer > 0) {
            lower = middle + 1;
        } else {
            result.found = static_cast<int32_t>(middle);
            return result;
        }
    }
    result.insertion = static_cast<uint32_t>(middle + (answer > 0 ? 1 : 0));
    return result;
}

// The binary search over the whole of a flat list.
template <typename Compare>
__attribute__((always_inline)) inline ListSearchResult listBinarySearch(const ListMemBlock* list,
                                                                        Compare compare) {
    const uint32_t count = listCount(list);
    if (count == 0) return {-1, 0};
    const uint32_t size = listHeader(list)->elementSize;
    const uint8_t* slots = listSlots(list);
    return listSearchPositions(
        count,
        [slots, size](uint32_t position) { return slots + static_cast<size_t>(position) * size; },
        compare);
}

// The 0-based index of the first element from index start on for which
// compare(slot) answers 0, or -1.
template <typename Compare>
inline int32_t listLinearFind(const ListMemBlock* list, uint32_t start, Compare compare) {
    const uint32_t count = listCount(list);
    if (count == 0) return -1;
    const uint32_t size = listHeader(list)->elementSize;
    const uint8_t* slots = listSlots(list);
    for (uint32_t index = start; index < count; ++index) {
        if (compare(slots + static_cast<size_t>(index) * size) == 0) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

// A stable merge sort of n elements of type T; compare(a, b) answers a versus
// b.  It never reads outside the array whatever the comparator answers, which
// matters because case-insensitive comparison with trailing white space is
// not a strict ordering.  Without memory for its buffer it falls back to an
// insertion sort in place.
template <typename T, typename Compare>
void listMergeSort(T* elements, uint32_t n, Compare compare) {
    if (n < 2) return;
    uint32_t i = 1;
    while (i < n && compare(elements[i - 1], elements[i]) <= 0) ++i;
    if (i == n) return;  // already in order, the common case after a read

    constexpr uint32_t k_Run = 16;
    // Insertion sort of runs of k_Run elements (or of everything, without a buffer).
    T* buffer = static_cast<T*>(iniMalloc(static_cast<size_t>(n) * sizeof(T)));
    const uint32_t run = buffer ? k_Run : n;
    for (uint32_t start = 0; start < n; start += run) {
        const uint32_t end = (n - start < run) ? n : start + run;
        for (uint32_t k = start + 1; k < end; ++k) {
            T moving = elements[k];
            uint32_t j = k;
            while (j > start && compare(moving, elements[j - 1]) < 0) {
                elements[j] = elements[j - 1];
                --j;
            }
            elements[j] = moving;
        }
    }
    if (buffer == nullptr) return;

    T* from = elements;
    T* to = buffer;
    for (uint32_t width = k_Run; width < n; width *= 2) {
        for (uint32_t left = 0; left < n; left += 2 * width) {
            const uint32_t middle = (n - left < width) ? n : left + width;
            const uint32_t right = (n - middle < width) ? n : middle + width;
            uint32_t a = left;
            uint32_t b = middle;
            uint32_t out = left;
            while (a < middle && b < right) {
                to[out++] = (compare(from[a], from[b]) <= 0) ? from[a++] : from[b++];
            }
            while (a < middle) to[out++] = from[a++];
            while (b < right) to[out++] = from[b++];
        }
        T* swap = from;
        from = to;
        to = swap;
        if (width > UINT32_MAX / 2) break;
    }
    if (from != elements) memcpy(elements, from, static_cast<size_t>(n) * sizeof(T));
    iniFree(buffer);
}

#endif  // VKSUTILS_INI_STORE_INI_LIST_H
