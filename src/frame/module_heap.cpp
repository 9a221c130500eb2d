// The module heap: the C library heap.  Everything the module hands to a
// caller comes from here and goes back through vksFree.

#include <stdlib.h>

#include "foundation/allocation_fault.h"
#include "vksutils/vksutils.h"

extern "C" void* vksAlloc(uint32_t size) {
    return zq::vyn::allocationRefused() ? nullptr : malloc(size);
}

extern "C" void vksFree(void* block) { free(block); }
