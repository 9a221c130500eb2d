// Every allocation of the INI library goes through these three calls, so
// that a test can make the heap run out at any chosen allocation and check
// that each operation fails cleanly: nothing leaked, the document as it was.
#ifndef VKSUTILS_INI_STORE_INI_ALLOC_H
#define VKSUTILS_INI_STORE_INI_ALLOC_H

#include <stddef.h>

void* iniMalloc(size_t size);
void* iniRealloc(void* block, size_t size);
void iniFree(void* block);

// Replaces the allocator (null functions restore the C heap).  Not safe
// against other threads using the library at the same time: tests only.  A
// replacement must hand out blocks of the C heap, because callers release the
// copies they are given with free().
struct IniAllocator {
    void* (*malloc)(size_t size);
    void* (*realloc)(void* block, size_t size);
    void (*free)(void* block);
};
void iniSetAllocator(const IniAllocator* allocator);

#endif  // VKSUTILS_INI_STORE_INI_ALLOC_H
