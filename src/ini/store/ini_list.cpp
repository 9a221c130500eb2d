// Growing and shrinking a list's block.

#include "ini/store/ini_list.h"

#include <stdint.h>

#include "ini/ini.h"
#include "ini/store/ini_alloc.h"

int32_t listReserve(ListMemBlock* list, uint32_t extra) {
    ListHeader* header = listHeader(list);
    const uint32_t size = header->elementSize;
    const uint32_t limit = (UINT32_MAX - k_ListHeaderSize) / size;
    if (extra > limit - header->count) return IniErrNoMemory;
    const uint32_t needed = header->count + extra;
    if (needed <= header->capacity) return 0;
    uint32_t capacity = header->capacity < 4 ? 4 : header->capacity;
    while (capacity < needed) capacity = (capacity > limit / 2) ? limit : capacity * 2;
    // The new slots need not be zeroed: no slot behind the count is ever read.
    uint8_t* data =
        static_cast<uint8_t*>(iniRealloc(list->block.data, k_ListHeaderSize + capacity * size));
    if (data == nullptr) {
        // Growing by exactly what is asked may still fit where doubling did not.
        capacity = needed;
        data =
            static_cast<uint8_t*>(iniRealloc(list->block.data, k_ListHeaderSize + capacity * size));
        if (data == nullptr) return IniErrNoMemory;
    }
    list->block.data = data;
    list->block.size = k_ListHeaderSize + capacity * size;
    listHeader(list)->capacity = capacity;
    return 0;
}

void listShrinkToFit(ListMemBlock* list) {
    ListHeader* header = listHeader(list);
    if (header == nullptr || header->capacity == header->count) return;
    const uint32_t bytes = k_ListHeaderSize + header->count * header->elementSize;
    uint8_t* data = static_cast<uint8_t*>(iniRealloc(list->block.data, bytes));
    if (data == nullptr) return;
    list->block.data = data;
    list->block.size = bytes;
    listHeader(list)->capacity = listHeader(list)->count;
}
