// The blocked form of a document's lists: taking blocks, inserting and
// removing, splitting and merging blocks, and the tree that finds the block
// of a position.

#include "ini/store/ini_list_blocks.h"

#include <string.h>

#include "ini/store/ini_alloc.h"

namespace {

// A block holds a power of two of elements, at most about this many bytes of
// them (an insertion moves half of that on average) and at most 1024, so
// that lists take blocks at the same length on every target.
constexpr uint32_t k_BlockBytes = 8192;
constexpr uint32_t k_FewestShift = 4;
constexpr uint32_t k_MostShift = 10;

uint32_t shiftFor(uint32_t elementSize) {
    uint32_t shift = k_FewestShift;
    while (shift < k_MostShift &&
           (static_cast<uint64_t>(elementSize) << (shift + 1)) <= k_BlockBytes)
        ++shift;
    return shift;
}

inline uint32_t perBlock(const IniBlocks* blocks) { return UINT32_C(1) << blocks->shift; }

inline size_t blockBytes(const IniBlocks* blocks) {
    return static_cast<size_t>(blocks->elementSize) << blocks->shift;
}

uint8_t* newBlock(const IniBlocks* blocks) {
    return static_cast<uint8_t*>(iniMalloc(blockBytes(blocks)));
}

// The tree: tree[i] holds the counts of the blocks from i - lowbit(i) to
// i - 1 (0-based), so that a prefix sum and a descent take log2(blocks)
// steps.
inline uint32_t lowBit(uint32_t i) { return i & (0u - i); }

uint32_t countBefore(const IniBlocks* blocks, uint32_t block) {
    uint32_t sum = 0;
    for (uint32_t i = block; i > 0; i -= lowBit(i)) sum += blocks->tree[i];
    return sum;
}

void rebuildTree(IniBlocks* blocks) {
    const uint32_t n = blocks->blockCount;
    for (uint32_t i = 1; i <= n; ++i) blocks->tree[i] = blocks->counts[i - 1];
    for (uint32_t i = 1; i <= n; ++i) {
        const uint32_t parent = i + lowBit(i);
        if (parent <= n) blocks->tree[parent] += blocks->tree[i];
    }
    uint32_t step = 1;
    while (step <= n / 2) step *= 2;
    blocks->topStep = step;
    blocks->hintValid = 0;
}

// The tree after one more block at the end.
void growTree(IniBlocks* blocks) {
    const uint32_t n = blocks->blockCount;
    blocks->tree[n] = blocks->counts[n - 1] + countBefore(blocks, n - 1) -
                      countBefore(blocks, n - lowBit(n));
    if (blocks->topStep <= n / 2) blocks->topStep *= 2;
    blocks->hintValid = 0;
}

void addToTree(IniBlocks* blocks, uint32_t block, int32_t delta) {
    for (uint32_t i = block + 1; i <= blocks->blockCount; i += lowBit(i)) {
        blocks->tree[i] += static_cast<uint32_t>(delta);
    }
    blocks->hintValid = 0;
}

// The block pointers, the counts and the tree live in one allocation.
bool growDirectory(IniBlocks* blocks, uint32_t needed) {
    if (needed <= blocks->room) return true;
    constexpr size_t k_PerBlock = sizeof(uint8_t*) + 2 * sizeof(uint32_t);
    uint32_t room = blocks->room < 4 ? 4 : blocks->room;
    while (room < needed) {
        if (room > UINT32_MAX / 2) return false;
        room *= 2;
    }
    // Only a 32-bit size can overflow here.
    if (static_cast<size_t>(room) > (SIZE_MAX - sizeof(uint32_t)) / k_PerBlock) return false;
    uint8_t* memory = static_cast<uint8_t*>(iniMalloc(room * k_PerBlock + sizeof(uint32_t)));
    if (memory == nullptr) return false;
    uint8_t** pointers = reinterpret_cast<uint8_t**>(memory);
    uint32_t* counts = reinterpret_cast<uint32_t*>(memory + room * sizeof(uint8_t*));
    uint32_t* tree = counts + room;
    if (blocks->blockCount != 0) {
        memcpy(pointers, blocks->blocks, blocks->blockCount * sizeof(uint8_t*));
        memcpy(counts, blocks->counts, blocks->blockCount * sizeof(uint32_t));
        memcpy(tree, blocks->tree, (blocks->blockCount + 1) * sizeof(uint32_t));
    } else {
        tree[0] = 0;
    }
    iniFree(blocks->blocks);
    blocks->blocks = pointers;
    blocks->counts = counts;
    blocks->tree = tree;
    blocks->room = room;
    return true;
}

void freeBlocks(IniBlocks* blocks) {
    for (uint32_t b = 0; b < blocks->blockCount; ++b) iniFree(blocks->blocks[b]);
    iniFree(blocks->spare);
    iniFree(blocks->blocks);
    iniFree(blocks);
}

// A flat list's elements spread over blocks filled to three quarters, with
// a spare block and room for one more.  0 or IniErrNoMemory (the list stays
// flat).
int32_t takeBlocks(IniList* list) {
    const uint32_t count = listCount(list);
    IniBlocks* blocks = static_cast<IniBlocks*>(iniMalloc(sizeof(IniBlocks)));
    if (blocks == nullptr) return IniErrNoMemory;
    memset(blocks, 0, sizeof *blocks);
    blocks->elementSize = listHeader(list)->elementSize;
    blocks->shift = shiftFor(blocks->elementSize);
    const uint32_t fill = perBlock(blocks) / 4 * 3;
    const uint32_t blockCount = count == 0 ? 1 : (count - 1) / fill + 1;
    if (!growDirectory(blocks, blockCount + 1) || (blocks->spare = newBlock(blocks)) == nullptr) {
        freeBlocks(blocks);
        return IniErrNoMemory;
    }
    for (uint32_t b = 0; b < blockCount; ++b) {
        blocks->blocks[b] = newBlock(blocks);
        if (blocks->blocks[b] == nullptr) {
            blocks->blockCount = b;
            freeBlocks(blocks);
            return IniErrNoMemory;
        }
    }
    blocks->blockCount = blockCount;
    // blockCount is at least 1, which the analyzer cannot tell: count is not
    // 0 when (count - 1) / fill + 1 is taken, so that cannot wrap.
    // NOLINTNEXTLINE(clang-analyzer-core.DivideZero)
    const uint32_t base = count / blockCount;
    const uint32_t extra = count % blockCount;
    const uint8_t* from = listSlots(list);
    for (uint32_t b = 0; b < blockCount; ++b) {
        const uint32_t n = base + (b < extra ? 1 : 0);
        memcpy(blocks->blocks[b], from, static_cast<size_t>(n) * blocks->elementSize);
        from += static_cast<size_t>(n) * blocks->elementSize;
        blocks->counts[b] = n;
    }
    blocks->count = count;
    blocks->order = k_IniOrderUnknown;
    rebuildTree(blocks);
    ListMemBlockFree(list);
    list->blocks = blocks;
    return 0;
}

// A block taken out of the directory: kept as the spare, or freed.
void dropBlock(IniBlocks* blocks, uint32_t block) {
    if (blocks->spare == nullptr) {
        blocks->spare = blocks->blocks[block];
    } else {
        iniFree(blocks->blocks[block]);
    }
    const uint32_t behind = blocks->blockCount - block - 1;
    memmove(blocks->blocks + block, blocks->blocks + block + 1, behind * sizeof(uint8_t*));
    memmove(blocks->counts + block, blocks->counts + block + 1, behind * sizeof(uint32_t));
    --blocks->blockCount;
}

// A new block at the directory's index, from the spare or the heap.
bool addBlock(IniBlocks* blocks, uint32_t at) {
    if (!growDirectory(blocks, blocks->blockCount + 1)) return false;
    uint8_t* block = blocks->spare;
    if (block == nullptr && (block = newBlock(blocks)) == nullptr) return false;
    blocks->spare = nullptr;
    const uint32_t behind = blocks->blockCount - at;
    memmove(blocks->blocks + at + 1, blocks->blocks + at, behind * sizeof(uint8_t*));
    memmove(blocks->counts + at + 1, blocks->counts + at, behind * sizeof(uint32_t));
    blocks->blocks[at] = block;
    blocks->counts[at] = 0;
    ++blocks->blockCount;
    return true;
}

// 1 when the element went behind the last one, 0 when others moved,
// IniErrNoMemory when a block was needed and none could be had.
int32_t insertIntoBlocks(IniBlocks* blocks, IniSpot spot, const void* element) {
    const uint32_t capacity = perBlock(blocks);
    const size_t size = blocks->elementSize;
    uint32_t block = spot.block;
    uint32_t offset = spot.offset;
    const bool atEnd = block + 1 == blocks->blockCount && offset == blocks->counts[block];
    // Behind a full block's last element is before the next block's first.
    if (offset == blocks->counts[block] && offset == capacity && block + 1 < blocks->blockCount &&
        blocks->counts[block + 1] < capacity) {
        ++block;
        offset = 0;
    }
    enum { k_Counted, k_Grown, k_Rebuilt } tree = k_Counted;
    if (blocks->counts[block] == capacity) {
        if (atEnd) {
            if (!addBlock(blocks, block + 1)) return IniErrNoMemory;
            ++block;
            offset = 0;
            tree = k_Grown;
        } else {
            // Split: the upper half goes to a new block behind.
            if (!addBlock(blocks, block + 1)) return IniErrNoMemory;
            const uint32_t half = capacity / 2;
            memcpy(blocks->blocks[block + 1], blocks->blocks[block] + half * size,
                   (capacity - half) * size);
            blocks->counts[block] = half;
            blocks->counts[block + 1] = capacity - half;
            if (offset > half) {
                ++block;
                offset -= half;
            }
            tree = k_Rebuilt;
        }
    }
    uint8_t* slots = blocks->blocks[block];
    memmove(slots + (offset + 1) * size, slots + offset * size,
            (blocks->counts[block] - offset) * size);
    memcpy(slots + offset * size, element, size);
    ++blocks->counts[block];
    ++blocks->count;
    if (tree == k_Counted) {
        addToTree(blocks, block, 1);
    } else if (tree == k_Grown) {
        growTree(blocks);
    } else {
        rebuildTree(blocks);
    }
    return atEnd ? 1 : 0;
}

void removeFromBlocks(IniBlocks* blocks, IniSpot spot) {
    const size_t size = blocks->elementSize;
    const uint32_t block = spot.block;
    uint8_t* slots = blocks->blocks[block];
    memmove(slots + spot.offset * size, slots + (spot.offset + 1) * size,
            (blocks->counts[block] - spot.offset - 1) * size);
    --blocks->counts[block];
    --blocks->count;
    if (blocks->counts[block] == 0 && blocks->blockCount > 1) {
        dropBlock(blocks, block);
        rebuildTree(blocks);
        return;
    }
    // Neighbours that together fill at most half a block become one, so
    // that the blocks stay at least a quarter full on average.
    const uint32_t half = perBlock(blocks) / 2;
    uint32_t left = UINT32_MAX;
    if (block + 1 < blocks->blockCount &&
        blocks->counts[block] + blocks->counts[block + 1] <= half) {
        left = block;
    } else if (block > 0 && blocks->counts[block - 1] + blocks->counts[block] <= half) {
        left = block - 1;
    }
    if (left == UINT32_MAX) {
        addToTree(blocks, block, -1);
        return;
    }
    memcpy(blocks->blocks[left] + blocks->counts[left] * size, blocks->blocks[left + 1],
           blocks->counts[left + 1] * size);
    blocks->counts[left] += blocks->counts[left + 1];
    dropBlock(blocks, left + 1);
    rebuildTree(blocks);
}

}  // namespace

