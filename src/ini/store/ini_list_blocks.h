// The lists of a document: the handle's sections and each section's entries.
//
// A list starts flat: its elements in the one array of the ListMemBlock it
// extends, which a read appends to and a sort sorts, and which a small list
// never leaves.  A long list that changes in its middle (a set into a large
// sorted section, a removal) goes over to blocks: arrays of at most perBlock
// elements each, so that a change moves the elements of one block instead of
// every element behind it.  A Fenwick tree over the blocks' counts finds the
// block of a position in logarithmic time, and a walk by position steps from
// block to block without it.  Sorting a blocked list that is out of order
// makes it flat again.
//
// An element is found at a spot: its block and its offset there (a flat list
// is block 0).  A change of the list may move any spot.  A spot also gives the
// element a code, block * perBlock + offset, by which a hash index of the
// list refers to it (ini_index.h).
#ifndef VKSUTILS_INI_STORE_INI_LIST_BLOCKS_H
#define VKSUTILS_INI_STORE_INI_LIST_BLOCKS_H

#include <stdint.h>
#include <string.h>

#include "ini/ini.h"
#include "ini/store/ini_list.h"

struct IniBlocks;

struct IniList : ListMemBlock {
    IniBlocks* blocks;  // null while the list is flat; the ListMemBlock is empty otherwise
};

struct IniSpot {
    uint32_t block;
    uint32_t offset;
};

// What a search may take for granted about a blocked sorted list.
enum : uint8_t {
    k_IniOrderUnknown = 0,   // not judged since the list took blocks or the case mode changed
    k_IniOrderTrusted = 1,   // sorted, and compared consistently: a search by blocks finds
                             // what the binary search over all positions would
    k_IniOrderDoubtful = 2,  // searched position by position, as a flat list is
};

struct IniBlocks {
    uint8_t** blocks;  // blockCount arrays of perBlock elements
    uint32_t* counts;  // the elements in each block; none is empty but a sole block
    uint32_t* tree;    // the Fenwick tree of counts, tree[1..blockCount]
    uint32_t blockCount;
    uint32_t room;   // blocks the three arrays above have room for
    uint32_t count;  // elements in all blocks
    uint32_t elementSize;
    uint32_t shift;    // perBlock is 1 << shift
    uint32_t topStep;  // the largest power of two not above blockCount
    uint8_t* spare;    // a free block: an insertion after a reserve needs no allocation
    // The block of the last position asked for and its first position, so
    // that a walk by position finds each element without the tree.
    uint32_t hintBlock;
    uint32_t hintStart;
    uint8_t hintValid;
    uint8_t order;        // k_IniOrder...
    uint32_t orderEpoch;  // the document's case epoch when the order was judged
};

// Where a search ended: the element found, or the spot a new element goes to.
struct IniListSearch {
    bool found;
    IniSpot spot;
};

// An empty flat list of elements of elementSize bytes.  0 or IniErrNoMemory.
int32_t iniListInit(IniList* list, uint32_t elementSize);
// Frees the list's storage (not what its elements own).
void iniListFree(IniList* list);

inline uint32_t iniListCount(const IniList* list) {
    return list->blocks != nullptr ? list->blocks->count : listCount(list);
}

inline uint32_t iniListElementSize(const IniList* list) {
    return list->blocks != nullptr ? list->blocks->elementSize : listHeader(list)->elementSize;
}

// The slot at a 0-based position of a blocked list, through the tree.
uint8_t* iniBlocksLocate(IniBlocks* blocks, uint32_t position, IniSpot* spot);

inline uint8_t* iniBlocksAt(IniBlocks* blocks, uint32_t position) {
    if (blocks->hintValid) {
        const uint32_t offset = position - blocks->hintStart;  // wraps below the block
        const uint32_t block = blocks->hintBlock;
        if (offset < blocks->counts[block]) {
            return blocks->blocks[block] + static_cast<size_t>(offset) * blocks->elementSize;
        }
        if (offset == blocks->counts[block] && block + 1 < blocks->blockCount) {
            blocks->hintBlock = block + 1;
            blocks->hintStart = position;
            return blocks->blocks[block + 1];
        }
    }
    return iniBlocksLocate(blocks, position, nullptr);
}

// The slot at a 0-based position (below the count).
inline uint8_t* iniListAt(const IniList* list, uint32_t position) {
    if (list->blocks == nullptr) {
        return listSlots(list) + static_cast<size_t>(position) * listHeader(list)->elementSize;
    }
    return iniBlocksAt(list->blocks, position);
}

