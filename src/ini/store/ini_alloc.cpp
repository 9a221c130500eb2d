// The library's allocation seam: the C heap unless a test installs its own;
// either way the module-wide seam (foundation/allocation_fault.h) is asked
// first.

#include "ini/store/ini_alloc.h"

#include <stdlib.h>

#include "foundation/allocation_fault.h"

namespace {

IniAllocator s_allocator = {malloc, realloc, free};

}  // namespace

void* iniMalloc(size_t size) {
    return zq::vyn::allocationRefused() ? nullptr : s_allocator.malloc(size);
}

void* iniRealloc(void* block, size_t size) {
    return zq::vyn::allocationRefused() ? nullptr : s_allocator.realloc(block, size);
}

void iniFree(void* block) {
    if (block != nullptr) s_allocator.free(block);
}

void iniSetAllocator(const IniAllocator* allocator) {
    s_allocator.malloc = (allocator && allocator->malloc) ? allocator->malloc : malloc;
    s_allocator.realloc = (allocator && allocator->realloc) ? allocator->realloc : realloc;
    s_allocator.free = (allocator && allocator->free) ? allocator->free : free;
}