int32_t iniListInit(IniList* list, uint32_t elementSize) {
    list->blocks = nullptr;
    return ListMemBlockInit(list, elementSize, 0);
}

void iniListFree(IniList* list) {
    if (list->blocks != nullptr) freeBlocks(list->blocks);
    list->blocks = nullptr;
    ListMemBlockFree(list);
}

uint8_t* iniBlocksLocate(IniBlocks* blocks, uint32_t position, IniSpot* spot) {
    uint32_t block = 0;
    uint32_t rest = position;
    for (uint32_t step = blocks->topStep; step != 0; step /= 2) {
        const uint32_t next = block + step;
        if (next <= blocks->blockCount && blocks->tree[next] <= rest) {
            block = next;
            rest -= blocks->tree[next];
        }
    }
    blocks->hintBlock = block;
    blocks->hintStart = position - rest;
    blocks->hintValid = 1;
    if (spot != nullptr) *spot = {block, rest};
    return blocks->blocks[block] + static_cast<size_t>(rest) * blocks->elementSize;
}

IniSpot iniListSpotAt(const IniList* list, uint32_t position) {
    IniBlocks* blocks = list->blocks;
    if (blocks == nullptr) return {0, position};
    if (position >= blocks->count) {
        const uint32_t last = blocks->blockCount - 1;
        return {last, blocks->counts[last]};
    }
    IniSpot spot;
    iniBlocksLocate(blocks, position, &spot);
    return spot;
}