inline uint8_t* iniListSlot(const IniList* list, IniSpot spot) {
    if (list->blocks == nullptr) {
        return listSlots(list) + static_cast<size_t>(spot.offset) * listHeader(list)->elementSize;
    }
    return list->blocks->blocks[spot.block] +
           static_cast<size_t>(spot.offset) * list->blocks->elementSize;
}

// The spot of the last element of a list that is not empty.
inline IniSpot iniListLastSpot(const IniList* list) {
    const IniBlocks* blocks = list->blocks;
    if (blocks == nullptr) return {0, listCount(list) - 1};
    return {blocks->blockCount - 1, blocks->counts[blocks->blockCount - 1] - 1};
}

// The spot of a 0-based position; the count itself gives the spot behind
// the last element.
IniSpot iniListSpotAt(const IniList* list, uint32_t position);
// The 0-based position of a spot.
uint32_t iniListPosition(const IniList* list, IniSpot spot);

// Codes, for hash indexes: every code is below the limit.
inline uint32_t iniListCodeLimit(const IniList* list) {
    if (list->blocks == nullptr) return listCount(list);
    const uint64_t limit = static_cast<uint64_t>(list->blocks->blockCount) << list->blocks->shift;
    return limit > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(limit);
}

inline uint32_t iniListCode(const IniList* list, IniSpot spot) {
    return list->blocks == nullptr ? spot.offset
                                   : (spot.block << list->blocks->shift) | spot.offset;
}

inline IniSpot iniListSpotOfCode(const IniList* list, uint32_t code) {
    if (list->blocks == nullptr) return {0, code};
    return {code >> list->blocks->shift, code & ((UINT32_C(1) << list->blocks->shift) - 1)};
}

// Calls visit(slot, code) for every element in list order.
template <typename Visit>
void iniListForEach(const IniList* list, Visit visit) {
    if (list->blocks == nullptr) {
        const uint32_t count = listCount(list);
        const uint32_t size = count ? listHeader(list)->elementSize : 0;
        uint8_t* slots = count ? listSlots(list) : nullptr;
        for (uint32_t i = 0; i < count; ++i) visit(slots + static_cast<size_t>(i) * size, i);
        return;
    }
    const IniBlocks* blocks = list->blocks;
    for (uint32_t b = 0; b < blocks->blockCount; ++b) {
        uint8_t* slots = blocks->blocks[b];
        for (uint32_t i = 0; i < blocks->counts[b]; ++i) {
            visit(slots + static_cast<size_t>(i) * blocks->elementSize, (b << blocks->shift) | i);
        }
    }
}

// The stretches of elements that lie one behind the other in memory, in
// list order: a flat list is one, a blocked list one per block.
inline uint32_t iniListRunCount(const IniList* list) {
    if (list->blocks == nullptr) return listCount(list) != 0 ? 1 : 0;
    return list->blocks->blockCount;
}

inline uint8_t* iniListRun(const IniList* list, uint32_t run, uint32_t* count) {
    if (list->blocks == nullptr) {
        *count = listCount(list);
        return listSlots(list);
    }
    *count = list->blocks->counts[run];
    return list->blocks->blocks[run];
}

// Appends an element; *spot (when given) is where it went.  0 or IniErrNoMemory.
int32_t iniListAppend(IniList* list, const void* element, IniSpot* spot);
// Makes sure that the next insertion needs no allocation.  0 or IniErrNoMemory.
int32_t iniListReserve(IniList* list);
// Inserts an element at a spot (before the element there, or behind the last
// one).  1 when no other element moved (it went behind the last one), 0 when
// others did, IniErrNoMemory, which a reserve just before rules out.
int32_t iniListInsert(IniList* list, IniSpot spot, const void* element);
// Removes the element at a spot; the elements behind close the gap.
void iniListRemove(IniList* list, IniSpot spot);
// Makes a blocked list flat.  0 or IniErrNoMemory (the list stays as it was).
int32_t iniListFlatten(IniList* list);

// The largest element a list holds, for the sort below.
constexpr uint32_t k_IniListLargestElement = 64;

// Sorts a list in place and stably without memory to spare (an insertion
// sort: slow, for when flattening a blocked list found no memory); less(a, b)
// answers whether slot a goes before slot b.
template <typename Less>
void iniListSortInPlace(IniList* list, Less less) {
    const uint32_t count = iniListCount(list);
    if (count < 2) return;
    const uint32_t size = iniListElementSize(list);
    if (size > k_IniListLargestElement) return;
    uint8_t moving[k_IniListLargestElement];
    for (uint32_t k = 1; k < count; ++k) {
        memcpy(moving, iniListAt(list, k), size);
        uint32_t j = k;
        while (j > 0 && less(moving, iniListAt(list, j - 1))) {
            memcpy(iniListAt(list, j), iniListAt(list, j - 1), size);
            --j;
        }
        memcpy(iniListAt(list, j), moving, size);
    }
}

