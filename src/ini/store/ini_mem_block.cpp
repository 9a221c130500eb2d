// MemBlock, the resizable zero-filled byte block, and ListMemBlock, the
// growable array of fixed-size elements kept in one such block.
//
// Positions are 1-based with two special values (see ini.h).  The list grows
// geometrically rather than by exactly the elements inserted, so that a read
// that appends a million entries one at a time stays linear; nothing outside
// can tell, because slots were never stable across an insertion anyway.

#include <stdlib.h>
#include <string.h>

#include "ini/ini.h"
#include "ini/store/ini_alloc.h"
#include "ini/store/ini_list.h"

uint32_t gListMemBlockCompareSize = 0;

int32_t MemBlockInit(MemBlock* block, uint32_t size) {
    block->data = nullptr;
    block->size = 0;
    if (size == 0) return 0;
    uint8_t* data = static_cast<uint8_t*>(iniMalloc(size));
    if (data == nullptr) return IniErrNoMemory;
    memset(data, 0, size);
    block->data = data;
    block->size = size;
    return 0;
}

int32_t MemBlockResize(MemBlock* block, uint32_t size) {
    if (size == block->size) return 0;
    if (size == 0) {
        MemBlockFree(block);
        return 0;
    }
    uint8_t* data = static_cast<uint8_t*>(iniRealloc(block->data, size));
    if (data == nullptr) return IniErrNoMemory;
    if (size > block->size) memset(data + block->size, 0, size - block->size);
    block->data = data;
    block->size = size;
    return 0;
}

void MemBlockFree(MemBlock* block) {
    iniFree(block->data);
    block->data = nullptr;
    block->size = 0;
}

int ListMemBlockCompare(const void* key, const void* element) {
    return memcmp(key, element, gListMemBlockCompareSize);
}

int32_t ListMemBlockInit(ListMemBlock* list, uint32_t elementSize, uint32_t capacity) {
    list->block.data = nullptr;
    list->block.size = 0;
    if (elementSize == 0) return IniErrInvalid;
    if (capacity > (UINT32_MAX - k_ListHeaderSize) / elementSize) return IniErrNoMemory;
    const int32_t result = MemBlockInit(&list->block, k_ListHeaderSize + capacity * elementSize);
    if (result < 0) return result;
    ListHeader* header = listHeader(list);
    header->capacity = capacity;
    header->elementSize = elementSize;
    header->count = 0;
    return 0;
}

void ListMemBlockFree(ListMemBlock* list) { MemBlockFree(&list->block); }

uint32_t ListMemBlockCount(const ListMemBlock* list) { return listCount(list); }

uint32_t ListMemBlockCapacity(const ListMemBlock* list) {
    return list->block.data ? listHeader(list)->capacity : 0;
}

uint32_t ListMemBlockElementSize(const ListMemBlock* list) {
    return list->block.data ? listHeader(list)->elementSize : 0;
}

namespace {

// The 0-based index of an access position (1..count, 0 the last, -1 the
// first), or -1 when there is no such element.
int64_t accessIndex(uint32_t count, int32_t position) {
    if (count == 0) return -1;
    if (position == 0) return static_cast<int64_t>(count) - 1;
    if (position == -1) return 0;
    if (position < 1 || static_cast<uint32_t>(position) > count) return -1;
    return position - 1;
}

}  // namespace

int32_t ListMemBlockInsert(ListMemBlock* list, int32_t position, const void* source,
                           uint32_t count) {
    if (list->block.data == nullptr) return IniErrInvalid;
    const uint32_t existing = listHeader(list)->count;
    uint32_t index;
    if (position == 0 || (position > 0 && static_cast<uint32_t>(position) == existing + 1u)) {
        index = existing;
    } else if (position == -1) {
        index = 0;
    } else if (position >= 1 && static_cast<uint32_t>(position) <= existing) {
        index = static_cast<uint32_t>(position) - 1;
    } else {
        return IniErrInvalid;
    }
    if (count == 0) return 0;
    const int32_t result = listReserve(list, count);
    if (result < 0) return result;
    ListHeader* header = listHeader(list);
    const size_t size = header->elementSize;
    uint8_t* at = listSlots(list) + index * size;
    memmove(at + count * size, at, (existing - index) * size);
    if (source) {
        memcpy(at, source, count * size);
    } else {
        memset(at, 0, count * size);
    }
    header->count = existing + count;
    return 0;
}

void* ListMemBlockElement(const ListMemBlock* list, int32_t position) {
    const int64_t index = accessIndex(listCount(list), position);
    if (index < 0) return nullptr;
    return listSlots(list) + static_cast<size_t>(index) * listHeader(list)->elementSize;
}