uint32_t iniListPosition(const IniList* list, IniSpot spot) {
    if (list->blocks == nullptr) return spot.offset;
    return countBefore(list->blocks, spot.block) + spot.offset;
}

int32_t iniListReserve(IniList* list) {
    IniBlocks* blocks = list->blocks;
    if (blocks == nullptr) return listReserve(list, 1);
    if (blocks->spare == nullptr && (blocks->spare = newBlock(blocks)) == nullptr)
        return IniErrNoMemory;
    return growDirectory(blocks, blocks->blockCount + 1) ? 0 : IniErrNoMemory;
}

int32_t iniListInsert(IniList* list, IniSpot spot, const void* element) {
    if (list->blocks == nullptr) {
        const uint32_t count = listCount(list);
        const uint32_t size = listHeader(list)->elementSize;
        const uint32_t index = spot.offset < count ? spot.offset : count;
        // A long list takes blocks at its first change in the middle; when
        // there is no memory for them it stays flat.
        if (index < count && count >= (UINT32_C(1) << shiftFor(size)) && takeBlocks(list) == 0) {
            return insertIntoBlocks(list->blocks, iniListSpotAt(list, index), element);
        }
        if (listReserve(list, 1) < 0) return IniErrNoMemory;
        uint8_t* at = listSlots(list) + static_cast<size_t>(index) * size;
        memmove(at + size, at, static_cast<size_t>(count - index) * size);
        memcpy(at, element, size);
        listHeader(list)->count = count + 1;
        return index == count ? 1 : 0;
    }
    return insertIntoBlocks(list->blocks, spot, element);
}