namespace ini_list_detail {

inline uint32_t blockCountAt(const IniBlocks* blocks, uint32_t block) {
    return blocks->counts[block];
}

inline uint8_t* blockSlot(const IniBlocks* blocks, uint32_t block, uint32_t offset) {
    return blocks->blocks[block] + static_cast<size_t>(offset) * blocks->elementSize;
}

// The binary search over all positions, exactly as over a flat list.
template <typename Compare>
IniListSearch searchPositions(const IniList* list, Compare compare) {
    IniBlocks* blocks = list->blocks;
    const uint32_t count = blocks->count;
    IniSpot spot = {0, 0};
    const ListSearchResult found = listSearchPositions(
        count,
        [blocks, &spot](uint32_t position) { return iniBlocksLocate(blocks, position, &spot); },
        compare);
    // The search ends at the probe that found the element, so spot is its.
    if (found.found >= 0) return {true, spot};
    if (count == 0) return {false, {0, 0}};
    return {false, iniListSpotAt(list, found.insertion > count ? count : found.insertion)};
}

// The search of a trusted list: the first element not less than the key,
// found through the blocks' first elements.  A key that several elements
// equal is left to searchPositions, which alone says which of them the
// binary search meets.
template <typename Compare>
IniListSearch searchBlocks(const IniList* list, Compare compare) {
    const IniBlocks* blocks = list->blocks;
    IniListSearch result = {false, {0, 0}};
    if (blocks->count == 0) return result;
    // The blocks whose first element is less than the key.
    uint32_t lower = 0;
    uint32_t upper = blocks->blockCount;
    while (lower < upper) {
        const uint32_t middle = lower + (upper - lower) / 2;
        if (compare(blocks->blocks[middle]) > 0) {
            lower = middle + 1;
        } else {
            upper = middle;
        }
    }
    IniSpot spot = {0, 0};
    if (lower > 0) {
        spot.block = lower - 1;
        uint32_t low = 1;  // the block's first element is less
        uint32_t high = blockCountAt(blocks, spot.block);
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (compare(blockSlot(blocks, spot.block, middle)) > 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        spot.offset = low;
    }
    result.spot = spot;
    // The element at the spot, which may be the next block's first.
    IniSpot at = spot;
    if (at.offset == blockCountAt(blocks, at.block)) {
        if (at.block + 1 == blocks->blockCount) return result;
        at = {at.block + 1, 0};
    }
    if (compare(blockSlot(blocks, at.block, at.offset)) != 0) return result;
    IniSpot next = {at.block, at.offset + 1};
    if (next.offset == blockCountAt(blocks, next.block)) next = {next.block + 1, 0};
    if (next.block < blocks->blockCount &&
        compare(blockSlot(blocks, next.block, next.offset)) == 0) {
        return searchPositions(list, compare);
    }
    result.found = true;
    result.spot = at;
    return result;
}

}  // namespace ini_list_detail

// Binary search of a sorted list; compare(slot) answers key versus element.
// The answer is that of listBinarySearch over the list's elements as one
// array; trusted says that the list's order lets the blocks be searched
// instead.
template <typename Compare>
IniListSearch iniListBinarySearch(const IniList* list, bool trusted, Compare compare) {
    if (list->blocks == nullptr) {
        const ListSearchResult result = listBinarySearch(list, compare);
        const uint32_t count = listCount(list);
        if (result.found >= 0) return {true, {0, static_cast<uint32_t>(result.found)}};
        return {false, {0, result.insertion > count ? count : result.insertion}};
    }
    if (trusted) return ini_list_detail::searchBlocks(list, compare);
    return ini_list_detail::searchPositions(list, compare);
}

// The first element for which compare(slot) answers 0.
template <typename Compare>
IniListSearch iniListLinearFind(const IniList* list, Compare compare) {
    if (list->blocks == nullptr) {
        const int32_t found = listLinearFind(list, 0, compare);
        if (found < 0) return {false, {0, 0}};
        return {true, {0, static_cast<uint32_t>(found)}};
    }
    const IniBlocks* blocks = list->blocks;
    for (uint32_t b = 0; b < blocks->blockCount; ++b) {
        for (uint32_t i = 0; i < blocks->counts[b]; ++i) {
            if (compare(ini_list_detail::blockSlot(blocks, b, i)) == 0) return {true, {b, i}};
        }
    }
    return {false, {0, 0}};
}

#endif  // VKSUTILS_INI_STORE_INI_LIST_BLOCKS_H