int32_t ListMemBlockGet(const ListMemBlock* list, int32_t position, void* destination,
                        uint32_t count) {
    const uint32_t existing = listCount(list);
    const int64_t index = accessIndex(existing, position);
    if (index < 0 || count > existing - index) return IniErrInvalid;
    const size_t size = listHeader(list)->elementSize;
    memcpy(destination, listSlots(list) + static_cast<size_t>(index) * size, count * size);
    return 0;
}

int32_t ListMemBlockRemove(ListMemBlock* list, int32_t position, uint32_t count,
                           void* destination) {
    const uint32_t existing = listCount(list);
    const int64_t index = accessIndex(existing, position);
    if (index < 0 || count > existing - index) return IniErrInvalid;
    ListHeader* header = listHeader(list);
    const size_t size = header->elementSize;
    uint8_t* at = listSlots(list) + static_cast<size_t>(index) * size;
    if (destination) memcpy(destination, at, count * size);
    memmove(at, at + count * size, (existing - index - count) * size);
    header->count = existing - count;
    return 0;
}

int32_t ListMemBlockFind(const ListMemBlock* list, int32_t start, const void* key,
                         ListMemBlockCompareFunction compare) {
    const int64_t index = accessIndex(listCount(list), start);
    if (index < 0) return 0;
    if (compare == nullptr) {
        gListMemBlockCompareSize = listHeader(list)->elementSize;
        compare = ListMemBlockCompare;
    }
    const int32_t found = listLinearFind(list, static_cast<uint32_t>(index),
                                         [&](const uint8_t* slot) { return compare(key, slot); });
    return found + 1;
}

int32_t ListMemBlockBinaryFind(const ListMemBlock* list, const void* key,
                               ListMemBlockCompareFunction compare) {
    if (listCount(list) == 0) return 0;
    if (compare == nullptr) {
        gListMemBlockCompareSize = listHeader(list)->elementSize;
        compare = ListMemBlockCompare;
    }
    const ListSearchResult result =
        listBinarySearch(list, [&](const uint8_t* slot) { return compare(key, slot); });
    return result.found + 1;
}

int32_t ListMemBlockSortedInsert(ListMemBlock* list, const void* element,
                                 ListMemBlockCompareFunction compare) {
    if (list->block.data == nullptr) return IniErrInvalid;
    const uint32_t count = listHeader(list)->count;
    uint32_t index = count;
    if (count > 0) {
        if (compare == nullptr) {
            gListMemBlockCompareSize = listHeader(list)->elementSize;
            compare = ListMemBlockCompare;
        }
        const ListSearchResult result =
            listBinarySearch(list, [&](const uint8_t* slot) { return compare(element, slot); });
        index = result.found >= 0 ? static_cast<uint32_t>(result.found) : result.insertion;
        if (index > count) index = count;
    }
    const int32_t position = static_cast<int32_t>(index) + 1;
    const int32_t inserted = ListMemBlockInsert(list, position, element, 1);
    return inserted < 0 ? inserted : position;
}

void ListMemBlockSort(ListMemBlock* list, ListMemBlockCompareFunction compare) {
    const uint32_t count = listCount(list);
    if (count < 2) return;
    const size_t size = listHeader(list)->elementSize;
    if (compare == nullptr) {
        gListMemBlockCompareSize = static_cast<uint32_t>(size);
        compare = ListMemBlockCompare;
    }
    uint8_t* slots = listSlots(list);
    // Sort pointers to the slots, then lay the elements out in that order.
    const uint8_t** order = static_cast<const uint8_t**>(iniMalloc(count * sizeof(const uint8_t*)));
    uint8_t* sorted = static_cast<uint8_t*>(iniMalloc(count * size));
    if (order == nullptr || sorted == nullptr) {
        iniFree(order);
        iniFree(sorted);
        // No memory to spare: a stable exchange sort in place, byte by byte.
        for (uint32_t k = 1; k < count; ++k) {
            for (uint32_t j = k; j > 0; --j) {
                uint8_t* a = slots + (j - 1) * size;
                uint8_t* b = a + size;
                if (compare(b, a) >= 0) break;
                for (size_t byte = 0; byte < size; ++byte) {
                    const uint8_t t = a[byte];
                    a[byte] = b[byte];
                    b[byte] = t;
                }
            }
        }
        return;
    }
    for (uint32_t k = 0; k < count; ++k) order[k] = slots + k * size;
    listMergeSort(order, count, [&](const uint8_t* a, const uint8_t* b) { return compare(a, b); });
    for (uint32_t k = 0; k < count; ++k) memcpy(sorted + k * size, order[k], size);
    memcpy(slots, sorted, count * size);
    iniFree(sorted);
    iniFree(order);
}