int32_t iniListAppend(IniList* list, const void* element, IniSpot* spot) {
    const IniSpot end = iniListSpotAt(list, iniListCount(list));
    const int32_t result = iniListInsert(list, end, element);
    if (result < 0) return result;
    if (spot != nullptr) *spot = iniListLastSpot(list);
    return 0;
}

void iniListRemove(IniList* list, IniSpot spot) {
    if (list->blocks == nullptr) {
        const uint32_t count = listCount(list);
        const uint32_t size = listHeader(list)->elementSize;
        if (spot.offset + 1 < count && count > (UINT32_C(1) << shiftFor(size)) &&
            takeBlocks(list) == 0) {
            removeFromBlocks(list->blocks, iniListSpotAt(list, spot.offset));
            return;
        }
        uint8_t* at = listSlots(list) + static_cast<size_t>(spot.offset) * size;
        memmove(at, at + size, static_cast<size_t>(count - spot.offset - 1) * size);
        listHeader(list)->count = count - 1;
        return;
    }
    removeFromBlocks(list->blocks, spot);
}

int32_t iniListFlatten(IniList* list) {
    IniBlocks* blocks = list->blocks;
    if (blocks == nullptr) return 0;
    const uint32_t size = blocks->elementSize;
    if (blocks->count > (UINT32_MAX - k_ListHeaderSize) / size) return IniErrNoMemory;
    const uint32_t bytes = k_ListHeaderSize + blocks->count * size;
    uint8_t* data = static_cast<uint8_t*>(iniMalloc(bytes));
    if (data == nullptr) return IniErrNoMemory;
    uint8_t* to = data + k_ListHeaderSize;
    for (uint32_t b = 0; b < blocks->blockCount; ++b) {
        const size_t n = static_cast<size_t>(blocks->counts[b]) * size;
        memcpy(to, blocks->blocks[b], n);
        to += n;
    }
    ListHeader* header = reinterpret_cast<ListHeader*>(data);
    header->capacity = blocks->count;
    header->elementSize = size;
    header->count = blocks->count;
    header->reserved = 0;
    ListMemBlockFree(list);
    list->block.data = data;
    list->block.size = bytes;
    freeBlocks(blocks);
    list->blocks = nullptr;
    return 0;
}
